/*
 * Turns six reference tables into lines of text for the viewer. READDBF is given a small function
 * for each table that builds the line from a record, so the shape of a list is decided by the
 * function passed with it.
 */
#include "archive/viewer_lists.h"

#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::archive {
namespace {

// The lambda keeps the pointer, not the text, so `code` must outlive it; the string literals
// passed below do.
ui::EntryFn codeAndName(const char* code) {
  return [code](const RecordView& r, const Table& t) {
    return ui::fieldText(r, t, code) + " " + ui::fieldText(r, t, "NAME");
  };
}

ui::EntryFn numberAndName(const char* number, int width) {
  return [number, width](const RecordView& r, const Table& t) {
    return ui::fieldNumber(r, t, number, width) + " " + ui::fieldText(r, t, "NAME");
  };
}

}  // namespace

ViewerLists loadViewerLists(ui::Context& ctx) {
  const auto db = ctx.pathDb();
  ViewerLists l;
  l.akod = ui::READDBF(ctx, db / "KOD.DB", codeAndName("KOD"));
  l.abill = ui::READDBF(ctx, db / "SCET.DB", numberAndName("NUMBER", 2));
  // The order of these lines carries meaning: the viewer numbers them from 1, so sorting them or
  // dropping one would shift the institutions after it.
  l.aorg = ui::READDBF(ctx, db / "UCH.DB",
                       [](const RecordView& r, const Table& t) { return ui::fieldText(r, t, "UCH"); });
  l.apodkod = ui::READDBF(ctx, db / "PODKOD.DB", codeAndName("PODKOD"));
  l.astat = ui::READDBF(ctx, db / "STAT.DB", numberAndName("STATN", 4));
  l.arazdel = ui::READDBF(ctx, db / "RAZDEL.DB", codeAndName("KOD"));
  return l;
}

}  // namespace zatrax::archive
