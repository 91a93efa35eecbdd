#pragma once
// The shapes of archive entry names a restore accepts. A copy stores each data file under
// its bare name; copies from older installations carry the file's folder path in front of
// it. Either way only the file name is used, and only when it names a data file.
#include <string>
#include <string_view>

namespace zatrax::backup {

struct EntryName {
  enum class Kind { File, Folder, Hidden, Refused };
  Kind kind = Kind::Refused;
  std::string file;  ///< the data file's name (UTF-8) for Kind::File
};

/// Sorts an entry name as stored in the archive: a data file (its bare name), a folder
/// entry or a hidden data file that older copies took in (the leftovers of interrupted
/// table rewrites; nothing to restore), or a refused shape: an absolute path or a drive, a "." or
/// ".." step, an empty step, control characters, or a file that is no data file.
EntryName checkEntryName(std::string_view stored);

/// The stored name as UTF-8 for showing: UTF-8 names as they are, others read as CP866
/// (the code page of older archivers here).
std::string entryNameUtf8(std::string_view stored);

}  // namespace zatrax::backup
