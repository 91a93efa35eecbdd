#include "reports/actual_report.h"
#include "reports/article_body.h"
#include "reports/article_sheet.h"
#include "reports/reports.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

const char* const kTitle = "ФАКТИЧЕСКИЕ РАСХОДЫ (С РАЗБИВКОЙ ПО ЖУРНАЛАМ ОПЕРАЦИЙ)";

// A journal's records carry the position of the first list entry of that name; a
// record of a journal missing from the list is checked but in no section.
class JournalTags {
 public:
  explicit JournalTags(const Lines& journals) {
    for (const auto& j : journals) names_.push_back(trimRight(j));
  }
  int of(std::string_view mo) const {
    const Text m = trimRight(mo);
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == m) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<Text> names_;
};

// Every journal gets a section, so the all-journal totals are always reckoned; the
// closing entry is never in the extract.
bool sumByJournal(ReportFrame& f, const JournalTags& tags, TwoColumnSums& sums) {
  sums.counting = true;
  // The table is sorted by journal within a month, so the journal changes seldom; each
  // run of the pass keeps its own last one.
  auto key = [&tags, lastMo = Text(), lastTag = -1](const FactRecord& r) mutable {
    if (r.mo() != lastMo) {
      lastMo = Text(r.mo());
      lastTag = tags.of(lastMo);
    }
    return keyOf(r, lastTag);
  };
  // The selection and the closing entry were tested as the record was counted.
  auto condition = [&f](const FactRecord& r, bool counted) { return counted && f.period.toDate(r.month()); };
  return sumTwoColumnExtract(f, sums, condition, key);
}

void startSheet(ReportFrame& f) {
  f.startSheet(ru(kTitle), sheet::Orientation::Portrait);
  sheet::Row& header = f.sheet.add(sheet::RowKind::Header).text(ru("Журнал операций"));
  articleHeader(header);
  twoAmountTitles(header);
}

// One journal's section, text and spreadsheet: its heading, the article blocks and its
// total. Nothing for a journal without amounts.
void writeJournal(ReportFrame& f, const Text& journalEntry, const std::vector<CodeTotals<2>::Entry>& section) {
  Money sum;
  for (const auto& e : section) sum += e.amounts[1];
  if (sum.isZero()) return;
  auto& w = f.out();
  w.down(2, 5);
  w.write(ru(kTitle));
  ReportFrame::HeadingOptions heading;
  heading.journal = journalEntry;
  f.writeSelectionHeading(heading);
  f.writeColumnHeader96(articleColumnTitle());
  const Amounts2 grand = writeArticleBody<2>(f, section, [&f](const Amounts2& a) { writeTwoAmounts(f, a); }, 96);
  f.writeGrandTotal({grand[0], grand[1]}, 96);

  const Text journal = trimRight(journalEntry);
  auto journalCell = [&journal](sheet::Row& r) { r.text(journal); };
  f.sheet.add(sheet::RowKind::Body, 1).text(journal).skip(3).text(ru("ЖУРНАЛ ОПЕРАЦИЙ: ") + MUPPER(journal));
  sheetArticleBody<2>(f, section, sheetTwoAmounts, 2, journalCell);
  sheetTwoAmounts(f.sheet.add(sheet::RowKind::Total, 1).text(journal).skip(3).text(ru("ИТОГО")), grand);
}

}  // namespace

void PRINT_FACTRMO(ui::Context& ctx) {
  ReportFrame f(ctx, ru("ФР с разбивкой по журналам операций"));
  SelectionMenus menus;
  menus.journals = MenuRule::Never;
  if (!openActualReport(f, menus)) return;
  const Lines& journals = f.books.journals;
  const JournalTags tags(journals);
  TwoColumnSums sums;
  if (!sumByJournal(f, tags, sums)) return;
  f.setPrintSettings("P", 8);
  if (auto missing = firstMissing(f.books, sums.totals)) return f.fail(*missing, ReportFrame::WaitOff::BeforeMessage);

  startSheet(f);
  const auto sorted = sums.totals.sorted();
  for (const auto& journal : journals) {
    const int tag = tags.of(journal);
    std::vector<CodeTotals<2>::Entry> section;
    for (const auto& e : sorted)
      if (e.key.tag == tag) section.push_back(e);
    writeJournal(f, journal, section);
  }
  f.writeAllJournalLine({sums.allJournals[0], sums.allJournals[1]}, 96);
  sheetTwoAmounts(f.addTotalRow(4, ru("ВСЕГО ПО ЖУРНАЛАМ ОПЕРАЦИЙ")), sums.allJournals);
  f.writeDateTime();
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
