#pragma once
// A table's records read in chunks from a file descriptor of their own, with their
// record numbers: a search over a table that stays open in the browse (exclusively)
// reads beside it, from any record on, forward or backward, and may do so on a thread
// of its own while the table object is left alone. No lock is taken: the reader only
// reads what the table has written in place.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/dbf_field.h"

namespace zatrax::platform {

class Table;

class RecordChunks {
 public:
  /// Opens the file of `table` for reading. Throws DbfError(Io) when it cannot.
  explicit RecordChunks(const Table& table);
  ~RecordChunks();
  RecordChunks(const RecordChunks&) = delete;
  RecordChunks& operator=(const RecordChunks&) = delete;

  static constexpr std::size_t kSlack = 32;

  std::size_t recordLength() const { return recLen_; }
  /// How many records one chunk holds.
  std::uint32_t perChunk() const { return perChunk_; }
  /// Reads records [first, first + count) (count at most perChunk()); returns the
  /// first record's bytes, the others following it, and after the last at least
  /// kSlack more readable bytes, so that a field can be loaded a word at a time.
  /// Throws DbfError(Io).
  const char* read(std::uint32_t first, std::uint32_t count);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t headerLen_ = 0;
  std::size_t recLen_ = 0;
  std::uint32_t perChunk_ = 1;
  std::vector<char> buf_;
};

}  // namespace zatrax::platform
