#pragma once
// A report's text cut into printed pages: a line "<<EJECT>>" ends a page and is never
// printed itself, and a page longer than the paper holds goes on over further sheets.
// Plain C++ over UTF-8 lines.
#include <string>
#include <string_view>
#include <vector>

namespace zatrax::mossui {

using PageLines = std::vector<std::string>;

class ReportPages {
 public:
  /// The page-break mark of the report files.
  static constexpr std::string_view kEject = "<<EJECT>>";

  /// The pages as the report marks them. Trailing empty lines of a page are dropped, and
  /// so is a page with nothing on it (a mark at the very end makes no blank sheet).
  static std::vector<PageLines> split(std::string_view text);
  /// The sheets: each page cut every `linesPerSheet` lines (at least 1).
  static std::vector<PageLines> sheets(const std::vector<PageLines>& pages, int linesPerSheet);
  /// The longest line, in characters (UTF-8 aware).
  static std::size_t widest(const std::vector<PageLines>& pages);
};

}  // namespace zatrax::mossui
