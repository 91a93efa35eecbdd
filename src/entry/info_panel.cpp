#include <algorithm>
#include <cctype>
#include <string>

#include "entry/entry.h"

using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

const Text kCrLf = "\r\n";

// The first entry that begins with the code's stored text.
const Text* findCode(const ui::Lines& list, const Text& code) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Text& e) { return startsWith(e, code); });
  return it == list.end() ? nullptr : &*it;
}

// "  7 ...": a number right-aligned in the first three characters, then a blank.
bool numberedEntry(const Text& e) {
  if (e.size() < 4 || e[3] != ' ') return false;
  Text head = trim(e.substr(0, 3));
  if (head.empty()) return false;
  std::size_t digits = head[0] == '-' ? 1 : 0;
  return digits < head.size() &&
         std::all_of(head.begin() + static_cast<long>(digits), head.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// An institution is found by its number: a book with a gap in its numbering (an
// institution deleted) must not shift the names of the ones after it. A list of bare
// names carries no numbers; there the n-th entry stands for institution n.
const Text* findInstitution(const ui::Lines& aorg, std::int64_t org) {
  if (!aorg.empty() && std::all_of(aorg.begin(), aorg.end(), numberedEntry))
    return findCode(aorg, padLeft(std::to_string(org), 3));
  if (org < 1 || org > static_cast<std::int64_t>(aorg.size())) return nullptr;
  return &aorg[static_cast<std::size_t>(org - 1)];
}

Text named(const Text* entry, std::size_t width, const Text& suffix, const char* notFound) {
  return entry ? MUPPER(right(*entry, width)) + suffix : ru(notFound);
}

}  // namespace

Text VIEW_INFO(ui::Context& ctx, const ui::Lines& akod, const ui::Lines& abill, const ui::Lines& aorg,
               const ui::Lines& apodkod, const ui::Lines& astat, const ui::Lines& arazdel) {
  if (ctx.db.empty()) return {};
  const Table& t = ctx.db.current();
  if (t.eof()) return {};
  std::int64_t year = t.num("YEAR"), month = t.num("MONTH"), org = t.num("ORG");
  if (year == 0 || month == 0 || org == 0) return {};

  Text out;
  out += ru("ИСТОЧНИК ФИНАНСИРОВАНИЯ: ") +
         named(findCode(abill, padLeft(std::to_string(t.num("BILL")), 2)), 30, {}, "ОШИБКА!") + kCrLf;
  out += named(findInstitution(aorg, org), 15, {}, "ОШИБКА!") + kCrLf;
  if (!arazdel.empty())
    out += ru("КБК: ") +
           named(findCode(arazdel, t.str("RAZDEL")), 45, {},
                 "НЕТ ТАКОГО КБК В СПРАВОЧНИКЕ \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\"!") +
           kCrLf;
  out += ru("СТАТЬЯ: ") +
         named(findCode(akod, t.str("KOD")), 45, {}, "НЕТ ТАКОЙ СТАТЬИ В СПРАВОЧНИКЕ \"СТАТЬИ\"!") + kCrLf;
  out += ru("ПОДСТАТЬЯ: ") +
         named(findCode(apodkod, t.str("PODKOD")), 45, " ", "НЕТ ТАКОЙ ПОДСТАТЬИ В СПРАВОЧНИКЕ \"ПОДСТАТЬИ\"!") +
         kCrLf;
  out += ru("РАСХОД УЧРЕЖДЕНИЯ: ") +
         named(findCode(astat, padLeft(std::to_string(t.num("STATN")), 4)), 45, Text(8, ' '),
               "НЕТ ТАКОГО РАСХОДА В СПРАВОЧНИКЕ \"РАСХОДЫ УЧРЕЖДЕНИЯ\"!") +
         kCrLf;
  return out;
}

}  // namespace zatrax::entry
