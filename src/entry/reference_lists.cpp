/*
 * Reads the reference tables into lists of ready-made text lines and ties those lists to the
 * browse columns. The code stands at a fixed width at the start of an entry, so later lookups can
 * cut it off again by position. VVOD loads the lists, tests them for emptiness, then appends the
 * missing-code entries and offers the lists. That order matters: once the extra entries are in, a
 * list from an empty reference table no longer looks empty.
 */
#include <string_view>

#include "entry/entry.h"
#include "ui/tables.h"

using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

ui::Lines readList(ui::Context& ctx, const char* file, const ui::EntryFn& entry) {
  return ui::READDBF(ctx, ctx.pathDb() / file, entry);
}

// The lambda keeps only the view, so the name must outlive it; the callers pass string literals.
ui::EntryFn field(std::string_view name) {
  return [name](const RecordView& r, const Table& t) { return ui::fieldText(r, t, name); };
}

// Code, a blank, the name; a numeric code right-aligned in `width`.
ui::EntryFn codeAndName(std::string_view code, std::string_view name, int width = 0) {
  return [=](const RecordView& r, const Table& t) {
    Text c = width > 0 ? ui::fieldNumber(r, t, code, width) : ui::fieldText(r, t, code);
    return c + " " + ui::fieldText(r, t, name);
  };
}

}  // namespace

// The leading blanks fill the code's place and the separator: 3 + 1 here, 17 + 1 for КБК. The
// expense entry carries a real 0 in its four characters, so choosing it stores 0.
Text missingArticle() { return padRight(ru("    Статья отсутствует"), 49); }
Text missingSubArticle() { return padRight(ru("    Подстатья отсутствует"), 49); }
Text missingExpense() { return padRight(ru("   0 Расход учреждения отсутствует"), 50); }
Text missingRazdel() { return Text(18, ' ') + padRight(ru("КБК отсутствует"), 45); }

ui::Lines institutionList(ui::Context& ctx) { return readList(ctx, "UCH.DB", codeAndName("NOM", "UCH", 3)); }

EntryLists loadEntryLists(ui::Context& ctx) {
  EntryLists l;
  // Field selection tests ak and ap only for emptiness: when empty, it offers the full list
  // instead of a narrowed one.
  l.ak = readList(ctx, "PODKOD.DB", field("KOD"));
  l.ap = readList(ctx, "STAT.DB", field("PODKOD"));
  l.akod = readList(ctx, "KOD.DB", codeAndName("KOD", "NAME"));
  l.apodkod = readList(ctx, "PODKOD.DB", codeAndName("PODKOD", "NAME"));
  l.astat = readList(ctx, "STAT.DB", codeAndName("STATN", "NAME", 4));
  l.abill = readList(ctx, "SCET.DB", codeAndName("NUMBER", "NAME", 2));
  l.aorg = institutionList(ctx);
  l.amo = readList(ctx, "MO.DB", field("MO"));
  l.arazdel = readList(ctx, "RAZDEL.DB", codeAndName("KOD", "NAME"));
  return l;
}

void appendMissingEntries(EntryLists& lists) {
  lists.arazdel.push_back(missingRazdel());
  lists.akod.push_back(missingArticle());
  lists.apodkod.push_back(missingSubArticle());
  lists.astat.push_back(missingExpense());
}

void offerCodeLists(std::vector<ui::BrowseColumn>& columns, const EntryLists& lists) {
  struct Offer {
    const char* field;
    const ui::Lines* list;
    int codeWidth;  // the entries' leading characters that are the code; 0: the whole entry
  };
  const Offer offers[] = {{"BILL", &lists.abill, 2},      {"ORG", &lists.aorg, 3},  {"MO", &lists.amo, 0},
                          {"RAZDEL", &lists.arazdel, 17}, {"KOD", &lists.akod, 3},  {"PODKOD", &lists.apodkod, 3},
                          {"STATN", &lists.astat, 4}};
  for (auto& c : columns)
    for (const auto& o : offers)
      if (c.field == o.field) {
        c.choices = *o.list;
        c.codeWidth = o.codeWidth;
      }
}

}  // namespace zatrax::entry
