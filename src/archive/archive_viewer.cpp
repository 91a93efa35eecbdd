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
  spec.columns = viewerColumns(vibor);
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
