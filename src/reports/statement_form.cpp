/*
 * Lays the statement out as text in the frame's output, and also gives its column titles and date
 * as plain strings. Heading rows are composed whole over blanks and then written, while article
 * and total lines are written piece by piece. Which lines an article gets is decided in one walk
 * that prints nothing itself but calls back, so each receiver of the walk gets the same lines.
 * Titles, column numbers and amounts are matched by position alone, so they must keep one order
 * per variant.
 */
#include "reports/statement_form.h"

#include <array>

#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// The right box's closing bar stands at column 175, counted from 0, so a full row needs 176
// characters.
constexpr int kRowWidth = 176;

// A heading row built in place: texts put at their columns over blanks.
class Row {
 public:
  Row() : text_(kRowWidth, ' ') {}
  // Overwrites in place, so where two texts overlap the later one wins; a text running past the
  // end lengthens the row. The column must not be negative, as the cast would make it a huge
  // offset.
  Row& put(int col, const Text& t) {
    auto c = static_cast<std::size_t>(col);
    if (text_.size() < c + t.size()) text_.resize(c + t.size(), ' ');
    text_.replace(c, t.size(), t);
    return *this;
  }
  Text str() const { return trimRight(text_); }

 private:
  Text text_;
};

// A missing value becomes blank, so an empty settings table still gives a complete form.
Text setting(const std::vector<Text>& s, std::size_t i) { return i < s.size() ? s[i] : Text(); }

Row boxes(const char* box) { return Row().put(94, ru(box)).put(164, ru(box)); }

Row codeRow(const Text& label, const Text& name, const Text& tag, const Text& code) {
  Row r;
  r.put(0, padRight(label, 24)).put(24, padRight(name, 60)).put(86, tag);
  r.put(94, ru("│")).put(95, padRight(code, 10)).put(105, ru("│"));
  return r;
}

// Changes the row it is given and returns that same row, so the row must outlive the result.
Row& rightBox(Row& r, const Text& code) { return r.put(164, ru("│")).put(165, padRight(code, 10)).put(175, ru("│")); }

// The month after the period's last one, with December rolling over: MS2 = 12 and GDR = 2023 give
// month 1 of 2024.
Text dateWords(const Period& p) {
  if (p.MS2 < 12) return ui::SMONTH(p.MS2 + 1) + " " + padLeft(std::to_string(p.GDR), 4) + ru(" г.");
  return ui::SMONTH(1) + " " + padLeft(std::to_string(p.GDR + 1), 4) + ru(" г.");
}

using Titles = std::array<const char*, 3>;

// Element i titles column i + 2 and must describe value i of Amounts::columns for the same
// variant.
const std::vector<Titles>& columnTitles(int variant) {
  static const std::vector<Titles> v1 = {
      {"Ассигнования за", "выбранный пери-", "од"},
      {"Ассигнования с", "начала года", ""},
      {"Фактические", "расходы за вы-", "бранный период"},
      {"Фактические", "расходы с нача-", "ла года"},
      {"Остаток ассиг-", "нований за вы-", "бранный период"},
      {"Остаток ассиг-", "нований с нача-", "ла года"}};
  static const std::vector<Titles> v2 = {
      {"Утверждено по", "смете за вы-", "бранный период"},
      {"Утверждено по", "смете с начала", "года"},
      {"Ассигнования за", "выбранный пери-", "од"},
      {"Ассигнования с", "начала года", ""},
      {"Кассовые расхо-", "ды за выбранный", "период"},
      {"Кассовые расхо-", "ды с начала го-", "да"},
      {"Остаток ассиг-", "нований за вы-", "бранный период"},
      {"Остаток ассиг-", "нований с нача-", "ла года"},
      {"Фактические", "расходы за вы-", "бранный период"},
      {"Фактические", "расходы с нача-", "ла года"}};
  return variant == 1 ? v1 : v2;
}

// Column 1 (63 wide), then each numbered cell after a bar; the last cell ends the line.
Text headerLine(const Text& first, const std::vector<Text>& cells) {
  // A cell takes 16 characters with its bar, so six columns reach at most 63 + 96 = 159 and ten
  // reach 223, one short of the dash line.
  Text line = padRight(first, 63);
  for (std::size_t i = 0; i < cells.size(); ++i)
    line += ru("│") + (i + 1 == cells.size() ? trimRight(cells[i]) : padRight(cells[i], 15));
  return line;
}

void amounts(ReportFrame& f, int variant, const Amounts& a) {
  auto& w = f.out();
  w.col(64);
  auto values = a.columns(variant);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) w.write(" ");
    w.write(amountCell(values[i]));
  }
}

}  // namespace

int statementWidth(int variant) { return variant == 1 ? 160 : 224; }

void writeStatementHeading(ReportFrame& f, int variant, const std::vector<Text>& s) {
  auto& w = f.out();
  auto line = [&w](const Row& r) { w.newLine(r.str()); };
  // Row 0 is the empty first line of the file.
  if (variant == 1)
    line(Row().put(100, ru("ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ)")));
  else
    line(Row().put(87, ru("ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ), ФАКТИЧЕСКИХ")));
  line(Row()
           .put(94, ru(variant == 1 ? "-----------┐  И ФАКТИЧЕСКИХ РАСХОДОВ ПОЛУЧАТЕЛЯ БЮДЖЕТНЫХ СРЕДСТВ"
                                    : "-----------┐  И КАССОВЫХ РАСХОДОВ ПОЛУЧАТЕЛЯ БЮДЖЕТНЫХ СРЕДСТВ"))
           .put(164, ru("-----------┐")));
  line(boxes("│   КОДЫ   │"));
  line(boxes("+----------+"));

  Row r5 = codeRow(ru("Раздел и подраздел"), setting(s, 0), ru("по ФКР"), setting(s, 1));
  r5.put(142, ru("Форма 309")).put(156, ru("по ОКУД"));
  line(rightBox(r5, setting(s, 8)));
  line(boxes("+----------+"));

  Row r7 = codeRow(ru("Министерство, ведомство"), setting(s, 2), ru("по ППП"), setting(s, 3));
  r7.put(132, ru("на 01")).put(138, dateWords(f.period)).put(158, ru("Дата"));
  line(rightBox(r7, Text()));
  line(boxes("+----------+"));

  Row r9 = codeRow(ru("Целевая статья"), setting(s, 4), ru("по КЦСР"), setting(s, 5));
  // Only the first chosen institution is named. Its number counts from 1; a 0 would wrap to a huge
  // index, which the bounds check turns into a blank name, as it does a number beyond the book.
  Text recipient;
  if (!f.sel.UAVIBOR.empty()) {
    auto p = static_cast<std::size_t>(f.sel.UAVIBOR.front() - 1);
    if (p < f.books.institutions.size()) recipient = MUPPER(right(f.books.institutions[p], 15));
  }
  r9.put(110, ru("Получатель бюджетных средств")).put(139, padRight(recipient, 15)).put(156, ru("по ОКПО"));
  line(rightBox(r9, setting(s, 9)));
  line(boxes("+----------+"));

  Row r11 = codeRow(ru("Вид расходов"), setting(s, 6), ru("по КВР"), setting(s, 7));
  r11.put(110, ru("Единица измерения: руб.")).put(156, ru("по ОКЕИ"));
  line(rightBox(r11, setting(s, 10)));
  line(boxes("------------"));

  ReportFrame::HeadingOptions o;
  o.furtherSourceColumn = 17;
  f.writeSelectionHeading(o);
}

void writeStatementColumns(ReportFrame& f, int variant) {
  auto& w = f.out();
  const auto& titles = columnTitles(variant);
  Text dash = dashes(statementWidth(variant));
  w.newLine("");
  w.newLine("");
  w.newLine(dash);
  // Titles are stored by column but printed by line, so each pass takes the same part of every
  // title.
  for (std::size_t line = 0; line < 3; ++line) {
    std::vector<Text> cells;
    for (const auto& t : titles) cells.push_back(ru(t[line]));
    w.newLine(headerLine(line == 0 ? blanks(14) + ru("Статья, подстатья, расход учреждения") : Text(), cells));
  }
  w.newLine(dash);
  std::vector<Text> numbers;
  // One blank fewer before two digits keeps the last digit in the cell's eighth place: 7 + 1 for
  // 9, 6 + 2 for 10.
  for (std::size_t n = 2; n < titles.size() + 2; ++n) numbers.push_back(blanks(n < 10 ? 7 : 6) + std::to_string(n));
  w.newLine(headerLine(blanks(31) + "1", numbers));
  w.newLine(dash);
}

// The matrix must already be filled for this article and sized by the same keys, since j and k
// index both. All five callbacks must be set: calling an empty std::function throws.
bool walkStatementArticle(const Dictionaries& books, int variant, const Text& article, const StatementKeys& keys,
                          const ArticleMatrix& m, const StatementArticleLines& on) {
  // The total decides, not the single cells: expenses of 100 and -100 in one kind, with nothing
  // else, give no block.
  if (!m.total().present(variant)) return false;
  const Text* articleEntry = entryByCode(books.articles, article);
  on.article(articleEntry);
  int headings = 0;
  for (std::size_t j = 0; j < keys.subArticles.size(); ++j) {
    const Amounts& rowTotal = m.rowTotal(j);
    if (!rowTotal.present(variant)) continue;
    const Text key = unpackCode(keys.subArticles[j]);
    const Text* subEntry = entryByCode(books.subArticles, key);
    // With 100 under the blank sub-article alone, its heading would add nothing and is neither
    // shown nor counted. With 50 more under another sub-article the totals differ, 100 against
    // 150, so both headings appear.
    if (!(isBlank(key) && rowTotal.sameAs(m.total(), variant))) {
      on.subArticle(key, subEntry);
      ++headings;
    }
    int rows = 0;
    for (std::size_t k = 0; k < keys.expenses.size(); ++k) {
      const Amounts& c = m.cell(j, k);
      if (!c.present(variant)) continue;
      on.expense(key, keys.expenses[k], c);
      ++rows;
    }
    // After a single expense line the subtotal would only repeat it.
    if (rows > 1) on.subTotal(key, subEntry, rowTotal);
  }
  // Counts headings shown, not sub-articles walked, so a lone blank sub-article never brings an
  // article total.
  if (headings > 1) on.articleTotal(articleEntry, m.total());
  return true;
}

void writeStatementArticle(ReportFrame& f, int variant, const Text& article, const StatementKeys& keys,
                           const ArticleMatrix& m) {
  auto& w = f.out();
  StatementArticleLines on;
  on.article = [&](const Text* articleEntry) {
    w.down(1, 1);
    w.write(ru("СТАТЬЯ:    ") + (articleEntry ? *articleEntry : Text()));
  };
  on.subArticle = [&](const Text& key, const Text* subEntry) {
    w.down(2, 1);
    w.write(ru("ПОДСТАТЬЯ: ") + (isBlank(key) ? blanks(50) : (subEntry ? *subEntry : Text())));
  };
  on.expense = [&](const Text&, std::int64_t expense, const Amounts& c) {
    w.down(1, 1);
    w.write(ru("РАСХОД:   "));
    // Expense 0 stands for no expense, so its line carries the label and amounts without a name.
    if (expense > 0)
      if (const Text* e = entryByNumber(f.books.expenses, expense, 4)) w.write(*e);
    amounts(f, variant, c);
  };
  on.subTotal = [&](const Text&, const Text* subEntry, const Amounts& total) {
    w.down(1, 1);
    // The label's 17 characters and at most 45 of the name make 62, which ends before the amounts
    // at column 64.
    w.write(ru("ИТОГО ПОДСТАТЬЯ: ") + MUPPER(right(subEntry ? *subEntry : Text(), 45)));
    amounts(f, variant, total);
  };
  on.articleTotal = [&](const Text* articleEntry, const Amounts& total) {
    w.down(2, 1);
    w.write(ru("ИТОГО СТАТЬЯ: ") + MUPPER(right(articleEntry ? *articleEntry : Text(), 45)));
    amounts(f, variant, total);
  };
  // The closing dashes depend on the walk's result, so a skipped article leaves no stray line.
  if (walkStatementArticle(f.books, variant, article, keys, m, on)) f.writeDashes(statementWidth(variant));
}

// Unlike an article's block, this line is written even when all its amounts are zero.
void writeStatementTotal(ReportFrame& f, int variant, const Text& label, const Amounts& a) {
  auto& w = f.out();
  w.down(1, 1);
  w.write(label);
  amounts(f, variant, a);
  f.writeDashes(statementWidth(variant));
}

}  // namespace zatrax::reports

namespace zatrax::reports {

std::vector<Text> statementColumnNames(int variant) {
  std::vector<Text> names;
  for (const auto& t : columnTitles(variant)) {
    // The title's three lines as one: a hyphen at a line's end joins the word again.
    Text name;
    for (const char* part : t) {
      Text p = trimRight(ru(part));
      // Some titles fill only two lines; skipping the empty third avoids a trailing space.
      if (p.empty()) continue;
      // Every hyphen at a line's end counts as a word break, so "пери-" and "од" give "период"; a
      // title must not end a line with a hyphen meant to stay.
      if (!name.empty() && name.back() == '-') name.pop_back();
      else if (!name.empty()) name += ' ';
      name += p;
    }
    names.push_back(name);
  }
  return names;
}

Text statementDate(const Period& p) { return dateWords(p); }

}  // namespace zatrax::reports
