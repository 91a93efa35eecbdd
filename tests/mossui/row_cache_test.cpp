/*
 * Checks a cache that reads rows through a loader in fixed-size chunks and holds a limited number
 * of them. Source records each (first, count) request and stamps its rows with a generation, so a
 * test can tell a kept row from one read again. Each test sets the row count before reading, as it
 * decides where the last chunk ends.
 */
#include "mossui/browse/row_cache.h"

#include <gtest/gtest.h>

using zatrax::mossui::RowCache;

namespace {

// A source whose row i reads "r<i>" with a generation mark, counting what it is asked.
struct Source {
  int generation = 0;
  std::vector<std::pair<std::size_t, std::size_t>> asked;
  // The lambda keeps a pointer to this Source, so the Source must outlive the cache. It fills out
  // by index and relies on the caller having sized it to count rows.
  RowCache::Loader loader() {
    return [this](std::size_t first, std::size_t count, std::vector<RowCache::Row>& out) {
      asked.emplace_back(first, count);
      for (std::size_t i = 0; i < count; ++i)
        out[i] = {"r" + std::to_string(first + i), std::to_string(generation)};
    };
  }
};

TEST(RowCache, ReadsWholeChunksOnlyWhenFirstNeeded) {
  Source src;
  RowCache cache(src.loader(), 100, 4);
  cache.setRowCount(1'000'000);
  EXPECT_EQ(cache.row(0)[0], "r0");
  EXPECT_EQ(cache.row(99)[0], "r99");
  EXPECT_EQ(cache.row(57)[0], "r57");
  ASSERT_EQ(src.asked.size(), 1u);
  EXPECT_EQ(src.asked[0], std::make_pair(std::size_t{0}, std::size_t{100}));
  // 999'999 / 100 gives chunk 9'999, which starts at row 999'900 and is still a full hundred.
  EXPECT_EQ(cache.row(999'999)[0], "r999999");
  EXPECT_EQ(src.asked.back(), std::make_pair(std::size_t{999'900}, std::size_t{100}));
}

TEST(RowCache, LastChunkIsShortAndRowsPastTheEndAreEmpty) {
  Source src;
  RowCache cache(src.loader(), 100, 4);
  cache.setRowCount(250);
  EXPECT_EQ(cache.row(249)[0], "r249");
  EXPECT_EQ(src.asked.back(), std::make_pair(std::size_t{200}, std::size_t{50}));
  EXPECT_TRUE(cache.row(250).empty());
  EXPECT_TRUE(cache.row(10'000).empty());
}

TEST(RowCache, HoldsNoMoreThanItsLimitAndDropsTheLeastRecentlyUsed) {
  Source src;
  RowCache cache(src.loader(), 10, 3);
  cache.setRowCount(1000);
  cache.row(0);    // chunk 0
  cache.row(10);   // chunk 1
  cache.row(20);   // chunk 2
  cache.row(5);    // chunk 0 used again
  cache.row(30);   // chunk 3: chunk 1 is the oldest and goes
  EXPECT_EQ(cache.chunksHeld(), 3u);
  std::size_t loads = cache.loads();
  cache.row(1);
  cache.row(25);
  EXPECT_EQ(cache.loads(), loads) << "chunks 0 and 2 stayed";
  cache.row(15);
  EXPECT_EQ(cache.loads(), loads + 1) << "chunk 1 was dropped";
  // A step of 7 is shorter than a chunk of 10, so the loop visits each of chunks 0 to 49 and keeps
  // forcing evictions.
  for (int i = 0; i < 500; i += 7) cache.row(static_cast<std::size_t>(i));
  EXPECT_LE(cache.chunksHeld(), 3u);
}

TEST(RowCache, InvalidatedRowsAreReadAgain) {
  Source src;
  RowCache cache(src.loader(), 10, 8);
  cache.setRowCount(100);
  EXPECT_EQ(cache.row(12)[1], "0");
  EXPECT_EQ(cache.row(55)[1], "0");
  src.generation = 1;
  // Row 13 shares chunk 1 (rows 10 to 19) with row 12; row 55 is in chunk 5.
  cache.invalidateRow(13);
  EXPECT_EQ(cache.row(12)[1], "1") << "the whole chunk of the written row is read again";
  EXPECT_EQ(cache.row(55)[1], "0") << "other chunks are kept";
  src.generation = 2;
  cache.invalidate();
  EXPECT_EQ(cache.row(55)[1], "2");
}

TEST(RowCache, ChangedRowCountRereadsTheChunkAtTheEnd) {
  Source src;
  RowCache cache(src.loader(), 10, 8);
  cache.setRowCount(15);
  EXPECT_TRUE(cache.row(15).empty());
  EXPECT_EQ(cache.row(3)[0], "r3");
  // Chunk 1 was loaded with rows 10 to 14 only, so keeping it would leave row 15 empty.
  cache.setRowCount(16);  // a row appended
  EXPECT_EQ(cache.row(15)[0], "r15");
  EXPECT_EQ(cache.row(3)[0], "r3");
  std::size_t loads = cache.loads();
  // Chunk 1 now ends at row 11. Asking for row 12 loads nothing, and row 11 costs the single extra
  // load.
  cache.setRowCount(12);  // rows packed away
  EXPECT_TRUE(cache.row(12).empty());
  EXPECT_EQ(cache.row(11)[0], "r11");
  EXPECT_EQ(cache.loads(), loads + 1);
}

}  // namespace
