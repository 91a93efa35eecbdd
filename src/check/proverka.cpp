/*
 * Runs the data check, shows its report, then loops over a list of the bad records, opening the
 * entry run on the chosen one. After each entry run the whole check is repeated and the list
 * rebuilt from the new result, until nothing is found, a check fails or the user leaves the list.
 */
#include <algorithm>

#include "check/check.h"
#include "check/check_report.h"
#include "check/data_check.h"
#include "entry/entry.h"
#include "reports/report_frame.h"
#include "ui/help_places.h"

using namespace zatrax::platform;

namespace zatrax::check {
namespace {

Text title() { return ru("Проверка данных"); }

// False when nothing was found (the user was told so).
bool anyFound(ui::Context& ctx, const CheckResult& result) {
  // Repeated book numbers alone are enough to show the report.
  if (!result.found.empty() || !result.bookDuplicates.empty()) return true;
  ctx.ui.WIND_(ru("Ошибок в данных не найдено"));
  return false;
}

void showReport(ui::Context& ctx, const CheckResult& result) {
  reports::ReportFrame f(ctx, title());
  f.nameWorkFiles(false);
  f.setPrintSettings("L", 8);
  // Read once, so the text and the spreadsheet carry the same time.
  const ui::DateTime now = ctx.clock.now();
  writeCheckReport(f.out(), result, now);
  f.sheet = checkSheet(result, now);
  f.show(reports::Viewer::Txtview);
}

// Line i belongs to found[i]; the menu choice is turned back into a record by this order.
ui::Lines recordLines(const CheckResult& result) {
  ui::Lines lines;
  lines.reserve(result.found.size());
  for (const auto& r : result.found) lines.push_back(recordLine(r));
  return lines;
}

}  // namespace

void PROVERKA(ui::Context& ctx) {
  auto result = runDataCheck(ctx);
  if (!result || !anyFound(ctx, *result)) return;
  showReport(ctx, *result);
  const Text listTitle = ru("Записи с ошибками (Enter - исправление записи)");
  int position = 0;
  for (;;) {
    if (result->found.empty()) return;  // only the books' numbers: nothing to correct here
    int chosen = ctx.ui.SMENU(recordLines(*result), listTitle, position, recordHeader());
    if (chosen < 1 || chosen > static_cast<int>(result->found.size())) return;
    // This reference dies when result is reassigned below, so it is used only before that.
    const FoundRecord& r = result->found[static_cast<std::size_t>(chosen - 1)];
    {
      ui::RoutineHelp help(ctx, "VVOD", entryMode(r.table));
      entry::VVOD(ctx, entryMode(r.table), r.recno);
    }
    // The entry run sorts its table when it closes, so record numbers have moved.
    result = runDataCheck(ctx);
    if (!result || !anyFound(ctx, *result)) return;
    // With the fifth of five corrected and four left, the list reopens at 4.
    position = std::min(chosen, static_cast<int>(result->found.size()));
  }
}

}  // namespace zatrax::check
