/*
 * Reads a table's records in blocks through a descriptor of its own. The constructor takes the
 * header and record lengths from the file and sizes one buffer, which each read fills again, so a
 * returned pointer's bytes last only until the next read.
 */
#include "platform/record_chunks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"

namespace zatrax::platform {

namespace {
// Small enough to stay in the processor's cache while its records are looked at.
constexpr std::size_t kChunkBytes = 256 * 1024;
}  // namespace

RecordChunks::RecordChunks(const Table& table) : path_(table.path()) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) dbf::ioError(path_, "чтения");
  // A constructor that throws runs no destructor, so the catch closes the descriptor.
  try {
    dbf::Header h = dbf::readHeader(fd_, path_);
    headerLen_ = h.headerLen;
    recLen_ = h.recLen;
  } catch (...) {
    ::close(fd_);
    throw;
  }
  perChunk_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kChunkBytes / std::max<std::size_t>(recLen_, 1)));
  buf_.assign(static_cast<std::size_t>(perChunk_) * recLen_ + kSlack, ' ');
}

RecordChunks::~RecordChunks() {
  if (fd_ >= 0) ::close(fd_);
}

const char* RecordChunks::read(std::uint32_t first, std::uint32_t count) {
  count = std::min(count, perChunk_);
  const std::size_t bytes = static_cast<std::size_t>(count) * recLen_;
  // Record numbers start at 1: first = 3 skips the header and two records.
  const auto offset = static_cast<off_t>(headerLen_ + static_cast<std::uint64_t>(first - 1) * recLen_);
  if (!dbf::preadAll(fd_, buf_.data(), bytes, offset)) dbf::ioError(path_, "чтения");
  return buf_.data();
}

}  // namespace zatrax::platform
