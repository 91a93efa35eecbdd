#pragma once
// The search line's text looked for in the stored bytes of a block of records at once:
// the fields shown as stored (codes, names, whole numbers shown as text) are searched
// together, the way a text search runs over a file, instead of field by field. Only
// where the text's first and last characters (in either letter case, "е" or "ё") stand
// the right distance apart, inside one of the fields, is the rest compared. On a table
// of digits a text with a letter or a minus meets almost no such place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/cp866.h"

namespace zatrax::ui {

/// A field the text is looked for in: its first byte counted from the record's first
/// byte (the deletion flag), and its length.
struct ScannedField {
  int at;
  int length;
};

class TextScan {
 public:
  /// `needle` is folded by foldCase and not empty; `recordLength` is the record's length
  /// with its deletion flag; the fields lie within the record.
  TextScan(std::size_t recordLength, const platform::Text& needle, const std::vector<ScannedField>& fields);

  /// No field can hold the text.
  bool empty() const { return !anyField_; }

  /// Sets hits[i] to 1 for every record i of the `count` records at `block` (one after
  /// another) that holds the text in one of the fields; leaves the other entries as
  /// they are. Reads up to 32 bytes past the last record.
  void mark(const char* block, std::size_t count, std::uint8_t* hits) const;

 private:
  bool matchesAt(const char* p) const;
  void candidates(const char* block, std::size_t from, std::uint32_t mask, std::uint8_t* hits) const;

  std::size_t recordLength_;
  double perRecord_;                // 1 / recordLength_, for the record of a place
  platform::Text needle_;           // folded
  std::vector<unsigned char> first_;  // the bytes that fold to the needle's first byte
  std::vector<unsigned char> last_;   // ... and to its last
  std::vector<std::uint8_t> fits_;    // by place in the record: the needle starting there lies in a field
  bool anyField_ = false;
};

}  // namespace zatrax::ui
