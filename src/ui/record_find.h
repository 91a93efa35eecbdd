#pragma once
// What a text typed into the browse's search line finds in a record: a row is found
// when any shown column holds it. Codes and names as shown, a part of the text, letter
// case ignored, "е" and "ё" alike; amounts in whatever form the user types them
// ("12345,67", "12 345,67", "12345.67" and "12345,670" all find 12345.67, "12345" finds
// 12345.00 and the amounts that start so); years and months as numbers.
#include <vector>

#include "ui/cell_test.h"
#include "ui/library.h"

namespace zatrax::ui {

class RecordFind {
 public:
  /// The search for `typed` in the columns of `spec` over a table of `layout`.
  RecordFind(const platform::Layout& layout, const BrowseSpec& spec, const Text& typed);
  /// Nothing can be found: the text is blank, or fits no column.
  bool empty() const { return tests_.empty(); }
  /// `record` as CellTest reads it.
  bool operator()(const char* record) const {
    for (const auto& t : tests_)
      if (t(record)) return true;
    return false;
  }

 private:
  std::vector<CellTest> tests_;
};

}  // namespace zatrax::ui
