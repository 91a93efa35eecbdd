/*
 * Finds the chunk that holds a row, loads it on first use and drops the least recently used chunk
 * when the limit is reached. The row count must be set first, as rows past it read as empty and
 * never reach the loader.
 */
#include "mossui/browse/row_cache.h"

#include <algorithm>

namespace zatrax::mossui {

RowCache::RowCache(Loader loader, std::size_t chunkRows, std::size_t maxChunks)
    : loader_(std::move(loader)), chunkRows_(std::max<std::size_t>(1, chunkRows)),
      maxChunks_(std::max<std::size_t>(1, maxChunks)) {}

void RowCache::setRowCount(std::size_t rows) {
  if (rows == rows_) return;
  // The chunk that held the old end is short or too long now; later ones are void.
  std::size_t keepBelow = std::min(rows, rows_) / chunkRows_;
  // With 256 rows a chunk, growing from 600 to 700 rows keeps chunks 0 and 1 and drops chunk 2,
  // which held only 88 rows.
  for (auto it = chunks_.begin(); it != chunks_.end();)
    it = it->first >= keepBelow ? chunks_.erase(it) : std::next(it);
  rows_ = rows;
}

const RowCache::Row& RowCache::row(std::size_t index) {
  if (index >= rows_) return empty_;
  std::size_t c = index / chunkRows_;
  auto it = chunks_.find(c);
  if (it == chunks_.end()) {
    evict();
    Chunk chunk;
    std::size_t first = c * chunkRows_;
    std::size_t count = std::min(chunkRows_, rows_ - first);
    chunk.rows.resize(count);
    loader_(first, count, chunk.rows);
    ++loads_;
    it = chunks_.emplace(c, std::move(chunk)).first;
  }
  // The clock rises with each access, so the smallest lastUse marks the chunk left unused longest.
  it->second.lastUse = ++clock_;
  std::size_t at = index - c * chunkRows_;
  return at < it->second.rows.size() ? it->second.rows[at] : empty_;
}

void RowCache::evict() {
  // Runs before a chunk is added, hence >=: it leaves room for one more.
  while (chunks_.size() >= maxChunks_) {
    auto oldest = std::min_element(chunks_.begin(), chunks_.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    chunks_.erase(oldest);
  }
}

void RowCache::invalidate() { chunks_.clear(); }

void RowCache::invalidateRow(std::size_t index) { chunks_.erase(index / chunkRows_); }

}  // namespace zatrax::mossui
