#pragma once
// Rows of a browse read in chunks and kept for a while, so that a view over a table of
// a million records asks the table for a few hundred rows at a time and never holds the
// whole table. Plain C++: the model above it is Qt, the loader below it is the table.
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zatrax::mossui {

class RowCache {
 public:
  using Row = std::vector<std::string>;
  /// Fills `out` with rows [first, first + count); called only inside the row count.
  using Loader = std::function<void(std::size_t first, std::size_t count, std::vector<Row>& out)>;

  explicit RowCache(Loader loader, std::size_t chunkRows = 256, std::size_t maxChunks = 64);

  /// The number of rows the source has; rows past it read as empty.
  void setRowCount(std::size_t rows);
  std::size_t rowCount() const { return rows_; }
  /// The row at `index`, loading its chunk when needed. Valid until the next call.
  const Row& row(std::size_t index);
  /// Forgets every row (after the source changed in ways the cache cannot know).
  void invalidate();
  /// Forgets the chunk holding `index` (after one row was written).
  void invalidateRow(std::size_t index);

  std::size_t chunkRows() const { return chunkRows_; }
  /// How many chunks are held now; never more than maxChunks.
  std::size_t chunksHeld() const { return chunks_.size(); }
  /// How many times the loader ran.
  std::size_t loads() const { return loads_; }

 private:
  struct Chunk {
    std::vector<Row> rows;
    std::size_t lastUse = 0;
  };
  void evict();

  Loader loader_;
  std::size_t chunkRows_;
  std::size_t maxChunks_;
  std::size_t rows_ = 0;
  std::size_t clock_ = 0;
  std::size_t loads_ = 0;
  std::unordered_map<std::size_t, Chunk> chunks_;
  Row empty_;
};

}  // namespace zatrax::mossui
