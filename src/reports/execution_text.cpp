/*
 * Writes the execution report as fixed-width text, in a grid whose rows are placed by column
 * number. writeExecutionHeading comes first, then writeExecutionBody, which builds the rows from
 * the figures and passes each table to writeTable. That function returns whether a row was marked
 * as over-spent, and the body uses the answer to decide on the footnote.
 */
#include "reports/execution_text.h"

#include <array>

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// The grid: the label from column 1 (49 characters, an article entry whole), bars at
// 50, 66, 82, 98, 114 and 123; four amounts of 15 and two per cents of 8; the mark of
// an over-spent row at 132.
constexpr int kLabelWidth = 50;
// Each start is the previous start plus its width plus one for the bar: 51 + 15 + 1 = 67. A change
// in one array must be carried into the other and into kMarkColumn.
constexpr std::array<int, 6> kCellStart = {51, 67, 83, 99, 115, 124};
constexpr std::array<int, 6> kCellWidth = {15, 15, 15, 15, 8, 8};
constexpr int kMarkColumn = 132;

Text centred(const Text& s, int width) {
  // An odd remainder goes to the right: 12 characters in 15 get one blank before them, and
  // gridLine pads the other two. Text wider than the cell gets no padding.
  int pad = (width - static_cast<int>(s.size())) / 2;
  return blanks(pad > 0 ? pad : 0) + s;
}

Text gridLine(const Text& label, const std::array<Text, 6>& cells) {
  Text line = padRight(label, kLabelWidth);
  for (std::size_t i = 0; i < cells.size(); ++i)
    line += ru("│") + padRight(cells[i], static_cast<std::size_t>(kCellWidth[i]));
  return trimRight(line);
}

void writeColumnHeader(LineWriter& w, const Text& labelTitle) {
  // The index picks the width alone, so it must equal the place of the text in the list.
  auto c = [](const char* s, std::size_t i) { return centred(ru(s), kCellWidth[i]); };
  w.newLine("");
  w.newLine(dashes(kExecutionWidth));
  w.newLine(gridLine(centred(labelTitle, kLabelWidth),
                     {c("Утверждено по", 0), c("Ассигнования", 1), c("Кассовые", 2), c("Фактические", 3),
                      c("Исполне-", 4), c("Исполне-", 5)}));
  w.newLine(gridLine("", {c("смете", 0), c("(ЛБО)", 1), c("расходы", 2), c("расходы", 3), c("ние, %", 4),
                          c("ние, %", 5)}));
  // The formulas refer to the column numbers printed below: 3 is appropriations, 4 cash and 5
  // actual.
  w.newLine(gridLine("", {Text(), Text(), Text(), Text(), c("(5 / 3)", 4), c("(4 / 3)", 5)}));
  w.newLine(dashes(kExecutionWidth));
  std::array<Text, 6> numbers;
  // The label is column 1, so the cells are numbered from 2 to 7.
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = centred(std::to_string(i + 2), kCellWidth[i]);
  w.newLine(gridLine(centred("1", kLabelWidth), numbers));
  w.newLine(dashes(kExecutionWidth));
}

// A zero amount and a per cent without appropriations are left blank.
void writeRow(LineWriter& w, const ExecutionRow& r) {
  w.down(1, 1);
  w.write(r.label);
  for (std::size_t k = 0; k < ExecutionKinds; ++k) {
    if (r.amounts[k].isZero()) continue;
    // Moving to an absolute column keeps later cells in place when an earlier one was skipped.
    w.col(kCellStart[k]);
    w.write(amountCell(r.amounts[k]));
  }
  std::array<std::optional<Money>, 2> percents = {r.actualPercent(), r.cashPercent()};
  for (std::size_t i = 0; i < percents.size(); ++i) {
    if (!percents[i]) continue;
    // The per cents follow the four amounts, so they use grid cells 4 and 5, at columns 115 and
    // 124.
    w.col(kCellStart[ExecutionKinds + i]);
    w.write(padLeft(percentText(percents[i]), static_cast<std::size_t>(kCellWidth[ExecutionKinds + i])));
  }
  if (r.overspent()) {
    w.col(kMarkColumn);
    w.write("*");
  }
}

// Rows, then (when given) the total between dash lines; true when a row was marked.
bool writeTable(LineWriter& w, const Text& labelTitle, const std::vector<ExecutionRow>& rows,
                const std::optional<ExecutionRow>& total) {
  writeColumnHeader(w, labelTitle);
  bool marked = false;
  for (const auto& r : rows) {
    writeRow(w, r);
    marked = marked || r.overspent();
  }
  w.down(1, 0);
  w.write(dashes(kExecutionWidth));
  if (total) {
    writeRow(w, *total);
    // The total can be over-spent by itself, and its mark needs the note as well.
    marked = marked || total->overspent();
    w.down(1, 0);
    w.write(dashes(kExecutionWidth));
  }
  return marked;
}

void writeMarkNote(LineWriter& w) {
  w.down(1, 1);
  w.write(ru("* фактические расходы превышают ассигнования (ЛБО)"));
}

}  // namespace

Text percentText(const std::optional<Money>& p) { return p ? formatMoney(*p) : Text(); }

void writeExecutionHeading(ReportFrame& f) {
  ReportFrame::HeadingOptions heading;
  heading.journals = false;
  f.out().down(1, 5);
  f.out().write(ru("ИСПОЛНЕНИЕ СМЕТЫ"));
  f.writeSelectionHeading(heading);
}

void writeExecutionBody(ReportFrame& f, const ExecutionFigures& fig) {
  auto& w = f.out();

  auto articles = articleRows(fig, f.books.articles);
  if (writeTable(w, ru("Статья"), articles, totalRow(articles, ru("ИТОГО")))) writeMarkNote(w);

  // The months of the whole year on a page of their own.
  w.newLine("<<EJECT>>");
  w.down(1, 5);
  w.write(ru("ИСПОЛНЕНИЕ СМЕТЫ ПО МЕСЯЦАМ ") + padLeft(std::to_string(f.period.GDR), 4) + ru(" г."));
  auto months = monthRows(fig);
  bool marked = writeTable(w, ru("Месяц"), months, totalRow(months, ru("ИТОГО ЗА ГОД")));
  w.down(2, 5);
  w.write(ru("НАРАСТАЮЩИМ ИТОГОМ С НАЧАЛА ГОДА"));
  // writeTable stands to the left of || so that the table is written even when the month table has
  // already set marked.
  marked = writeTable(w, ru("Месяц"), cumulativeRows(fig), std::nullopt) || marked;
  // One note serves both tables of this page; the article table has had its own.
  if (marked) writeMarkNote(w);
  f.writeDateTime();
}

}  // namespace zatrax::reports
