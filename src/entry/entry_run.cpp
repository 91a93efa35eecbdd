#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "entry/entry.h"
#include "ui/records_at_once.h"
#include "ui/journaled.h"
#include "ui/tables.h"
#include "ui/holders.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::entry {
namespace {

constexpr int kBlankRows = 50;

struct Mode {
  const char* table;
  const char* sorted;
  const char* alias;
  const char* title;
};

const Mode kFact{"FACT.DB", "FACT.DBK", "FACT", "Ввод фактических расходов"};
const Mode kLimit{"LIMIT.DB", "LIMIT.DBK", "LIMIT", "Ввод данных по смете, ассигнований (ЛБО), кассовых расходов"};

ui::BrowseColumn amountColumn(const char* header, const char* field, int width) {
  return {ru(header), field, {}, true, width};
}

ui::BrowseColumn codeColumn(ui::Context& ctx, const EntryLists& lists, const char* header, const char* field,
                            int width) {
  std::string name = field;
  return {ru(header), name, [&ctx, &lists, name](ui::Browse& b) { F__VVOD(ctx, lists, b.table(), name); }, false,
          width};
}

// The code columns without the КБК column, which goes in as the sixth only when the
// book has codes.
std::vector<ui::BrowseColumn> codeColumns(ui::Context& ctx, const EntryLists& lists) {
  return {codeColumn(ctx, lists, "Год", "YEAR", 4),
          codeColumn(ctx, lists, "Месяц", "MONTH", 6),
          codeColumn(ctx, lists, "Источник финансирования", "BILL", 19),
          codeColumn(ctx, lists, "Учреждение", "ORG", 10),
          codeColumn(ctx, lists, "Журнал операций", "MO", 12),
          codeColumn(ctx, lists, "Статья", "KOD", 7),
          codeColumn(ctx, lists, "Подстатья", "PODKOD", 9),
          codeColumn(ctx, lists, "Расход учреждения по подстатье", "STATN", 23)};
}

// The pack after a failed sort; the first failure is the one to report.
void packAfterFailure(const std::function<void()>& pack) {
  try {
    pack();
  } catch (const std::exception&) {
  }
}

std::vector<std::string> fieldsOf(const std::vector<ui::BrowseColumn>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns) out.push_back(c.field);
  return out;
}

// A numeric field's place in the record, looked up once: the test runs on every row of
// a large table. Whether num() reads it as 0 is told from its characters, 8 at once,
// when they are in the stored form (blanks, then digits); otherwise, or for a field
// longer than 8 or too near the record's end, the number is read.
class NumberSpot {
 public:
  NumberSpot(const Table& t, const char* name) : field_(t.fieldOrThrow(name)) {
    const FieldDef& d = t.layout()[static_cast<std::size_t>(field_)];
    at_ = 1 + static_cast<std::size_t>(d.offset);
    const auto length = static_cast<std::size_t>(d.length);
    inWord_ = length <= 8 && at_ + 8 <= t.recordLength();
    // The bytes past the field read as '0' digits: after the field's own they change
    // neither its form nor its value.
    if (inWord_ && length < 8) {
      field8_ = (std::uint64_t{1} << (8 * length)) - 1;
      pad_ = 0x3030303030303030ULL & ~field8_;
    }
  }
  bool zero(const RecordView& r) const {
    if (!inWord_) return r.num(field_) == 0;
    std::uint64_t x;
    std::memcpy(&x, r.data() + at_, 8);
    x = (x & field8_) | pad_;
    constexpr std::uint64_t k7F = 0x7F7F7F7F7F7F7F7FULL, k80 = 0x8080808080808080ULL;
    const std::uint64_t t = x ^ 0x3030303030303030ULL;  // a digit's value where it is one
    const std::uint64_t u = x ^ 0x2020202020202020ULL;  // 0 where a blank
    const std::uint64_t notDigit = (((t & k7F) + 0x7676767676767676ULL) | t) & k80;
    const std::uint64_t blank = ~(((u & k7F) + k7F) | u) & k80;
    const std::uint64_t notZero = (((t & k7F) + k7F) | t) & k80;
    const std::uint64_t digit = ~notDigit & k80;
    // Blanks only before the first digit (the first characters are the low bytes).
    const std::uint64_t fromFirstDigit = digit == 0 ? 0 : ~((digit & (0 - digit)) - 1);
    const bool odd = (notDigit & ~blank) != 0 || (blank & fromFirstDigit) != 0;
    return odd ? r.num(field_) == 0 : (digit & notZero) == 0;
  }

 private:
  int field_;
  std::size_t at_ = 0;
  bool inWord_ = false;
  std::uint64_t field8_ = ~std::uint64_t{0};
  std::uint64_t pad_ = 0;
};

// A sort that fails (a full disk, FACT.DBK in use) still must not leave the blank rows.
// When their deletions are in the journal already they go unwatched; when the sort
// failed before the journal was told, they go through it.
template <class Drop>
void sortFailed(WorkAreas& db, Table& t, Drop& dropIncomplete, bool journalTold) {
  if (journalTold) t.watch(nullptr);
  packAfterFailure([&] { dropIncomplete(t); });
  db.closeAll();
}

}  // namespace

void closeEntryTable(WorkAreas& db, const std::string& alias, const std::filesystem::path& sorted) {
  Table& t = db.area(alias);
  const NumberSpot year(t, "YEAR"), month(t, "MONTH"), org(t, "ORG");
  // The unused blank rows go with every other row that lacks year, month or institution.
  auto complete = [=](const RecordView& r) { return !year.zero(r) && !month.zero(r) && !org.zero(r); };
  auto dropIncomplete = [&](Table& table) {
    table.deleteWhere([&](const RecordView& r) { return !complete(r); });
    table.pack();
  };
  // The sort leaves those rows out, so the sorted table already is the packed one. The
  // table and FACT.DBK are written from the same sorted records in one pass, and the
  // table is replaced (still held) only once the copy beside it is written: both end up
  // the same file.
  // The rows left out that hold something are deletions: the change journal has them
  // before the table changes. Blank rows are no change and it ignores them. The sort's
  // own read of the records finds them, and the journal is told before anything is
  // written.
  RecordChangeObserver* journal = t.watcher();
  const std::size_t width = t.recordLength();
  std::vector<std::string> gone;
  auto keep = [&](const RecordView& r) {
    if (complete(r)) return true;
    if (journal) gone.emplace_back(r.data(), width);
    return false;
  };
  std::size_t holding = 0;
  bool journalRefused = false, told = false;
  auto tellJournal = [&] {
    try {
      for (const std::string& before : gone) {
        std::string after = before;
        after[0] = '*';
        journal->changing(t, before, after);
        if (holdsData(t.layout(), RecordView(t.layout(), before.data()))) ++holding;
      }
      journal->settle();
      told = true;
    } catch (const DbfError&) {
      journalRefused = true;
      throw;
    }
  };
  try {
    // Whether a row is complete only reads it: that is asked on several threads.
    t.sortInPlace(sorted, {"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"}, keep,
                  journal ? std::function<void()>(tellJournal) : nullptr, complete);
  } catch (const DbfError& e) {
    if (!journalRefused) {
      sortFailed(db, t, dropIncomplete, told);
      throw;
    }
    // What holds data stays where it is; the rows this run appended blank go all the same.
    journal->abandon();
    t.watch(nullptr);
    const Layout& layout = t.layout();
    packAfterFailure([&] {
      t.deleteWhere([&](const RecordView& r) { return !complete(r) && !holdsData(layout, r); });
      t.pack();
    });
    db.closeAll();
    throw ClosingWithoutJournal(e, holding);
  } catch (...) {
    sortFailed(db, t, dropIncomplete, told);
    throw;
  }
  db.closeAll();
}

namespace {

// The browse's columns: the codes (КБК only when the book has codes), then the amounts.
std::vector<ui::BrowseColumn> entryColumns(ui::Context& ctx, EntryLists& lists, int mode) {
  std::vector<ui::BrowseColumn> columns = codeColumns(ctx, lists);
  if (!lists.arazdel.empty()) columns.insert(columns.begin() + 5, codeColumn(ctx, lists, "КБК", "RAZDEL", 15));
  appendMissingEntries(lists);
  offerCodeLists(columns, lists);
  if (mode == 2) {
    columns.push_back(amountColumn("Утверждено по смете", "SUMMA2", 15));
    columns.push_back(amountColumn("Ассигнования (ЛБО)", "SUMMA", 14));
    columns.push_back(amountColumn("Кассовые расходы", "SUMMA1", 14));
  } else {
    columns.push_back(amountColumn("Сумма", "SUMMA", 12));
  }
  return columns;
}

// The run's table held and checked, or nothing (the user told why).
Table* openEntryTable(ui::Context& ctx, const Mode& m, const std::vector<ui::BrowseColumn>& columns) {
  if (!ui::USEEXCLUS(ctx, ctx.pathDb() / m.table)) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    return nullptr;
  }
  Table& t = ctx.db.current();
  // A damaged table gets no blank rows: they could not be told from data afterwards.
  if (auto fault = tableFault(t, fieldsOf(columns))) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({*fault, ru("Ввод данных невозможен. Таблица не изменена.")});
    return nullptr;
  }
  return &t;
}

// The blank rows to type into, the cursor on the last record (or the one asked for).
void appendBlankRows(Table& t, std::uint32_t startRecord) {
  t.goBottom();
  std::uint32_t last = t.recCount() == 0 ? 1 : t.recCount();
  if (startRecord >= 1 && startRecord <= t.recCount()) last = startRecord;
  for (int i = 0; i < kBlankRows; ++i) t.appendBlank();
  t.goTo(last);
}

ui::BrowseSpec entrySpec(ui::Context& ctx, const Mode& m, int mode, const EntryLists& lists,
                         std::vector<ui::BrowseColumn> columns) {
  ui::BrowseSpec spec;
  spec.title = ru(m.title);
  spec.search = ru("код, наименование, сумма");  // the records have sums, the books do not
  spec.columns = std::move(columns);
  spec.panel = [&ctx, &lists] {
    return VIEW_INFO(ctx, lists.akod, lists.abill, lists.aorg, lists.apodkod, lists.astat, lists.arazdel);
  };
  spec.panelLines = 7;
  spec.panelFont = "12.Courier";
  spec.frozenColumns = 5;
  if (mode != 2)
    spec.commands.push_back({ru("Внесение заключительной записи"), "AaddEndRec",
                             [&ctx](ui::Browse& b) { AADDENDREC(ctx, b); }});
  spec.deleteRow = [&ctx](ui::Browse& b) { return DELRECNOFROMFACT(ctx, b); };
  return spec;
}

void browseUntilDone(ui::Context& ctx, Table& t, const ui::BrowseSpec& spec, const CountedRows& counted) {
  try {
    // Rows about to be deleted with something typed into them: the user decides.
    do ctx.ui.MBROW(t, spec);
    while (backToUnfinishedRows(ctx, t, counted));
  } catch (const DbfError& e) {
    // Whatever broke inside the browse, the blank rows must not stay in the table.
    ui::tellRefusal(ctx, e);
  }
}

void closeRun(ui::Context& ctx, const Mode& m) {
  ctx.ui.PROCESS(ru("Закрытие БД..."));
  try {
    closeEntryTable(ctx.db, m.alias, ctx.pathDb() / m.sorted);
  } catch (const ClosingWithoutJournal& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    const ui::Lines told{Text(e.what()),
                     ru("Незаполненные строки, в которых что-то введено, не удалены: ") + std::to_string(e.kept) + ".",
                     ru("Пустые строки удалены, остальные записи сохранены.")};
    // A broken journal has the routines' way out here too; one held elsewhere is only said.
    if (ui::journalBroken(e)) ui::offerNewJournal(ctx, told);
    else ctx.ui.ERRORBOX(told);
    return;
  } catch (const DbfError& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ui::tellRefusal(ctx, e);
    return;
  } catch (const std::system_error& e) {
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ctx.ui.ERRORBOX({ru("Ошибка работы с файлами: ") + toCp866(e.what())});
    return;
  }
  ctx.ui.PROCESS_OFF();
  ctx.db.closeAll();
}

// On the server: this run's unfinished rows go, nothing is sorted.
void closeRunAtOnce(ui::Context& ctx, ui::RecordsAtOnce& atOnce) {
  ctx.ui.PROCESS(ru("Закрытие БД..."));
  try {
    Table& t = ctx.db.current();
    const int year = t.fieldOrThrow("YEAR"), month = t.fieldOrThrow("MONTH"), org = t.fieldOrThrow("ORG");
    atOnce.dropOwn([=](const RecordView& r) { return r.num(year) == 0 || r.num(month) == 0 || r.num(org) == 0; });
  } catch (const DbfError& e) {
    atOnce.stop();
    ctx.db.closeAll();
    ctx.ui.PROCESS_OFF();
    ui::tellRefusal(ctx, e);
    return;
  }
  atOnce.stop();
  ctx.db.closeAll();
  ctx.ui.PROCESS_OFF();
}

}  // namespace

void VVOD(ui::Context& ctx, int mode, std::uint32_t startRecord) {
  const Mode& m = mode == 2 ? kLimit : kFact;
  EntryLists lists = loadEntryLists(ctx);
  if (lists.akod.empty() || lists.apodkod.empty() || lists.astat.empty() || lists.abill.empty() ||
      lists.aorg.empty() || lists.amo.empty()) {
    ctx.ui.ERRORBOX({ru("Введите справочники!")});
    return;
  }
  ctx.ui.PROCESS(ru("Подождите, пожалуйста..."));
  std::vector<ui::BrowseColumn> columns = entryColumns(ctx, lists, mode);
  // On a server everyone enters at once, holding only the record being edited.
  std::optional<ui::RecordsAtOnce> atOnce;
  if (ctx.server) atOnce.emplace(ctx, ctx.pathDb() / m.table);
  Table* t = openEntryTable(ctx, m, columns);
  if (!t) return;
  // The server's rows are numbered as fetched; blank ones can only have come with the folder.
  if (!atOnce) startRecord = dropBlankRows(*t, startRecord);
  ui::journaled(ctx, *t);
  if (atOnce) atOnce->start(*t, columns, [year = t->fieldOrThrow("YEAR"), month = t->fieldOrThrow("MONTH"),
                                          org = t->fieldOrThrow("ORG")](const RecordView& r) {
      // Only a record the closing keeps goes to the server; until then it is this copy's.
      return r.num(year) != 0 && r.num(month) != 0 && r.num(org) != 0;
    });
  appendBlankRows(*t, startRecord);
  ctx.ui.PROCESS_OFF();
  ui::BrowseSpec spec = entrySpec(ctx, m, mode, lists, std::move(columns));
  CountedRows counted;
  if (atOnce) {
    atOnce->offer(spec);
    counted = [&atOnce](std::uint32_t recno) { return atOnce->own(recno); };
  }
  browseUntilDone(ctx, *t, spec, counted);
  if (atOnce) closeRunAtOnce(ctx, *atOnce);
  else closeRun(ctx, m);
}

}  // namespace zatrax::entry
