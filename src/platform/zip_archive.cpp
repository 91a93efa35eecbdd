/*
 * Writes and reads ZIP archives through libzip. createZip sums the sources first, has libzip write
 * a temporary archive, reads that back through a ZipReader against the sums, then flushes and
 * renames it, so the target changes only at the last step. ZipReader copies the archive's
 * directory into its entry list when it is opened; check and extract share one loop that counts
 * and sums the unpacked bytes. An error text has to be taken from a libzip handle before that
 * handle is discarded.
 */
#include "platform/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/disk_tools.h"
#include "platform/libzip_calls.h"

namespace fs = std::filesystem;

namespace zatrax::platform {
namespace {

constexpr std::size_t kChunk = 1 << 16;

const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      // One round per bit, low bit first. For i = 128 seven rounds shift the value down to 1, and
      // the eighth turns it into 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

std::string libzipError(zip_error_t* error) {
  std::string s = libzip().zip_error_strerror(error);
  return s;
}

std::string archiveError(zip_t* za) { return libzip().zip_strerror(za); }

struct SourceSum {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// Reads a source file through, so that an unreadable file fails before any writing and
// the archive can be compared with what was on the disk.
SourceSum sumOf(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ZipError("cannot open " + file.string() + ": " + std::strerror(errno));
  SourceSum s;
  std::vector<char> buf(kChunk);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    // A signal that arrives before any data is no error: the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved at once, because close may overwrite errno before the message is built.
      int err = errno;
      ::close(fd);
      throw ZipError("cannot read " + file.string() + ": " + std::strerror(err));
    }
    if (n == 0) break;
    s.crc = crc32(s.crc, buf.data(), static_cast<std::size_t>(n));
    s.size += static_cast<std::uint64_t>(n);
  }
  ::close(fd);
  return s;
}

// write may take fewer bytes than it is given, so the loop moves on by what was taken. A result of
// 0 counts as failure; otherwise the loop might never end.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t w = ::write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    size -= static_cast<std::size_t>(w);
  }
  return true;
}

void writeArchive(const fs::path& temp, const std::vector<ZipMember>& members) {
  int code = 0;
  // ZIP_EXCL makes an existing file an error, so a file that took the name meanwhile is not
  // overwritten.
  zip_t* za = libzip().zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!za) {
    zip_error_t e;
    // Without an archive handle the cause is only in `code`, which needs an error object of its
    // own to become text.
    libzip().zip_error_init_with_code(&e, code);
    std::string msg = "cannot create " + temp.string() + ": " + libzipError(&e);
    libzip().zip_error_fini(&e);
    throw ZipError(msg);
  }
  for (const auto& m : members) {
    // libzip reads the file's data only in zip_close, so the sources must stay in place until
    // then. A change since sumOf shows up in compare.
    zip_source_t* src = libzip().zip_source_file(za, m.source.c_str(), 0, -1);
    if (!src || libzip().zip_file_add(za, m.name.c_str(), src, ZIP_FL_ENC_GUESS) < 0) {
      std::string msg = "cannot add " + m.source.string() + ": " + archiveError(za);
      // zip_file_add takes over the source only when it succeeds; after a failure it still belongs
      // to this function.
      if (src) libzip().zip_source_free(src);
      libzip().zip_discard(za);
      throw ZipError(msg);
    }
  }
  if (libzip().zip_close(za) != 0) {
    std::string msg = "cannot write " + temp.string() + ": " + archiveError(za);
    // A failed zip_close leaves the handle open, so it still has to be released.
    libzip().zip_discard(za);
    throw ZipError(msg);
  }
}

void compare(const fs::path& temp, const std::vector<ZipMember>& members, const std::vector<SourceSum>& sums) {
  ZipReader reader(temp);
  const auto& entries = reader.entries();
  if (entries.size() != members.size()) throw ZipError("archive " + temp.string() + " has a wrong number of entries");
  // Entry i, member i and sum i belong together: the members were added and summed in the same
  // order.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ZipEntry& e = entries[i];
    if (e.name != members[i].name || e.size != sums[i].size || e.crc != sums[i].crc)
      throw ZipError("entry " + members[i].name + " of " + temp.string() + " differs from its file");
    // The directory has only stated the right size and CRC so far; this unpacks the data to prove
    // them.
    reader.check(i);
  }
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t size) {
  const auto& table = crcTable();
  const auto* p = static_cast<const unsigned char*>(data);
  // The inversions here and at the return cancel out between calls, so a sum can be carried from
  // chunk to chunk: start with 0 and pass each result to the next call.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void createZip(const fs::path& target, const std::vector<ZipMember>& members) {
  if (members.empty()) throw ZipError("no files to put into " + target.string());
  std::vector<SourceSum> sums;
  // All sources are read before the temporary file exists, so an unreadable one leaves nothing to
  // clean up.
  for (const auto& m : members) sums.push_back(sumOf(m.source));
  // A bare file name has an empty parent path. The temporary file must share the target's folder,
  // because a rename cannot cross file systems.
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path temp = uniquePath(folder, "~" + target.filename().string() + ".", ".TMP");
  try {
    writeArchive(temp, members);
    compare(temp, members, sums);
    if (!syncFile(temp)) throw ZipError("cannot flush " + temp.string() + ": " + std::strerror(errno));
    if (!renameOver(temp, target))
      throw ZipError("cannot rename " + temp.string() + " to " + target.string() + ": " + std::strerror(errno));
  } catch (...) {
    std::error_code ec;
    // The error code keeps a failed removal from throwing in place of the exception that is passed
    // on.
    fs::remove(temp, ec);
    throw;
  }
}

ZipReader::ZipReader(const fs::path& zip) : path_(zip) {
  int code = 0;
  zip_ = libzip().zip_open(zip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip_) {
    zip_error_t e;
    libzip().zip_error_init_with_code(&e, code);
    std::string msg = "cannot open " + zip.string() + ": " + libzipError(&e);
    libzip().zip_error_fini(&e);
    throw ZipError(msg);
  }
  zip_int64_t n = libzip().zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    libzip().zip_stat_init(&st);
    // The raw flag gives the name's bytes as stored, without conversion to UTF-8.
    if (libzip().zip_stat_index(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC)) {
      std::string msg = "cannot read the directory of " + zip.string() + ": " + archiveError(zip_);
      // The destructor does not run when a constructor throws, so the handle is released here.
      libzip().zip_discard(zip_);
      zip_ = nullptr;
      throw ZipError(msg);
    }
    ZipEntry e;
    e.name = st.name;
    e.size = st.size;
    e.crc = st.crc;
    e.modified = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
    e.folder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');
    entries_.push_back(std::move(e));
  }
}

ZipReader::~ZipReader() {
  if (zip_) libzip().zip_discard(zip_);
}

// A negative `fd` means check only. An index beyond the entries throws std::out_of_range, not
// ZipError.
void ZipReader::read(std::size_t index, int fd) const {
  const ZipEntry& e = entries_.at(index);
  zip_file_t* f = libzip().zip_fopen_index(zip_, index, 0);
  if (!f) throw ZipError("cannot open entry " + e.name + " of " + path_.string() + ": " + archiveError(zip_));
  // Closes the entry on every way out, the throws below included.
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, libzip().zip_fclose);
  std::vector<char> buf(kChunk);
  std::uint64_t total = 0;
  std::uint32_t crc = 0;
  for (;;) {
    zip_int64_t n = libzip().zip_fread(f, buf.data(), buf.size());
    if (n < 0)
      throw ZipError("cannot read entry " + e.name + " of " + path_.string() + ": " + libzip().zip_file_strerror(f));
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    crc = crc32(crc, buf.data(), static_cast<std::size_t>(n));
    // Stops before the excess is written. An entry listed with 100 bytes that unpacks to far more
    // ends after its first chunk, and the comparison below throws.
    if (total > e.size) break;
    if (fd >= 0 && !writeAll(fd, buf.data(), static_cast<std::size_t>(n)))
      throw ZipError("cannot write entry " + e.name + ": " + std::strerror(errno));
  }
  if (total != e.size || crc != e.crc)
    throw ZipError("entry " + e.name + " of " + path_.string() + " is damaged (size or CRC)");
}

void ZipReader::check(std::size_t index) const { read(index, -1); }

void ZipReader::extract(std::size_t index, const fs::path& target) const {
  // O_EXCL fails on an existing target before the try block, so the clean-up below removes only a
  // file created here.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
  if (fd < 0) throw ZipError("cannot create " + target.string() + ": " + std::strerror(errno));
  try {
    read(index, fd);
    if (::fsync(fd) != 0) throw ZipError("cannot flush " + target.string() + ": " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    std::error_code ec;
    fs::remove(target, ec);
    throw;
  }
  // close can still report a failed write, so the file counts as complete only after it succeeds.
  if (::close(fd) != 0) {
    std::error_code ec;
    fs::remove(target, ec);
    throw ZipError("cannot close " + target.string());
  }
}

}  // namespace zatrax::platform
