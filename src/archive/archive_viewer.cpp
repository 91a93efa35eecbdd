#include "archive/archive.h"
#include "archive/table_names.h"
#include "archive/viewer_columns.h"
#include "archive/viewer_lists.h"
#include "entry/entry.h"
#include "ui/tables.h"

namespace zatrax::archive {

void VIEW_ARCHIV(ui::Context& ctx) {
  // Read before the table is chosen: the panel names codes as the books stand now.
  const ViewerLists lists = loadViewerLists(ctx);
  // The filter form offers the code lists of the entry run; institutions by their
  // place in the list, as the panel names them here.
  entry::EntryLists choices;
  choices.akod = lists.akod;
  choices.abill = lists.abill;
  for (std::size_t i = 0; i < lists.aorg.size(); ++i)
    choices.aorg.push_back(platform::padLeft(std::to_string(i + 1), 3) + " " + lists.aorg[i]);
  choices.apodkod = lists.apodkod;
  choices.astat = lists.astat;
  choices.arazdel = lists.arazdel;
  choices.amo = ui::READDBF(ctx, ctx.pathDb() / "MO.DB",
                            [](const platform::RecordView& r, const platform::Table& t) { return ui::fieldText(r, t, "MO"); });
  entry::appendMissingEntries(choices);
  const int vibor = ctx.ui.SMENU(tableChoiceItems(), ui::Text(), 0);
  if (vibor == 0) return;
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / archiveTable(vibor))) {
    ctx.db.closeAll();
    return;
  }
  platform::Table& table = ctx.db.current();
  table.goTop();

  ui::BrowseSpec spec;
  spec.title = viewerTitle(vibor);
  spec.search = platform::ru("код, наименование, сумма");  // the records have sums, the books do not
  spec.columns = viewerColumns(vibor);
  entry::offerCodeLists(spec.columns, choices);
  spec.panel = [&ctx, &lists] {
    return entry::VIEW_INFO(ctx, lists.akod, lists.abill, lists.aorg, lists.apodkod, lists.astat, lists.arazdel);
  };
  spec.panelLines = 7;
  spec.panelFont = "12.Courier";
  spec.frozenColumns = 2;
  // The archive is only looked at here: no editing, adding or deleting.
  spec.readOnly = true;
  spec.allowAppend = false;
  ctx.ui.MBROW(table, spec);
  ctx.db.closeAll();
}

}  // namespace zatrax::archive
