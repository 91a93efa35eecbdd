/*
 * Loads the eight reference books into sets and maps in memory, so that judging a record
 * afterwards takes lookups only and no table access. Each book is opened, read to its end and
 * closed before the next one, and the first that cannot be opened ends the loading with no result.
 * Character codes lose their trailing blanks both when stored and when looked up, which is what
 * lets fields of different widths match.
 */
#include "check/code_books.h"

#include <algorithm>
#include <functional>
#include <map>

#include "reports/fact_record.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

// Cuts spaces at the end only, so leading blanks still count: " 210" and "210" stay different
// codes. An all-blank field becomes empty. The result views the caller's bytes and must not
// outlive them.
std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An owned copy, because the sets and maps live on after the table is closed.
std::string key(const RecordView& r, int field) { return std::string(withoutTrailingBlanks(r.raw(field))); }

// One book opened shared like every table of the program, read, closed.
bool readBook(ui::Context& ctx, const char* file, const std::function<void(const Table&, const RecordView&)>& fn) {
  // The areas are closed on failure too, so no book stays open when the loading is given up.
  if (!ui::USESHARED(ctx, ctx.pathDb() / file)) {
    ctx.db.closeAll();
    return false;
  }
  Table& t = ctx.db.current();
  t.forEach([&](const RecordView& r) { fn(t, r); });
  ctx.db.closeAll();
  return true;
}

bool among(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The names of a numbered book's records by number, in record order.
using NamesByNumber = std::map<std::int64_t, std::vector<Text>>;

// The map is ordered, so the lines come by ascending number. Number 3 held by "A" and "B" gives
// one line ending in: "A", "B"; a number with a single name gives none.
void addDuplicates(std::vector<Text>& out, const NamesByNumber& names, const char* book) {
  for (const auto& [number, list] : names) {
    if (list.size() < 2) continue;
    Text line = ru("ПОВТОРЯЕТСЯ НОМЕР ") + std::to_string(number) + ru(" В СПРАВОЧНИКЕ \"") + ru(book) + "\":";
    for (std::size_t i = 0; i < list.size(); ++i) line += (i ? ", \"" : " \"") + list[i] + "\"";
    out.push_back(line);
  }
}

}  // namespace

std::optional<CodeBooks> CodeBooks::read(ui::Context& ctx) {
  CodeBooks b;
  NamesByNumber sourceNames, institutionNames;
  // The && chain stops at the first book that fails to open, leaving the later ones unread; the
  // partly filled object is then dropped below.
  bool ok = readBook(ctx, "SCET.DB",
                     [&](const Table& t, const RecordView& r) {
                       std::int64_t n = r.num(t.fieldOrThrow("NUMBER"));
                       b.sources_.insert(n);
                       sourceNames[n].push_back(trim(r.raw(t.fieldOrThrow("NAME"))));
                     }) &&
            readBook(ctx, "UCH.DB",
                     [&](const Table& t, const RecordView& r) {
                       std::int64_t n = r.num(t.fieldOrThrow("NOM"));
                       b.institutions_.insert(n);
                       institutionNames[n].push_back(trim(r.raw(t.fieldOrThrow("UCH"))));
                     }) &&
            readBook(ctx, "MO.DB",
                     [&](const Table& t, const RecordView& r) { b.journals_.insert(key(r, t.fieldOrThrow("MO"))); }) &&
            readBook(ctx, "RAZDEL.DB",
                     [&](const Table& t, const RecordView& r) { b.kbk_.insert(key(r, t.fieldOrThrow("KOD"))); }) &&
            readBook(ctx, "KOD.DB",
                     [&](const Table& t, const RecordView& r) { b.articles_.insert(key(r, t.fieldOrThrow("KOD"))); }) &&
            readBook(ctx, "PODKOD.DB",
                     [&](const Table& t, const RecordView& r) {
                       // A repeated code gathers all its articles instead of keeping the last, so
                       // a record matching any of them passes.
                       b.subArticles_[key(r, t.fieldOrThrow("PODKOD"))].push_back(key(r, t.fieldOrThrow("KOD")));
                     }) &&
            readBook(ctx, "GRUP.DB",
                     [&](const Table& t, const RecordView& r) { b.groups_.insert(r.num(t.fieldOrThrow("NUMBER"))); }) &&
            readBook(ctx, "STAT.DB", [&](const Table& t, const RecordView& r) {
              b.expenses_[r.num(t.fieldOrThrow("STATN"))].push_back(
                  {key(r, t.fieldOrThrow("PODKOD")), r.num(t.fieldOrThrow("GRUP"))});
            });
  if (!ok) return std::nullopt;
  addDuplicates(b.duplicates_, institutionNames, "Учреждения");
  addDuplicates(b.duplicates_, sourceNames, "Источники финансирования");
  return b;
}

// The report by groups finds a group by its number, as STAT.DB gives it for the record's
// sub-article and expense item.
bool CodeBooks::inGroup(std::int64_t statn, std::string_view podkod) const {
  // Sub-article and group must fit in the same place. With item 5 listed under 211 in group 2 and
  // under 212 in group 9, and only group 2 existing, 5 with 211 passes and 5 with 212 does not.
  // The sub-article must arrive already trimmed, as the places hold trimmed codes.
  auto it = expenses_.find(statn);
  if (it == expenses_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const ExpensePlace& p) { return p.podkod == podkod && groups_.contains(p.group); });
}

ProblemSet CodeBooks::problems(const RecordCodes& r, CheckedTable table) const {
  ProblemSet p;
  if (!sources_.contains(r.bill)) p.add(Problem::Source);
  if (!institutions_.contains(r.org)) p.add(Problem::Institution);
  if (!reports::isClosingEntry(r.mo) && !journals_.contains(std::string(withoutTrailingBlanks(r.mo))))
    p.add(Problem::Journal);
  // With an empty book every record would otherwise be reported, so the whole test is skipped.
  if (kbkChecked()) {
    std::string_view razdel = withoutTrailingBlanks(r.razdel);
    if (razdel.empty()) p.add(Problem::KbkBlank);
    else if (!kbk_.contains(std::string(razdel))) p.add(Problem::KbkUnknown);
  }
  // Unlike the sub-article, a blank article has no exemption: it is looked up as an empty code.
  std::string_view kod = withoutTrailingBlanks(r.kod);
  if (!articles_.contains(std::string(kod))) p.add(Problem::Article);
  std::string_view podkod = withoutTrailingBlanks(r.podkod);
  if (!podkod.empty()) {
    // Judged apart from the article's own test, so one wrong article can give two problems: 999
    // with sub-article 211 of article 210 is both an unknown article and a sub-article of another
    // one.
    auto it = subArticles_.find(std::string(podkod));
    if (it == subArticles_.end()) p.add(Problem::SubArticle);
    else if (!among(it->second, kod)) p.add(Problem::SubArticleOfOtherArticle);
  }
  // A blank sub-article is no excuse here: a nonzero item then needs a place listed with a blank
  // sub-article.
  if (r.statn != 0) {
    auto it = expenses_.find(r.statn);
    if (it == expenses_.end()) p.add(Problem::Expense);
    else if (std::none_of(it->second.begin(), it->second.end(), [&](const ExpensePlace& e) { return e.podkod == podkod; }))
      p.add(Problem::ExpenseOfOtherSubArticle);
  }
  // An expense item already told as missing or misplaced is not told twice.
  if (table == CheckedTable::Fact && groupsChecked() && r.statn != 0 && !p.has(Problem::Expense) &&
      !p.has(Problem::ExpenseOfOtherSubArticle) && !inGroup(r.statn, podkod))
    p.add(Problem::ExpenseWithoutGroup);
  return p;
}

}  // namespace zatrax::check
