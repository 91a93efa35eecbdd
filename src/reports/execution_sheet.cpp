#include "reports/execution_sheet.h"

#include "reports/execution_chart.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// The four amounts and the two per cents; an over-spent row ends in "*" as in the text.
// A flat table: no outline, the per cents of a total are no sum of its rows.
void sheetRow(sheet::Sheet& s, sheet::RowKind kind, const ExecutionRow& r) {
  sheet::Row& row = s.add(kind).text(r.label);
  for (Money m : r.amounts) row.amountOrBlank(m);
  for (const auto& p : {r.actualPercent(), r.cashPercent()}) {
    if (p) row.amount(*p);
    else row.skip();
  }
  if (r.overspent()) row.text("*");
}

void columnTitles(sheet::Row& row, const Text& labelTitle) {
  row.text(labelTitle);
  for (const auto& c : executionColumns()) row.text(c.header);
}

void sheetTable(sheet::Sheet& s, const std::vector<ExecutionRow>& rows, const std::optional<ExecutionRow>& total) {
  for (const auto& r : rows) sheetRow(s, sheet::RowKind::Body, r);
  if (total) sheetRow(s, sheet::RowKind::Total, *total);
}

}  // namespace

void sheetExecution(ReportFrame& f, const ExecutionFigures& fig) {
  ReportFrame::HeadingOptions heading;
  heading.journals = false;
  f.startSheet(ru("ИСПОЛНЕНИЕ СМЕТЫ"), sheet::Orientation::Landscape, heading);
  sheet::Sheet& s = f.sheet;
  s.widths = {50, 16, 16, 16, 16, 14, 14, 3};
  columnTitles(s.add(sheet::RowKind::Header), ru("Статья"));
  auto articles = articleRows(fig, f.books.articles);
  sheetTable(s, articles, totalRow(articles, ru("ИТОГО")));

  s.add(sheet::RowKind::Blank);
  s.add(sheet::RowKind::Heading).text(ru("ИСПОЛНЕНИЕ СМЕТЫ ПО МЕСЯЦАМ ") + std::to_string(f.period.GDR) + ru(" г."));
  columnTitles(s.add(sheet::RowKind::Heading), ru("Месяц"));
  auto months = monthRows(fig);
  sheetTable(s, months, totalRow(months, ru("ИТОГО ЗА ГОД")));

  s.add(sheet::RowKind::Blank);
  s.add(sheet::RowKind::Heading).text(ru("НАРАСТАЮЩИМ ИТОГОМ С НАЧАЛА ГОДА"));
  columnTitles(s.add(sheet::RowKind::Heading), ru("Месяц"));
  sheetTable(s, cumulativeRows(fig), std::nullopt);
}

}  // namespace zatrax::reports
