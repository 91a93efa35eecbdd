#pragma once
// Data entry: the entry run over FACT.DB (mode 1) or LIMIT.DB (mode 2), its selection
// actions, information panel, closing entry and deletion.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf_table.h"
#include "platform/work_areas.h"
#include "ui/context.h"

namespace zatrax::entry {

/// The reference lists of one entry run. Every entry begins with the code exactly as
/// FACT.DB and LIMIT.DB store it (numbers right-aligned), then a blank and the name.
struct EntryLists {
  ui::Lines ak;       ///< KOD of every PODKOD.DB record (the article of the sub-article)
  ui::Lines ap;       ///< PODKOD of every STAT.DB record (the sub-article of the item)
  ui::Lines akod;     ///< articles, KOD.DB
  ui::Lines apodkod;  ///< sub-articles, PODKOD.DB
  ui::Lines astat;    ///< institution expense items, STAT.DB
  ui::Lines abill;    ///< sources of financing, SCET.DB
  ui::Lines aorg;     ///< institutions, UCH.DB
  ui::Lines amo;      ///< journals of operations, MO.DB
  ui::Lines arazdel;  ///< КБК codes, RAZDEL.DB
};

/// Reads the nine lists from PATHDB in the order AK, AP, AKOD, APODKOD, ASTAT, ABILL,
/// AORG, AMO, ARAZDEL, without the missing-code entries.
EntryLists loadEntryLists(ui::Context& ctx);

/// The institution list alone ("NOM UCH", number right-aligned in 3), as the panel
/// expects it.
ui::Lines institutionList(ui::Context& ctx);

/// The entries that stand for "no code", appended to the ends of the lists.
ui::Text missingArticle();     ///< "    Статья отсутствует", 49 characters
ui::Text missingSubArticle();  ///< "    Подстатья отсутствует", 49 characters
ui::Text missingExpense();     ///< "   0 Расход учреждения отсутствует", 50 characters
ui::Text missingRazdel();      ///< 18 blanks and "КБК отсутствует", 63 characters

/// Appends the missing-code entries to ARAZDEL, AKOD, APODKOD and ASTAT.
void appendMissingEntries(EntryLists& lists);

/// Gives the code columns among `columns` the lists their filter lines offer: sources,
/// institutions, journals, КБК, articles, sub-articles and expenses.
void offerCodeLists(std::vector<ui::BrowseColumn>& columns, const EntryLists& lists);

/// One entry run: 1 = actual expenditures (FACT.DB), 2 = plan amounts (LIMIT.DB).
/// The browse opens on the last existing row, or on record `startRecord` when that is
/// one of the table's records (the data check sends the user to a record this way).
void VVOD(ui::Context& ctx, int mode, std::uint32_t startRecord = 0);

/// What is wrong with the structure of the entry run's table (FACT.DB or LIMIT.DB, by
/// its name): a missing YEAR, MONTH, ORG or one of `fields` (the browse's columns), or
/// one of them numeric where the table's layout has text or the other way round.
/// Nothing when the table can take the entry run.
std::optional<ui::Text> tableFault(const platform::Table& table, const std::vector<std::string>& fields);

/// The closing of an entry run on the table open (exclusively) under `alias`: leaves out
/// every record with YEAR, MONTH or ORG 0, sorts the rest on YEAR, MONTH, BILL, ORG, MO,
/// KOD, PODKOD, STATN into `sorted` (kept afterwards), makes the table the same sorted
/// file and closes all tables. When the sort fails, the table is packed all the same
/// (the incomplete rows never stay), left unsorted, and the failure is passed on.
/// When the change journal cannot take the deletions of the rows that hold something,
/// only the blank rows go (they are no change), nothing is sorted, and
/// ClosingWithoutJournal is thrown.
void closeEntryTable(platform::WorkAreas& db, const std::string& alias, const std::filesystem::path& sorted);

/// The closing could not record its deletions: `kept` rows lacking year, month or
/// institution but holding data stayed in the table.
class ClosingWithoutJournal : public platform::DbfError {
 public:
  ClosingWithoutJournal(const platform::DbfError& cause, std::size_t kept)
      : platform::DbfError(cause.kind(), platform::Text(cause.what()), cause.table()), kept(kept) {}
  std::size_t kept;
};

using platform::holdsData;

/// Removes the rows that hold nothing (holdsData false), whoever left them: a copy
/// stopped in its entry run leaves its blank rows behind, and the next run would open
/// on them; deleted records go too. Exclusive only; no journal entries, as blank rows are
/// no change. Returns
/// where record `keep` now is (0 stays 0).
std::uint32_t dropBlankRows(platform::Table& t, std::uint32_t keep);

/// Rows that the closing of an entry run would delete (YEAR, MONTH or ORG 0) although
/// something was entered into them: an amount or a code.
struct UnfinishedRows {
  std::size_t count = 0;
  std::uint32_t first = 0;  ///< record number of the first such row (0: none)
};
/// Only the records `counted` says are the user's count, when it is given (on the server
/// the closing removes this run's rows alone).
using CountedRows = std::function<bool(std::uint32_t recno)>;
UnfinishedRows unfinishedRows(platform::Table& table, const CountedRows& counted = {});

/// Asks, when unfinished rows exist, whether to go back to the entry (then true, with
/// the table on the first of them) or to delete them and close (false). No such rows:
/// false without a question.
bool backToUnfinishedRows(ui::Context& ctx, platform::Table& table, const CountedRows& counted = {});

/// The selection action of a code column ("YEAR", "MONTH", "BILL", "ORG", "MO",
/// "RAZDEL", "KOD", "PODKOD", "STATN") on the current record of `table`: offers the
/// picker or list and writes the choice into that one field. The list positions are
/// remembered in ctx.positions.
void F__VVOD(ui::Context& ctx, const EntryLists& lists, platform::Table& table, const std::string& field);

/// The information panel of the current record of the current table (CR LF after
/// each line; empty for a blank row). Sources and institutions are found by their
/// numbers at the start of the entries; an institution list of bare names (no numbers)
/// is taken by position instead.
ui::Text VIEW_INFO(ui::Context& ctx, const ui::Lines& akod, const ui::Lines& abill, const ui::Lines& aorg,
                   const ui::Lines& apodkod, const ui::Lines& astat, const ui::Lines& arazdel);

/// "Внесение заключительной записи": gives the current record the journal "ЗАК/ЗП"
/// when its journal is blank and year, month, source and institution are all set.
void AADDENDREC(ui::Context& ctx, ui::Browse& browse);

/// Deletes the current record of the entry run's table (FACT.DB, or LIMIT.DB in the
/// plan's entry run: the name is the routine's own) after confirmation and packs the
/// table at once; the cursor goes to the record before it. False when no record is left
/// to show.
bool DELRECNOFROMFACT(ui::Context& ctx, ui::Browse& browse);

}  // namespace zatrax::entry
