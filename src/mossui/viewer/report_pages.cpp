/*
 * Cuts report text into the pages its marks ask for, then into sheets of limited length, and
 * measures the widest line. No state is kept between the steps: sheets() and widest() both work on
 * the pages split() returns.
 */
#include "mossui/viewer/report_pages.h"

#include <algorithm>

namespace zatrax::mossui {
namespace {

bool isEject(std::string_view line) {
  auto b = line.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return false;
  auto e = line.find_last_not_of(" \t\r");
  return line.substr(b, e - b + 1) == ReportPages::kEject;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r\f") == std::string::npos; }

// Blank lines go from the end only, so those at the top still hold the text in its place. A
// moved-from vector has unspecified contents, hence the clear() before the page is filled again.
void closePage(PageLines& page, std::vector<PageLines>& out) {
  while (!page.empty() && blank(page.back())) page.pop_back();
  if (!page.empty()) out.push_back(std::move(page));
  page.clear();
}

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte Cyrillic letter counts once.
std::size_t chars(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<PageLines> ReportPages::split(std::string_view text) {
  std::vector<PageLines> out;
  PageLines page;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isEject(line)) closePage(page, out);
    else page.emplace_back(line);
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  // The last page usually has no mark after it and is closed here.
  closePage(page, out);
  return out;
}

std::vector<PageLines> ReportPages::sheets(const std::vector<PageLines>& pages, int linesPerSheet) {
  // A step of 0 would never end the loop below. With 60 lines per sheet, a page of 130 lines gives
  // sheets of 60, 60 and 10.
  std::size_t per = static_cast<std::size_t>(std::max(1, linesPerSheet));
  std::vector<PageLines> out;
  for (const auto& page : pages)
    for (std::size_t i = 0; i < page.size(); i += per)
      out.emplace_back(page.begin() + static_cast<std::ptrdiff_t>(i),
                       page.begin() + static_cast<std::ptrdiff_t>(std::min(page.size(), i + per)));
  return out;
}

std::size_t ReportPages::widest(const std::vector<PageLines>& pages) {
  std::size_t w = 0;
  for (const auto& p : pages)
    for (const auto& l : p) w = std::max(w, chars(l));
  return w;
}

}  // namespace zatrax::mossui
