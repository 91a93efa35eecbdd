#pragma once
// Disk tools: file masks, folder listing, deleting by mask, folders, free space and the
// small pieces of a safe file replacement (unique names beside a file, flushing).
// None of them throws: each reports failure through its result.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zatrax::platform {

/// True when `name` matches the DOS mask `mask` ("*" any run of characters, "?" one
/// character), ASCII letters compared without case: "*.DB*" matches "Fact.dbk".
bool matchesMask(std::string_view name, std::string_view mask);

/// The names of every entry of `folder` (files and subfolders), sorted ascending byte by
/// byte; empty when the folder cannot be read.
std::vector<std::string> listFolder(const std::filesystem::path& folder);

/// The names of the entries of `folder` that match `mask` and are not folders (a link
/// that leads nowhere counts as a file), sorted ascending.
std::vector<std::string> filesByMask(const std::filesystem::path& folder, std::string_view mask);

/// Deletes every non-folder entry of `folder` matching `mask`; true when all went.
bool deleteByMask(const std::filesystem::path& folder, std::string_view mask);

/// True when `p` is a folder (or a link to one); false also when it cannot be asked.
bool isFolder(const std::filesystem::path& p);

/// True when `a` and `b` both exist and are the same folder (or file), however spelt.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

/// The folders where the desktop mounts `user`'s removable media: /media/USER, then
/// /run/media/USER. Empty for an empty name.
std::vector<std::filesystem::path> userMediaFolders(const std::string& user);

/// The folders where other disks are mounted for every user: /media, then /mnt.
std::vector<std::filesystem::path> mountFolders();

/// The entries of `folder` that are folders or links (mount points), sorted; empty when
/// it cannot be read. Only the listing is read, so a mount that does not answer does
/// not hold it up.
std::vector<std::filesystem::path> mountPointsIn(const std::filesystem::path& folder);

/// Creates `folder` and any missing parent; true when it exists as a folder afterwards.
bool makeFolder(const std::filesystem::path& folder);

/// Removes `folder` when it is empty; true when it no longer exists.
bool removeFolder(const std::filesystem::path& folder);

/// Bytes available to the program on the file system holding `path`; nullopt when unknown.
std::optional<std::uintmax_t> freeSpace(const std::filesystem::path& path);

/// A path in `folder` that does not exist yet: prefix, random hexadecimal digits, suffix.
std::filesystem::path uniquePath(const std::filesystem::path& folder, std::string_view prefix,
                                 std::string_view suffix);

/// Flushes a file's data to the disk; false when that failed.
bool syncFile(const std::filesystem::path& file);
/// Makes every syncFile() fail as a disk that cannot flush does (false gives it back).
/// For tests of what a failed flush must undo.
void failSyncsForTesting(bool fail);

/// Flushes a folder's list of names (after a rename into it); false when that failed.
bool syncFolder(const std::filesystem::path& folder);

/// Renames `from` over `to` (same file system) and flushes the folder of `to`; false
/// when the rename failed, in which case both files stay as they were.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

/// Whether a file written in place of another takes over that one's permissions (a
/// table the others sharing the folder must still be able to change).
enum class Permissions { New, KeptFromTarget };

/// Writes `bytes` as the whole of `to`: a new file beside it (named `tempPrefix`, random
/// hexadecimal digits, `tempSuffix`), flushed and renamed over it, so that `to` is
/// either the old file or the new one. False when that failed; the new file is then
/// removed and `to` is untouched.
bool writeFileSafely(const std::filesystem::path& to, std::string_view bytes, std::string_view tempPrefix,
                     std::string_view tempSuffix, Permissions permissions = Permissions::New);

/// Copies `from` to `to` (the name as given): a new file beside the target, flushed and
/// renamed over it, so that the target is either the old file or a complete copy.
/// False when the copy could not be made; the target is then untouched.
bool copyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to);

/// What tells one state of a file from another: its size, its last change to the
/// nanosecond and its identity (a file renamed over it is another). All zero when the
/// file cannot be asked.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t changed = 0;
  std::uint64_t identity = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp fileStamp(const std::filesystem::path& file);

}  // namespace zatrax::platform
