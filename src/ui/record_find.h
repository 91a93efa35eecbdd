#pragma once
// What a text typed into the browse's search line finds in a record: a row is found
// when any shown column holds it. Codes and names as shown, a part of the text, letter
// case ignored, "е" and "ё" alike; amounts in whatever form the user types them
// ("12345,67", "12 345,67", "12345.67" and "12345,670" all find 12345.67, "12345" finds
// 12345.00 and the amounts that start so); years and months as numbers.
//
// The search goes over a block of records at a time: the columns shown as stored all
// at once (TextScan), then the numbers and dates column by column, leaving out the
// columns whose values cannot hold the text.
#include <optional>
#include <vector>

#include "ui/cell_test.h"
#include "ui/library.h"
#include "ui/text_scan.h"

namespace zatrax::ui {

class RecordFind {
 public:
  /// The search for `typed` in the columns of `spec` over a table of `layout`, whose
  /// records are `recordLength` bytes long.
  RecordFind(const platform::Layout& layout, std::size_t recordLength, const BrowseSpec& spec, const Text& typed);
  /// Nothing can be found: the text is blank, or fits no column.
  bool empty() const { return !scan_ && tests_.empty(); }

  /// Sets to 1 the entry of `hits` of each record of a block (`count` records of
  /// `recordLength` bytes one after another) that holds the text, leaving the others as
  /// they are; the last record must have platform::RecordChunks::kSlack readable bytes
  /// after it.
  void mark(const char* block, std::size_t count, std::uint8_t* hits) const {
    if (scan_) scan_->mark(block, count, hits);
    // Column by column over the block: each loop stays small and quick.
    for (const auto& t : tests_) {
      const char* record = block;
      for (std::size_t i = 0; i < count; ++i, record += recordLength_)
        if (!hits[i] && t(record)) hits[i] = 1;
    }
  }

 private:
  std::size_t recordLength_;
  std::optional<TextScan> scan_;
  std::vector<CellTest> tests_;
};

}  // namespace zatrax::ui
