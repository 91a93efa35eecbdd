#include <algorithm>
#include <memory>
#include <vector>

#include "platform/fixed_key_map.h"
#include "reports/article_sheet.h"
#include "reports/record_parts.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// Amounts in the 12-character picture of this report; a larger sum is written whole
// rather than cut.
Text amount12(Money m) {
  auto s = formatMoney(m, 12);
  return s ? *s : formatMoney(m);
}

// "УЧРЕЖДЕНИЕ: " for one, "УЧРЕЖДЕНИЯ: " for several, "ВСЕ УЧРЕЖДЕНИЯ" for all.
void writeChosen(LineWriter& w, const Lines& chosen, std::size_t listSize, const char* one, const char* several,
                 const char* all, std::size_t lastChars, int furtherColumn) {
  // A book with a single entry prints that entry's name, since listSize must exceed 1 for the
  // wording that says all.
  if (chosen.size() == listSize && listSize > 1) {
    w.write(ru(all));
    return;
  }
  w.write(ru(chosen.size() == 1 ? one : several));
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0) w.down(1, furtherColumn);
    // Entries begin with their number or code; taking the last characters leaves the end that
    // holds the name.
    w.write(MUPPER(right(chosen[i], lastChars)));
  }
}

// F1 to F6: this report's books, its own period dialog and a menu only for a choice.
bool askChoices(ReportFrame& f) {
  f.loadBooks({Book::Institutions, Book::Sources, Book::Journals, Book::Kbk, Book::Articles});
  f.nameWorkFiles(false);
  if (!f.checkBooks({Book::Institutions, Book::Sources, Book::Journals, Book::Kbk, Book::Articles},
                    ru("Введите справочники!")))
    return false;
  PeriodDialog dialog{ru("Выбор периода:"), {ru("Год:"), ru("От месяца:"), ru("До месяца:")}, 1};
  if (!f.askPeriod(dialog)) return false;
  SelectionMenus menus;
  menus.sources = MenuRule::MoreThanOne;
  menus.institutions = MenuRule::MoreThanOne;
  menus.journals = MenuRule::MoreThanOne;
  menus.kbk = MenuRule::MoreThanOne;
  return f.chooseSelection(menus);
}

// The report over the chosen institutions, КБК codes and every article: the sums of
// one pass over FACT.DB, then the text and the spreadsheet line by line.
class InstitutionReport {
 public:
  explicit InstitutionReport(ReportFrame& f)
      : f_(f), w_(f.out()), articles_(f.books.articles) {
    for (int i : f.sel.UAVIBOR) institutions_.push_back(f.books.institutions[static_cast<std::size_t>(i - 1)]);
    for (int i : f.sel.SC_) sources_.push_back(f.books.sources[static_cast<std::size_t>(i - 1)]);
    for (const auto& code : f.sel.NARAZDEL) kbk_.push_back(*entryByCode(f.books.kbk, code));
    ni_ = institutions_.size() + 1;
    nk_ = kbk_.size() + 1;
    na_ = articles_.size() + 1;
    sums_.resize(ni_ * nk_ * na_);
    articleTotal_.resize(articles_.size());
    kbkTotal_.resize(kbk_.size());
  }

  /// Sums FACT.DB, opened exclusively, under the wait message; false (tables closed)
  /// when it cannot be opened.
  bool sumFact();
  Money grandTotal() { return at(ni_ - 1, nk_ - 1, na_ - 1); }
  void writeHeading();
  void writeInstitutions();
  void writeGrandTotal();
  void writeArticleTotals();
  void writeKbkTotals();

 private:
  // Sums by (institution, КБК, article); the last index of each dimension is its total.
  Money& at(std::size_t i, std::size_t k, std::size_t a) { return sums_[(i * nk_ + k) * na_ + a]; }
  // A code's place in its list, found once for each code met (a table holds millions of
  // records and a few dozen codes).
  template <class Find>
  static std::size_t placeOf(std::unique_ptr<platform::FixedKeyMap<std::size_t>>& places, std::string_view code,
                             Find&& find) {
    if (!places || places->keyLength() != code.size())
      places = std::make_unique<platform::FixedKeyMap<std::size_t>>(code.size());
    if (const std::size_t* kept = places->find(code.data())) return *kept;
    const std::size_t at = find(code);
    if (places->size() < 4096) places->add(code.data(), at);  // past that, hardly real data
    return at;
  }
  // One run's share of the pass (passInParts): its own places found and sums, added
  // into the report's afterwards.
  struct Part {
    const InstitutionReport* report;
    std::vector<Money> sums, articleTotal, kbkTotal;
    std::unique_ptr<platform::FixedKeyMap<std::size_t>> kbkPlaces, articlePlaces;
    void take(const FactRecord& r);
    Money& at(std::size_t i, std::size_t k, std::size_t a) {
      return sums[(i * report->nk_ + k) * report->na_ + a];
    }
  };
  void writeJournalsChosen();
  void writeKbkChosen();
  void writeInstitution(std::size_t i);
  void writeKbk(std::size_t i, std::size_t k, const Text& institution);
  void startTotals(int rowsDown, const Text& title);
  void kbkCells(sheet::Row& r, std::size_t k) {
    r.text(codeCell(std::string_view(kbk_[k]).substr(0, 17))).text(entryName(&kbk_[k], 17));
  }
  void articleCells(sheet::Row& r, std::size_t a) {
    r.text(codeCell(std::string_view(articles_[a]).substr(0, 3))).text(entryName(&articles_[a], 3));
  }

  ReportFrame& f_;
  LineWriter& w_;
  const Lines& articles_;
  Lines institutions_, sources_, kbk_;
  std::size_t ni_ = 0, nk_ = 0, na_ = 0;
  std::vector<Money> sums_;
  std::vector<Money> articleTotal_, kbkTotal_;
};

bool InstitutionReport::sumFact() {
  ui::Context& ctx = f_.ctx;
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / "FACT.DB")) {
    ctx.db.closeAll();
    return false;
  }
  f_.showWait();
  std::vector<Part> parts;
  passInParts(ctx.db.current(), parts, [this] {
    return Part{this, std::vector<Money>(sums_.size()), std::vector<Money>(articleTotal_.size()),
                std::vector<Money>(kbkTotal_.size()), nullptr, nullptr};
  });
  ctx.db.closeAll();
  auto addTo = [](std::vector<Money>& to, const std::vector<Money>& from) {
    for (std::size_t i = 0; i < to.size(); ++i) to[i] += from[i];
  };
  for (const Part& part : parts) {
    addTo(sums_, part.sums);
    addTo(articleTotal_, part.articleTotal);
    addTo(kbkTotal_, part.kbkTotal);
  }
  return true;
}

// Positions are looked up by number and code; records of an institution, КБК code or
// article not chosen or not in its book are left out.
void InstitutionReport::Part::take(const FactRecord& r) {
  const Period& p = report->f_.period;
  const Selection& sel = report->f_.sel;
  const Lines& articles_ = report->articles_;
  const std::size_t na_ = report->na_, nk_ = report->nk_, ni_ = report->ni_;
  if (r.year() != p.GDR || !p.inPeriod(r.month()) || r.closingEntry()) return;
  if (std::find(sel.billNumbers.begin(), sel.billNumbers.end(), r.bill()) == sel.billNumbers.end()) return;
  if (sel.someJournals() && !sel.journalChosen(r.mo())) return;
  std::size_t i = 0;
  while (i < sel.orgNumbers.size() && sel.orgNumbers[i] != r.org()) ++i;
  if (i == sel.orgNumbers.size()) return;
  const std::size_t k = placeOf(kbkPlaces, r.razdel(), [&](std::string_view razdel) {
    std::size_t at = 0;
    while (at < sel.NARAZDEL.size() && sel.NARAZDEL[at] != razdel) ++at;
    return at;
  });
  if (k == sel.NARAZDEL.size()) return;
  const std::size_t a = placeOf(articlePlaces, r.kod(), [&](std::string_view kod) {
    std::size_t at = 0;
    while (at < articles_.size() && std::string_view(articles_[at]).substr(0, 3) != kod) ++at;
    return at;
  });
  if (a == articles_.size()) return;
  Money s = r.summa();
  at(i, k, a) += s;
  at(i, k, na_ - 1) += s;
  at(i, nk_ - 1, na_ - 1) += s;
  at(ni_ - 1, nk_ - 1, na_ - 1) += s;
  articleTotal[a] += s;
  kbkTotal[k] += s;
}

void InstitutionReport::writeJournalsChosen() {
  const Selection& sel = f_.sel;
  if (sel.allJournals() && sel.MO_.size() > 1) {
    w_.write(ru("ВСЕ ЖУРНАЛЫ ОПЕРАЦИЙ"));
    return;
  }
  for (std::size_t i = 0; i < sel.MO_.size(); ++i) {
    if (i == 0) w_.write(ru("ЖУРНАЛ ОПЕРАЦИЙ: "));
    else w_.down(1, 22);
    w_.write(MUPPER(sel.MO_[i]));
  }
}

void InstitutionReport::writeKbkChosen() {
  if (f_.sel.allKbk()) {
    w_.write(ru("ВСЕ КБК"));
    return;
  }
  for (std::size_t i = 0; i < kbk_.size(); ++i) {
    if (i == 0) w_.write(ru("КБК: "));
    else w_.down(1, 10);
    w_.write(MUPPER(kbk_[i]));
  }
}

// The text's heading, then the spreadsheet's from the lines as written, codes and names
// in cells of their own.
void InstitutionReport::writeHeading() {
  f_.setPrintSettings("L", 8);
  w_.down(1, 5);
  w_.write(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
  w_.down(2, 5);
  writeChosen(w_, institutions_, f_.books.institutions.size(), "УЧРЕЖДЕНИЕ: ", "УЧРЕЖДЕНИЯ: ", "ВСЕ УЧРЕЖДЕНИЯ", 15,
              17);
  w_.down(1, 5);
  writeChosen(w_, sources_, f_.books.sources.size(), "ИСТОЧНИК ФИНАНСИРОВАНИЯ: ", "ИСТОЧНИКИ ФИНАНСИРОВАНИЯ: ",
              "ВСЕ ИСТОЧНИКИ ФИНАНСИРОВАНИЯ", 30, 31);
  w_.down(1, 5);
  writeJournalsChosen();
  w_.down(1, 5);
  writeKbkChosen();
  w_.down(2, 5);
  w_.write(f_.periodText());

  Lines heading = ReportFrame::textLines(w_.text());
  if (!heading.empty()) heading.erase(heading.begin());  // the title, a row of its own
  f_.startSheet(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"), sheet::Orientation::Landscape, heading);
  f_.sheet.add(sheet::RowKind::Header)
      .text(ru("Учреждение"))
      .text(ru("КБК"))
      .text(ru("Наименование КБК"))
      .text(ru("Статья"))
      .text(ru("Наименование статьи"))
      .text(ru("Сумма"));

  w_.newLine("");
  w_.newLine("");
  w_.newLine(dashes(128));
  w_.newLine(ru("│                              КБК                              │                    Статья                       │   Сумма    │"));
  w_.newLine(dashes(128));
}

void InstitutionReport::writeInstitutions() {
  for (std::size_t i = 0; i + 1 < ni_; ++i)
    if (!at(i, nk_ - 1, na_ - 1).isZero()) writeInstitution(i);
}

// An institution's heading, its КБК blocks and its total.
void InstitutionReport::writeInstitution(std::size_t i) {
  w_.down(1, 1);
  w_.write(ru("УЧРЕЖДЕНИЕ: ") + right(institutions_[i], 15));
  const Text institution = entryName(&institutions_[i], 3);
  f_.sheet.add(sheet::RowKind::Body, 1).text(institution).skip(3).text(ru("УЧРЕЖДЕНИЕ: ") + institution);
  for (std::size_t k = 0; k + 1 < nk_; ++k)
    if (!at(i, k, na_ - 1).isZero()) writeKbk(i, k, institution);
  w_.down(1, 1);
  w_.write(ru("****** ИТОГ ПО УЧРЕЖДЕНИЮ"));
  w_.col(115);
  w_.write(amount12(at(i, nk_ - 1, na_ - 1)));
  w_.newLine("");
  f_.sheet.add(sheet::RowKind::Total, 1)
      .text(institution)
      .skip(3)
      .text(ru("****** ИТОГ ПО УЧРЕЖДЕНИЮ"))
      .amount(at(i, nk_ - 1, na_ - 1));
}

// A КБК code of an institution: its article lines and, after more than one, its total.
void InstitutionReport::writeKbk(std::size_t i, std::size_t k, const Text& institution) {
  w_.down(1, 1);
  w_.write(kbk_[k]);
  int lines = 0;
  for (std::size_t a = 0; a + 1 < na_; ++a) {
    if (at(i, k, a).isZero()) continue;
    if (lines > 0) w_.down(1, 0);
    w_.col(65);
    w_.write(articles_[a]);
    w_.col(115);
    w_.write(amount12(at(i, k, a)));
    sheet::Row& r = f_.sheet.add(sheet::RowKind::Body, 3).text(institution);
    kbkCells(r, k);
    articleCells(r, a);
    r.amount(at(i, k, a));
    ++lines;
  }
  if (lines > 1) {
    w_.down(1, 1);
    w_.write(ru("*** ИТОГ ПО КБК ") + kbk_[k]);
    w_.col(115);
    w_.write(amount12(at(i, k, na_ - 1)));
    sheet::Row& r = f_.sheet.add(sheet::RowKind::Total, 2).text(institution);
    kbkCells(r, k);
    r.skip().text(ru("*** ИТОГ ПО КБК ") + codeCell(std::string_view(kbk_[k]).substr(0, 17))).amount(at(i, k, na_ - 1));
  }
}

void InstitutionReport::writeGrandTotal() {
  f_.writeDashes(128);
  w_.down(1, 1);
  w_.write(ru("ВСЕГО"));
  w_.col(115);
  w_.write(amount12(grandTotal()));
  f_.writeDashes(128);
  w_.newLine("<<EJECT>>");
  f_.addTotalRow(4, ru("ВСЕГО")).amount(grandTotal());
}

// The title of a section of totals after the body, in the text and the spreadsheet.
void InstitutionReport::startTotals(int rowsDown, const Text& title) {
  w_.down(rowsDown, 0);
  w_.write(title);
  w_.newLine("");
  f_.sheet.add(sheet::RowKind::Blank);
  f_.sheet.add(sheet::RowKind::Heading).text(title);
}

void InstitutionReport::writeArticleTotals() {
  startTotals(1, ru("ИТОГИ ПО СТАТЬЯМ"));
  for (std::size_t a = 0; a < articles_.size(); ++a)
    if (!articleTotal_[a].isZero()) {
      w_.newLine(articles_[a] + " " + amount12(articleTotal_[a]));
      sheet::Row& r = f_.sheet.add(sheet::RowKind::Body).skip(3);
      articleCells(r, a);
      r.amount(articleTotal_[a]);
    }
  f_.writeDashes(62);
}

void InstitutionReport::writeKbkTotals() {
  startTotals(3, ru("ИТОГИ ПО КБК"));
  for (std::size_t k = 0; k < kbk_.size(); ++k)
    if (!kbkTotal_[k].isZero()) {
      w_.newLine(kbk_[k] + " " + amount12(kbkTotal_[k]));
      sheet::Row& r = f_.sheet.add(sheet::RowKind::Body).skip();
      kbkCells(r, k);
      r.skip(2).amount(kbkTotal_[k]);
    }
  f_.writeDashes(76);
}

}  // namespace

void PRINT_FACTRI(ui::Context& ctx) {
  const Text title = ru("Фактические расходы (с дополнительными итогами)");
  ReportFrame f(ctx, title);
  if (!askChoices(f)) return;
  InstitutionReport report(f);
  if (!report.sumFact()) return;
  if (report.grandTotal().isZero()) {
    f.hideWait();
    ctx.ui.WIND_(ru("Данные за выбранный период отсутствуют!"));
    return;
  }
  report.writeHeading();
  report.writeInstitutions();
  report.writeGrandTotal();
  report.writeArticleTotals();
  report.writeKbkTotals();
  f.writeDateTime();
  f.show(Viewer::Textedit, title);
}

}  // namespace zatrax::reports
