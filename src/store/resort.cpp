#include "store/resort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/file_names.h"
#include "platform/rewrite_temp.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::store {

void atomicCopy(const fs::path& from, const fs::path& to) {
  fs::path target = resolveFile(to);
  fs::path tmpl;
  int out = createRewriteTemp(target, tmpl);
  int in = ::open(resolveFile(from).c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0;
  // Read and written through this machine's cache: the sorted copy may not be on disk
  // yet, and a copy the kernel hands to a file server would read what the server has.
  std::vector<char> buf(ok ? 1 << 20 : 0);
  while (ok) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w;
    }
  }
  int err = errno;
  if (in >= 0) ::close(in);
  ok = ok && ::fchmod(out, 0664) == 0 && ::fsync(out) == 0;
  ::close(out);
  if (!ok || ::rename(tmpl.c_str(), target.c_str()) != 0) {
    err = ok ? errno : err;
    ::unlink(tmpl.c_str());
    throw std::system_error(err, std::generic_category(), "copy " + target.string());
  }
}

bool resortByCopy(WorkAreas& areas, const std::string& alias, const fs::path& dbk,
                  const std::vector<std::string>& keys) {
  Table& t = areas.area(alias);
  fs::path table = t.path();
  fs::path sorted = resolveFile(dbk);
  t.sortTo(sorted, keys);
  areas.closeAll();
  std::error_code e1, e2;
  auto a = fs::file_size(sorted, e1);
  auto b = fs::file_size(table, e2);
  if (e1 || e2 || a != b) return false;
  atomicCopy(sorted, table);
  return true;
}

}  // namespace zatrax::store
