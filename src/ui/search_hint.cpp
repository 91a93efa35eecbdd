#include "ui/search_hint.h"

namespace zatrax::ui {
namespace {

// The small letter of a capital in CP866 (Latin, А-П, Р-Я, Ё); any other byte as it is.
char small(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0x80 && u <= 0x8F) return static_cast<char>(u + 0x20);
  if (u >= 0x90 && u <= 0x9F) return static_cast<char>(u + 0x50);
  if (u == 0xF0) return static_cast<char>(0xF1);
  return c;
}

bool capital(char c) { return small(c) != c; }

// "Наименование" reads "наименование" inside the hint; "КБК" stays an abbreviation.
Text inHint(const Text& header) {
  Text t = header;
  if (!t.empty() && !(t.size() > 1 && capital(t[1]))) t[0] = small(t[0]);
  return t;
}

}  // namespace

Text searchHint(const BrowseSpec& spec) {
  if (!spec.search.empty()) return spec.search;
  Text out;
  for (const auto& c : spec.columns) out += (out.empty() ? Text() : Text(", ")) + inHint(c.header);
  return out;
}

}  // namespace zatrax::ui
