// PRINT_ISPOLN: budget execution, the plan of LIMIT.DB against the actual expenditures
// of FACT.DB by month and by article, as a chart window and as a text report, both
// offering the spreadsheet.
#include <memory>
#include <stdexcept>
#include <string_view>

#include "reports/execution_chart.h"
#include "reports/execution_sheet.h"
#include "reports/execution_text.h"
#include "reports/reports.h"
#include "sheet/xlsx_writer.h"

using namespace zatrax::platform;

namespace zatrax::reports {
namespace {

// The heading's lines without the title and blank lines, for the chart window.
Lines headingLines(const Text& text) {
  Lines lines;
  std::size_t start = 0;
  bool title = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == Text::npos) end = text.size();
    Text line = trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (title) title = false;
    else lines.push_back(line);
  }
  return lines;
}

}  // namespace

void PRINT_ISPOLN(ui::Context& ctx) {
  ReportFrame f(ctx, ru("Исполнение сметы"));
  f.loadBooks({Book::Articles, Book::Kbk, Book::Sources, Book::Institutions});
  f.nameWorkFiles(false);
  if (!f.checkBooks({Book::Articles, Book::Sources, Book::Institutions}, ru("Не все справочники заполнены!"))) return;
  // January is the first month offered: the table is then the year to date.
  PeriodDialog dialog = standardPeriodDialog();
  dialog.firstMonth = 1;
  if (!f.askPeriod(dialog)) return;
  SelectionMenus menus;
  menus.journals = MenuRule::Never;
  if (!f.chooseSelection(menus)) return;
  f.showWait();

  // One pass over each table; the closing entry is no expenditure of the year.
  const Period& p = f.period;
  const Selection& sel = f.sel;
  struct Part {
    const Selection* sel;
    int year;
    bool plan;
    ExecutionFigures fig;
    void take(const FactRecord& r) {
      if (!sel->common(r, year)) return;
      if (plan) fig.addPlan(r);
      else if (!r.closingEntry()) fig.addActual(r);
    }
  };
  ExecutionFigures fig(p);
  std::vector<Part> parts;
  for (bool plan : {false, true}) {
    if (!f.readInParts(plan ? "LIMIT.DB" : "FACT.DB", parts, [&] { return Part{&sel, p.GDR, plan, ExecutionFigures(p)}; }))
      return;
    for (const Part& part : parts) fig.add(part.fig);
  }
  if (fig.empty()) return f.failNoData();
  for (const auto& e : fig.articles().entries())
    if (!entryByCode(f.books.articles, e.key.kodText()))
      return f.fail(articleMissing(e.key.kodText()), ReportFrame::WaitOff::AfterMessage);

  f.setPrintSettings("L", 8);
  writeExecutionHeading(f);
  Lines heading = headingLines(f.out().text());
  writeExecutionBody(f, fig);
  sheetExecution(f, fig);
  ui::Chart chart = executionChart(fig, f.books.articles, f.title, heading);
  Text name = f.sheet.fileName();
  chart.fileName = name.substr(0, name.size() - std::string_view(".xlsx").size());
  chart.writeSpreadsheet = [table = std::make_shared<const sheet::Sheet>(f.sheet)](const std::filesystem::path& file) {
    if (auto failure = sheet::saveXlsx(*table, file)) throw std::runtime_error(*failure);
  };
  chart.next = ru("текстовый отчет");
  f.hideWait();
  ctx.ui.CHARTVIEW(chart);
  f.show(Viewer::Txtview);
}

}  // namespace zatrax::reports
