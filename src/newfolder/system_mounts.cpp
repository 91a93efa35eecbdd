/*
 * Picks from the text of the kernel's mount table the mount points whose file system type is on a
 * fixed list. The form without arguments only reads that text and hands it to the parsing form,
 * which works on any text given to it. Each line stands alone: it is split at blanks, judged by
 * its type, and its path is unescaped only after the split.
 */
#include "newfolder/system_mounts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace zatrax::newfolder {
namespace {

bool isSystemType(std::string_view type) {
  static constexpr std::array<std::string_view, 24> kTypes = {
      "proc",     "sysfs",     "tmpfs",     "devtmpfs",    "devpts",      "cgroup",    "cgroup2",    "securityfs",
      "debugfs",  "tracefs",   "configfs",  "pstore",      "bpf",         "mqueue",    "hugetlbfs",  "autofs",
      "binfmt_misc", "fusectl", "squashfs", "overlay",     "nsfs",        "efivarfs",  "rpc_pipefs", "ramfs"};
  for (std::string_view t : kTypes)
    if (type == t) return true;
  return false;
}

// A mount point in mountinfo has its blanks, tabs, newlines and backslashes as octal
// escapes ("\040").
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // "/mnt/a\040b" gives "/mnt/a b": 0*64 + 4*8 + 0 is 32, the blank. A backslash without three
    // octal digits after it is kept as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

std::vector<fs::path> systemMountPoints(std::string_view mountinfo) {
  std::vector<fs::path> out;
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    // "36 35 98:0 /root /mnt/point rw,noatime master:1 - ext3 /dev/root rw": the fifth
    // field is the mount point, the type follows the lone "-".
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    if (f.size() < 5) continue;
    // Zero or more optional fields stand before the dash, so index 6 is the first place it can be;
    // in the line above it is found at 7.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 1 >= f.size()) continue;
    if (isSystemType(f[dash + 1])) out.emplace_back(unescaped(f[4]));
  }
  return out;
}

std::vector<fs::path> systemMountPoints() {
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return systemMountPoints(text.str());
}

}  // namespace zatrax::newfolder
