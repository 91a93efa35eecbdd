/*
 * Decides what a restore does with an entry name found in an archive. The name is first brought to
 * UTF-8 and forward slashes, then its path steps are checked, and only then is the last step
 * judged as a file name, so a bad folder path refuses even a good data file.
 */
#include "backup/entry_names.h"

#include <vector>

#include "backup/data_archive.h"
#include "platform/cp866.h"
#include "platform/utf8.h"
#include "platform/rewrite_temp.h"

namespace zatrax::backup {
namespace {

// "a//b" gives "a", "" and "b". The views point into `path`, which must outlive them unchanged.
std::vector<std::string_view> steps(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

}  // namespace

std::string entryNameUtf8(std::string_view stored) {
  return platform::isValidUtf8(stored) ? std::string(stored) : platform::fromCp866(stored);
}

EntryName checkEntryName(std::string_view stored) {
  std::string name = entryNameUtf8(stored);
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    if (c == '\\') c = '/';
  }
  if (name.empty() || name.front() == '/') return {};
  bool folder = name.back() == '/';
  // The closing slash goes before the split, or "DATA/" would end in an empty step and be refused.
  if (folder) name.pop_back();
  auto parts = steps(name);
  // A drive ("C:") or a stream name has no place in an entry.
  if (name.find(':') != std::string::npos) return {};
  for (auto part : parts)
    if (part.empty() || part == "." || part == "..") return {};
  if (folder) return {EntryName::Kind::Folder, {}};
  std::string file(parts.back());
  if (platform::isHiddenName(file))
    return isDataFileName(file.substr(1)) ? EntryName{EntryName::Kind::Hidden, {}} : EntryName{};
  if (!isDataFileName(file)) return {};
  return {EntryName::Kind::File, file};
}

}  // namespace zatrax::backup
