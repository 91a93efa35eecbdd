/*
 * Grows a report's worksheet row by row and answers what a writer or viewer asks of it: width,
 * emptiness, file name.
 */
#include "sheet/sheet.h"

#include <algorithm>
#include <cstdio>

namespace zatrax::sheet {

const Cell& Row::at(std::size_t c) const {
  static const Cell none;
  return c < cells.size() ? cells[c] : none;
}

Row& Sheet::add(RowKind kind, int level) {
  // The reference points into the rows vector, and the next add may move its contents; fill one
  // row before adding another.
  Row& r = rows.emplace_back();
  r.kind = kind;
  r.level = std::clamp(level, 0, 7);
  return r;
}

bool Sheet::empty() const {
  return std::none_of(rows.begin(), rows.end(),
                      [](const Row& r) { return r.kind == RowKind::Body || r.kind == RowKind::Total; });
}

std::size_t Sheet::columns() const {
  std::size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.cells.size());
  return n;
}

Text Sheet::fileName() const {
  Text name = title;
  if (!period.empty()) name += (name.empty() ? "" : " ") + period;
  if (name.empty()) name = platform::ru("Отчет");
  for (char& ch : name) {
    // CP866 letters lie above 0x7F and would be negative in a signed char, so the
    // control-character test needs the unsigned value.
    auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos) ch = '_';
  }
  return name + ".xlsx";
}

Text periodName(int year, int firstMonth, int lastMonth) {
  char buf[48];
  if (firstMonth == lastMonth)
    std::snprintf(buf, sizeof buf, "%04d-%02d", year, firstMonth);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d..%02d", year, firstMonth, lastMonth);
  return buf;
}

}  // namespace zatrax::sheet
