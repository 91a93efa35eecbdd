#include "platform/rewrite_temp.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/dbf_io.h"
#include "platform/file_names.h"
#include "platform/file_use.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
namespace {

constexpr int kRandomChars = 6;  // what mkstemp fills in

bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool randomTail(std::string_view s) {
  if (s.size() != static_cast<std::size_t>(kRandomChars)) return false;
  for (char c : s)
    if (!alnum(c)) return false;
  return true;
}

// The table's name with its dots turned to underscores: no dot follows the leading one,
// so no mask with an extension can match, whatever the random part is.
std::string stem(const std::string& name) {
  std::string s = name;
  for (char& c : s)
    if (c == '.') c = '_';
  return s;
}

}  // namespace

int createRewriteTemp(const fs::path& target, fs::path& temp) {
  const fs::path folder = target.parent_path();
  const std::string prefix = ".~" + stem(target.filename().string()) + "~";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tmpl = (folder / (prefix + std::string(kRandomChars, 'X'))).string();
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) dbf::ioError(target, "создания");
    if (holdCreatedFile(fd)) {
      temp = tmpl;
      return fd;
    }
    // A start clearing leftovers took it between its creation and the hold.
    ::close(fd);
  }
  errno = EBUSY;
  dbf::ioError(target, "создания");
}

bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

bool isRewriteLeftover(std::string_view name) {
  if (name.size() < 2 + 1 + 1 + kRandomChars || name[0] != '.') return false;
  std::string_view tail = name.substr(name.size() - kRandomChars);
  if (!randomTail(tail)) return false;
  std::string_view head = name.substr(0, name.size() - kRandomChars - 1);
  const char sep = name[name.size() - kRandomChars - 1];
  if (sep == '~' && head.size() > 2 && head[1] == '~') return true;
  // The earlier naming: ".NAME.DB.XXXXXX", only for table names.
  if (sep != '.') return false;
  std::string up = upperAscii(std::string(head.substr(1)));
  return up.find(".DB") != std::string::npos;
}

std::vector<std::string> removeRewriteLeftovers(const fs::path& folder) {
  std::vector<std::string> removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code e2;
    if (!isRewriteLeftover(name) || !it->is_regular_file(e2)) continue;
    if (removeUnlessHeld(it->path())) removed.push_back(name);
  }
  return removed;
}

}  // namespace zatrax::platform
