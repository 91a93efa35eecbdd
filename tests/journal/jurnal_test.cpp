// The window "Журнал изменений": the entries newest first, the filter, an entry in full,
// a change returned (and its refusals), the entries shown saved for Excel.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "entry/entry_fixture.h"
#include "journal/journal_table.h"
#include "journalview/journal_rows.h"
#include "platform/dbf_table.h"
#include "platform/peer_process.h"
#include "support/sheet_check.h"

namespace fs = std::filesystem;

namespace zatrax::test {
namespace {

json set(const std::string& field, const std::string& value) {
  return {{"browse", "set"}, {"field", field}, {"value", value}};
}
json go(int row) { return {{"browse", "goto"}, {"row", row}}; }
const json closeBrowse = {{"browse", "close"}};
json listGo(int row) { return {{"list", "goto"}, {"row", row}}; }
json command(const std::string& name) { return {{"list", "command"}, {"name", name}}; }
const json listRows = {{"list", "rows"}};
const json listClose = {{"list", "close"}};
const json agree = {{"ALERTBOX", 2}};  // "Вернуть" in the return's question

// Each test first makes journal entries by real edits through VVOD, then scripts the window JURNAL
// and compares the table, the journal and the recorded dialogs. makeSixEntries() leaves the sums
// 10.00, 25.50 and 7.00, and most expected values below start from these.
class JurnalTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    fill("FACT.DB", {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "10.00"), row(2024, 1, 1, 2, "МО-1", "210", "211", 2, "20.00"),
                     row(2024, 2, 2, 1, "МО-2", "220", "221", 10, "30.00")});
  }
  /// Six entries, oldest first: "=" (record 2: 20.00 -> 25.50), "-" (30.00), then a new
  /// row: "+" (its year), "=" (month), "=" (institution), "=" (7.00). The list shows three
  /// rows, newest first: the new row typed ("Добавлена"), the deletion, the change.
  void makeSixEntries() {
    // The answer 2 to ALERTBOX agrees to the deletion. It leaves two records, so row 3 of the next
    // run is the new, empty one.
    answer({go(2), set("SUMMA", "25.50"), go(3), {{"browse", "delete"}}, {{"ALERTBOX", 2}}, closeBrowse});
    run("VVOD", 1);
    answer({go(3), edit("YEAR"), {{"GOD", 2024}}, edit("MONTH"), {{"MES", 3}}, edit("ORG"), {{"SMENU", 1}}, set("SUMMA", "7"),
            closeBrowse});
    run("VVOD", 1);
    // The dialogs of the two entry runs are forgotten, so that calls() in the tests sees only what
    // the journal window did.
    lib.clearTranscript();
  }
  // Sorted as text, because a returned record need not come back at its old place. "7.00"
  // therefore comes after "30.00" in the expected lists.
  std::vector<std::string> sums() {
    std::vector<std::string> out;
    for (const auto& r : read("FACT.DB")) out.push_back(r.at("SUMMA"));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<journal::Entry> entries() { return journal::readAll(db(journal::kJournalFile)); }
  /// The last "rows" step recorded.
  json lastRows() const {
    json found;
    for (const auto& c : calls("list"))
      if (c["action"] == "rows") found = c;
    return found;
  }
};

TEST_F(JurnalTest, ShowsTheEntriesNewestFirstAndFiltersThem) {
  makeSixEntries();
  ASSERT_EQ(entries().size(), 6u);
  answer({listRows, command("Ctrl+F"), {{"XGET", {"15.03.2024", "", "", "Факт", "Удал", ""}}}, listRows, listClose});
  run("JURNAL");
  const auto shown = calls("LONGLIST").at(0);
  EXPECT_EQ(shown["title"], "Журнал изменений");
  EXPECT_EQ(shown["count"], 3);
  const std::string newest = shown["rows"][0], oldest = shown["rows"][2];
  EXPECT_EQ(newest.rfind("15.03.2024 10:30:00 ", 0), 0u) << newest;
  EXPECT_NE(oldest.find("Изменена      Фактические расходы  2024/01   1   2 МО-1"), std::string::npos) << oldest;
  EXPECT_NE(oldest.find("Сумма: 20,00 -> 25,50"), std::string::npos) << oldest;
  EXPECT_NE(std::string(shown["rows"][1]).find("Удалена"), std::string::npos);

  const auto filtered = lastRows();
  EXPECT_EQ(filtered["count"], 1);
  EXPECT_EQ(std::string(filtered["status"]).rfind("Показано: 1 из 3", 0), 0u) << filtered["status"];
  EXPECT_NE(std::string(filtered["rows"][0]).find("30,00"), std::string::npos);
}

// A text is looked for in every row's key whatever the case of its letters; digits and
// signs are looked for as typed.
TEST_F(JurnalTest, AFilterByATextShowsTheRowsWhoseKeyHoldsItInAnyCase) {
  makeSixEntries();
  journalview::JournalRows rows(ctx->pathDb());
  ASSERT_EQ(rows.total(), 3u);
  using namespace platform;
  std::vector<Text> keys;
  for (std::size_t i = 0; i < rows.count(); ++i) keys.push_back(MUPPER(rows.key(rows.at(i))));
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"25,50", 1}, {" 30,00 ", 1}, {"мо-", 2}, {"Мо-1", 1}, {"сумма", 1}, {"->", 1}, {"2024/0", 3}, {"ЯЯЯ", 0}};
  for (const auto& [typed, shown] : cases) {
    SCOPED_TRACE(typed);
    journalview::JournalFilter f;
    f.text = toCp866(typed);
    rows.setFilter(f);
    std::size_t holding = 0;
    for (const auto& k : keys) holding += k.find(MUPPER(trim(f.text))) != Text::npos;
    EXPECT_EQ(rows.count(), holding);
    EXPECT_EQ(rows.count(), shown);
  }
}

TEST_F(JurnalTest, AFilterWithAnImpossibleDateIsRefusedInTheForm) {
  makeSixEntries();
  answer({command("filter"), {{"XGET", {"32.01.2024", "", "", "", "", ""}}}, {{"XGET", {"", "", "", "", "", "25,50"}}},
          listRows, listClose});
  run("JURNAL");
  EXPECT_EQ(calls("XGET").size(), 2u) << "the impossible date kept the form open";
  EXPECT_EQ(lastRows()["count"], 1);
}

TEST_F(JurnalTest, AnEntryOpensInFullWithTheChangedFieldsMarked) {
  makeSixEntries();
  answer({listGo(3), {{"list", "open"}}, listClose});
  run("JURNAL");
  const auto shown = calls("MADEINFORM").at(0)["lines"];
  std::string all;
  for (const auto& l : shown) all += std::string(l) + "\n";
  EXPECT_NE(all.find(", Ввод фактических расходов\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Изменена: Фактические расходы\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n* Сумма: 20,00 -> 25,50\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n  Год: 2024\n"), std::string::npos) << all;
  EXPECT_NE(all.find("\n  Учреждение: 2 Детский сад №5\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("Не выполнено"), std::string::npos) << all;
}

struct ReturnCase {
  const char* what;
  int row;  // in the list, newest first
  std::vector<std::string> sums;
};

class ReturnTest : public JurnalTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, PutsTheRecordBackAndRecordsTheReturn) {
  makeSixEntries();
  const auto before = entries();
  answer({listGo(GetParam().row), command("Ctrl+Z"), agree, listClose});
  run("JURNAL");
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").at(0).dump();
  EXPECT_EQ(sums(), GetParam().sums);
  const auto after = entries();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back().action, 'V');
  EXPECT_EQ(after.back().routine, "JURNAL");
  EXPECT_NE(platform::fromCp866(after.back().note).find("Возвращена запись журнала"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Actions, ReturnTest,
                         ::testing::Values(ReturnCase{"changed", 3, {"10.00", "20.00", "7.00"}},
                                           ReturnCase{"deleted", 2, {"10.00", "25.50", "30.00", "7.00"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// Ctrl+Z shows the record as it is and as it will be; "Не возвращать", the first button
// and so the default, and Esc change nothing.
TEST_F(JurnalTest, AReturnAsksFirstShowingTheRecordNowAndAfter) {
  makeSixEntries();
  const std::string fact = readFile(db("FACT.DB"));
  answer({listGo(3), command("Ctrl+Z"), {{"ALERTBOX", 1}}, command("Ctrl+Z"), {{"ALERTBOX", 0}}, listClose});
  run("JURNAL");
  EXPECT_EQ(readFile(db("FACT.DB")), fact);
  EXPECT_EQ(entries().size(), 6u) << "nothing was recorded";
  EXPECT_TRUE(calls("MADEINFORM").empty()) << calls("MADEINFORM").at(0).dump();
  const auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]["title"], "Вернуть запись");
  EXPECT_EQ(asked[0]["buttons"], json::array({"Не возвращать", "Вернуть"}));
  const auto lines = asked[0]["lines"];
  std::string now, then;
  bool sumLine = false;
  for (const auto& l : lines) {
    const std::string t = l;
    if (t.rfind("Сейчас: ", 0) == 0) now = t;
    if (t.rfind("Станет: ", 0) == 0) then = t;
    sumLine = sumLine || t == "  Сумма: 25.50 -> 20.00";
  }
  EXPECT_NE(now.find("2024/01 1 2 МО-1"), std::string::npos) << lines.dump();
  EXPECT_NE(now.find("25.50"), std::string::npos) << lines.dump();
  EXPECT_NE(then.find("20.00"), std::string::npos) << lines.dump();
  EXPECT_EQ(then.find("25.50"), std::string::npos) << lines.dump();
  EXPECT_TRUE(sumLine) << lines.dump();
}

// The message after a return says what the record is now: the amount it has again, or
// that an added record is gone.
TEST_F(JurnalTest, TheMessageAfterAReturnShowsTheRecordAsItNowIs) {
  makeSixEntries();
  answer({listGo(3), command("return"), agree, listClose});
  run("JURNAL");
  auto said = calls("MADEINFORM").at(0)["lines"];
  ASSERT_EQ(said.size(), 2u) << said.dump();
  EXPECT_EQ(said[0], "Запись возвращена: Фактические расходы.");
  EXPECT_NE(std::string(said[1]).find("20.00"), std::string::npos) << said.dump();
  EXPECT_EQ(std::string(said[1]).find("25.50"), std::string::npos) << said.dump();

  // A book record typed in ("+" with its number, "=" with its name), one row, returned:
  // it is gone.
  lib.clearTranscript();
  answer({{{"browse", "append"}}, set("NOM", "77"), set("UCH", "Новое"), closeBrowse});
  run("S__UCH");
  lib.clearTranscript();
  answer({listGo(1), command("return"), agree, listClose});
  run("JURNAL");
  EXPECT_EQ(calls("MADEINFORM").at(0)["lines"].at(1), "Запись удалена: 77 Новое");
}

// The new row typed in one sitting is one row: returned, the row is gone, in one return.
TEST_F(JurnalTest, ReturningAnAddedRecordDeletesIt) {
  makeSixEntries();
  answer({listGo(1), command("return"), agree, listClose});
  run("JURNAL");
  EXPECT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").at(0).dump();
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50"}));
  EXPECT_EQ(entries().size(), 7u);
}

// The return's entry comes in on top; the cursor stays on the entry returned, so Ctrl+Z
// pressed again is refused instead of returning the deletion that moved up under it.
TEST_F(JurnalTest, CtrlZPressedTwiceReturnsOnlyTheEntryChosen) {
  makeSixEntries();
  const auto before = entries();
  answer({listGo(3), command("Ctrl+Z"), agree, command("Ctrl+Z"), listClose});
  run("JURNAL");
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "20.00", "7.00"})) << "the deleted record stays deleted";
  EXPECT_EQ(entries().size(), before.size() + 1);
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"][0], "Это изменение уже возвращено: запись журнала 7 от 15.03.2024 10:30:00.")
      << errors[0].dump();
}

// Under a filter the rows are the entries let through, newest first.
TEST_F(JurnalTest, EachShownEntryIsFoundAtItsRow) {
  makeSixEntries();
  journalview::JournalRows rows(ctx->pathDb());
  for (const bool filtered : {false, true}) {
    if (filtered) {
      journalview::JournalFilter f;
      f.action = platform::toCp866("Измен");
      rows.setFilter(f);
    }
    ASSERT_EQ(rows.count(), filtered ? 1u : 3u);
    for (std::size_t i = 0; i < rows.count(); ++i) EXPECT_EQ(rows.rowOf(rows.at(i).recNo), i);
    EXPECT_FALSE(rows.rowOf(7).has_value());
    EXPECT_FALSE(rows.rowOf(0).has_value());
  }
  EXPECT_FALSE(rows.rowOf(2).has_value()) << "the deletion is not let through";
  rows.setFilter({});
  EXPECT_EQ(rows.rowOf(4), 0u) << "a step of the new row is found at the row";
}

TEST_F(JurnalTest, AReturnedReturnPutsTheChangeBackAgain) {
  makeSixEntries();
  answer({listGo(3), command("return"), agree, listGo(1), command("return"), agree, listClose});
  run("JURNAL");
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50", "7.00"}));
}

TEST_F(JurnalTest, AReturnIsRefusedWhenTheRecordChangedSinceOrTheMonthIsArchivedOrTheTableHeld) {
  makeSixEntries();
  // The new row, changed again in a later run: the table no longer holds it as typed.
  answer({go(3), set("SUMMA", "8"), closeBrowse});
  run("VVOD", 1);
  lib.clearTranscript();
  const std::string fact = readFile(db("FACT.DB"));
  answer({listGo(2), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][1], "в каком её оставило это изменение: её изменили или удалили позже.");

  lib.clearTranscript();
  fill("AFACT.DB", {row(2024, 1, 1, 5, "МО-1", "210", "211", 1, "1.00")});
  answer({listGo(4), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Месяц 01.2024 перенесён в архив.");
  fs::remove(db("AFACT.DB"));

  lib.clearTranscript();
  PeerProcess holder({"hold", db("FACT.DB").string(), "shared"});
  ASSERT_EQ(holder.readLine(), "ready");
  answer({listGo(4), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Таблица FACT.DB занята другим пользователем!");
  EXPECT_EQ(readFile(db("FACT.DB")), fact) << "nothing was changed";
  EXPECT_EQ(entries().size(), 7u) << "nothing was recorded";
}

TEST_F(JurnalTest, TheEntriesShownAreSavedForExcel) {
  makeSixEntries();
  const fs::path target = dir / "journal.xlsx";
  answer({command("excel"), {{"GETFILENAME", target.string()}}, listClose});
  run("JURNAL");
  EXPECT_TRUE(fs::exists(target));
  EXPECT_GT(fs::file_size(target), 1000u);
  EXPECT_EQ(calls("MADEINFORM").at(0)["lines"][0], "Записей журнала сохранено: 3");
}

// A record typed in one sitting is one row, "Добавлена" with the values the row was left
// with; Enter shows it with its steps, which stay in the journal.
TEST_F(JurnalTest, ARecordTypedInOneSittingIsOneRowWithItsStepsUnderEnter) {
  makeSixEntries();
  ASSERT_EQ(entries().size(), 6u) << "the steps stay in the journal";
  answer({listRows, listGo(1), {{"list", "open"}}, listClose});
  run("JURNAL");
  const std::string typed = lastRows()["rows"][0];
  EXPECT_NE(typed.find("Добавлена     Фактические расходы  2024/03       1"), std::string::npos) << typed;
  EXPECT_NE(typed.find("7,00"), std::string::npos) << typed;
  EXPECT_EQ(typed.find("Изменена"), std::string::npos) << typed;
  const auto shown = calls("MADEINFORM").at(0)["lines"];
  std::string all;
  for (const auto& l : shown) all += std::string(l) + "\n";
  EXPECT_NE(all.find("Добавлена: Фактические расходы\n"), std::string::npos) << all;
  EXPECT_NE(all.find("  Учреждение: 1 Школа №1\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Ввод записи по шагам (записи журнала 3-6):\n"), std::string::npos) << all;
  EXPECT_NE(all.find(" Изменена: Месяц: - -> 3\n"), std::string::npos) << all;
  EXPECT_NE(all.find(" Изменена: Сумма: - -> 7,00\n"), std::string::npos) << all;

  // The same record changed in a later run is a row of its own.
  lib.clearTranscript();
  answer({go(3), set("SUMMA", "8"), closeBrowse});
  run("VVOD", 1);
  answer({listRows, listClose});
  run("JURNAL");
  const auto rows = lastRows();
  EXPECT_EQ(rows["count"], 4);
  EXPECT_NE(std::string(rows["rows"][0]).find("Изменена      Фактические расходы  2024/03"), std::string::npos);
  EXPECT_NE(std::string(rows["rows"][0]).find("Сумма: 7,00 -> 8,00"), std::string::npos) << rows["rows"][0];
}

// The list's columns have headings; the action filter offers the actions in words, and
// no action's word is cut in its column.
TEST_F(JurnalTest, TheListHasHeadedColumnsAndTheFilterListsTheActions) {
  makeSixEntries();
  answer({command("filter"), {{"XGET", {"", "", "", "", "Восстановлено", ""}}}, listClose});
  run("JURNAL");
  const std::string header = calls("LONGLIST").at(0)["header"];
  for (const char* h : {"Действие", "Период", "Учр", "КБК", "Сумма", "Изменено (было -> стало)"})
    EXPECT_NE(header.find(h), std::string::npos) << h << " in " << header;
  const auto field = calls("XGET").at(0)["fields"][4];
  EXPECT_EQ(field["label"], "Действие");
  const auto choices = field["choices"];
  ASSERT_TRUE(choices.is_array()) << field.dump();
  EXPECT_NE(std::find(choices.begin(), choices.end(), "Удалена"), choices.end()) << choices.dump();
  EXPECT_NE(std::find(choices.begin(), choices.end(), "Восстановлено"), choices.end()) << choices.dump();
}

// "В Excel": a column before and after for each field, amounts as numbers an auditor can
// sum.
TEST_F(JurnalTest, TheExcelFileHasAColumnPerFieldBeforeAndAfterWithAmountsAsNumbers) {
  makeSixEntries();
  const fs::path target = dir / "journal.xlsx";
  answer({command("excel"), {{"GETFILENAME", target.string()}}, listClose});
  run("JURNAL");
  const auto book = readXlsx(target);
  ASSERT_FALSE(book.is_null());
  const auto texts = sheetTexts(book);
  for (const char* h : {"Сумма (было)", "Сумма (стало)", "Учреждение (было)", "Действие программы"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), h), texts.end()) << h;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ввод фактических расходов"), texts.end());
  auto amounts = sheetAmounts(book);
  std::sort(amounts.begin(), amounts.end());
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{700, 2000, 2550, 3000})) << "7,00 added; 20,00 -> 25,50; 30,00 deleted";
}

// An entry written just before the program stopped: the table still holds the record
// as it was before, and the entry in full says the change was not made.
TEST_F(JurnalTest, AnEntryWhoseChangeNeverReachedTheTableIsShownAsNotMade) {
  std::string stored;
  {
    // Opened in a block of its own, so the table is closed again before JURNAL needs it. The first
    // byte of the record is the deletion flag, which images leave out.
    auto t = platform::Table::open(db("FACT.DB"), platform::OpenMode::Shared);
    t->goTo(2);
    stored.assign(t->record().data() + 1, t->recordLength() - 1);
  }
  journal::Entry e;
  e.action = '=';
  e.table = "FACT.DB";
  e.before = stored;
  e.after = stored;
  // Same length, other last five bytes: the table still matches the image before the change and
  // not the one after it.
  e.after.replace(e.after.size() - 5, 5, "99.99");
  // Writes to the journal alone. The table is left as it was, as after a stop between the two
  // writes.
  ctx->journal->record(e);
  answer({listGo(1), {{"list", "open"}}, listClose});
  run("JURNAL");
  const auto lines = calls("MADEINFORM").at(0)["lines"];
  EXPECT_EQ(lines[3], "Не выполнено: таблица держит запись в прежнем виде.") << lines.dump();
}

// An entry in full says what became of its change since: returned, or changed again.
struct SinceCase {
  const char* what;
  json typed;  // an entry run's steps before the window (none: null)
  json steps;  // in the window, up to the entry opened
  std::string said;
};

class ChangeSinceTest : public JurnalTest, public ::testing::WithParamInterface<SinceCase> {};

TEST_P(ChangeSinceTest, IsSaidInTheEntryInFull) {
  makeSixEntries();
  if (!GetParam().typed.is_null()) {
    answer(GetParam().typed);
    run("VVOD", 1);
  }
  json steps = GetParam().steps;
  steps.push_back({{"list", "open"}});
  steps.push_back(listClose);
  answer(steps);
  run("JURNAL");
  const auto lines = calls("MADEINFORM").back()["lines"];
  EXPECT_EQ(lines[3], GetParam().said) << lines.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeSinceTest,
    ::testing::Values(
        // 20.00 -> 25.50 returned: its return is entry 7, on top of the list.
        SinceCase{"returned", json(), json::array({listGo(3), command("return"), agree, listGo(4)}),
                  "Возвращено: запись журнала 7 от 15.03.2024 10:30:00."},
        // 20.00 -> 25.50 typed back to 20.00 (entry 7): the table holds what it changed.
        SinceCase{"changed_later", json::array({go(2), set("SUMMA", "20"), closeBrowse}), json::array({listGo(4)}),
                  "Изменено позже: запись журнала 7 от 15.03.2024 10:30:00."}),
    [](const auto& info) { return std::string(info.param.what); });

// A record image longer than the table's records now are (its layout changed since).
TEST_F(JurnalTest, AnEntryThatNoLongerFitsItsTableIsNotReturned) {
  journal::Entry e;
  e.action = '-';
  e.table = "UCH.DB";
  e.before = std::string(40, 'x');
  ctx->journal->record(e);
  const std::string uch = readFile(db("UCH.DB"));
  answer({listGo(1), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Запись журнала не подходит к таблице UCH.DB: изменилось её устройство.");
  // The refusal has to come before the first write: not a byte of the table may differ.
  EXPECT_EQ(readFile(db("UCH.DB")), uch);
}

TEST_F(JurnalTest, ADamagedJournalIsSaidAndLeftAsItIsUnlessSetAside) {
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  answer({{{"ALERTBOX", 1}}});
  run("JURNAL");
  ASSERT_EQ(calls("ALERTBOX").size(), 1u);
  EXPECT_EQ(readFile(db(journal::kJournalFile)), "not a table");
  EXPECT_TRUE(calls("LONGLIST").empty());
}

}  // namespace
}  // namespace zatrax::test

namespace zatrax::test {
namespace {

// Ctrl+Z on the deletion, then again on it once its return is on top: the record comes
// back once.
TEST_F(JurnalTest, ADeletionReturnedIsNotReturnedAgain) {
  makeSixEntries();
  answer({listGo(2), command("return"), agree, command("return"), listGo(3), command("return"), listClose});
  run("JURNAL");
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50", "30.00", "7.00"})) << "30.00 back once";
  EXPECT_EQ(entries().size(), 7u);
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 2u);
  for (const auto& e : errors)
    EXPECT_EQ(e["lines"][0], "Это изменение уже возвращено: запись журнала 7 от 15.03.2024 10:30:00.") << e.dump();
}

// What a return must refuse, the table and the journal left as they were.
struct RefusedReturn {
  const char* what;
  std::function<journal::Entry(const std::string& record2, const std::string& record3)> entry;
  std::string said;  // the first line of the refusal
  bool januaryArchived = false;
};

class RefusedReturnTest : public JurnalTest, public ::testing::WithParamInterface<RefusedReturn> {
 protected:
  std::string image(std::uint32_t rec) {
    auto t = platform::Table::open(db("FACT.DB"), platform::OpenMode::Shared);
    t->goTo(rec);
    return std::string(t->record().data() + 1, t->recordLength() - 1);
  }
};

TEST_P(RefusedReturnTest, IsRefusedAndChangesNothing) {
  if (GetParam().januaryArchived) fill("AFACT.DB", {row(2024, 1, 1, 5, "МО-1", "210", "211", 1, "1.00")});
  journal::Entry e = GetParam().entry(image(2), image(3));
  ctx->journal->record(e);
  const std::string fact = readFile(db("FACT.DB"));
  const std::size_t count = entries().size();
  answer({listGo(1), command("return"), listClose});
  run("JURNAL");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], GetParam().said);
  EXPECT_EQ(readFile(db("FACT.DB")), fact);
  EXPECT_EQ(entries().size(), count);
}

journal::Entry entryOf(char action, std::string before, std::string after) {
  journal::Entry e;
  e.action = action;
  e.table = "FACT.DB";
  e.before = std::move(before);
  e.after = std::move(after);
  return e;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedReturnTest,
    ::testing::Values(
        // Typed again, or brought back by a restore: the table holds it already.
        RefusedReturn{"deletion_whose_record_is_there",
                      [](const std::string& r2, const std::string&) { return entryOf('-', r2, ""); },
                      "В таблице \"Фактические расходы\" эта запись уже есть:"},
        // Record 3 (February) was moved here from January, which the archive now holds.
        RefusedReturn{"change_out_of_an_archived_month",
                      [](const std::string&, const std::string& r3) {
                        std::string before = r3;
                        before.replace(4, 2, " 1");
                        return entryOf('=', before, r3);
                      },
                      "Месяц 01.2024 перенесён в архив.", true},
        // Written under a layout two characters wider at its start: every field shifted.
        RefusedReturn{"image_of_another_layout",
                      [](const std::string& r2, const std::string&) {
                        return entryOf('-', r2.substr(2), "");
                      },
                      "Запись журнала не подходит к таблице FACT.DB: изменилось её устройство."},
        RefusedReturn{"addition_without_its_record",
                      [](const std::string&, const std::string&) { return entryOf('+', "", ""); },
                      "Запись журнала 1 повреждена: её нельзя вернуть."},
        RefusedReturn{"change_without_its_record_after",
                      [](const std::string& r2, const std::string&) { return entryOf('=', r2, ""); },
                      "Запись журнала 1 повреждена: её нельзя вернуть."}),
    [](const auto& info) { return std::string(info.param.what); });

// A journal that cannot be read: the window offers to set it aside and start anew.
TEST_F(JurnalTest, ADamagedJournalIsSetAsideWhenTheUserAgrees) {
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  answer({{{"ALERTBOX", 2}}, listRows, listClose});
  run("JURNAL");
  EXPECT_EQ(readFile(db("IZMEN_20240315.DB")), "not a table") << "set aside, whole";
  const auto now = entries();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].action, 'N');
  EXPECT_EQ(platform::fromCp866(now[0].note), "Прежний журнал отложен в файл IZMEN_20240315.DB");
  EXPECT_EQ(lastRows()["count"], 1);
}

// A change refused because the journal is broken offers the same way out; the table
// keeps what it had.
TEST_F(JurnalTest, AChangeRefusedByABrokenJournalOffersANewOne) {
  test::fillTable(db("VEDOMOST.DB"), {{{"NAME1", "Образование"}}});
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  const std::string before = readFile(db("VEDOMOST.DB"));
  answer({{{"XGET", {"Культура", "", "", "", "", "", "", "", "", "", ""}}}, {{"ALERTBOX", 2}}});
  run("S__VEDOM");
  EXPECT_EQ(readFile(db("VEDOMOST.DB")), before) << "the change was not made";
  const auto offer = calls("ALERTBOX");
  ASSERT_EQ(offer.size(), 1u);
  EXPECT_NE(offer[0].dump().find("не записывается"), std::string::npos) << offer[0].dump();
  EXPECT_TRUE(fs::exists(db("IZMEN_20240315.DB")));
  EXPECT_EQ(entries().size(), 1u);
}

// A cell the journal refuses in a browse has the routines' way out: the journal set
// aside, the same cell typed again is taken and recorded in the new one.
TEST_F(JurnalTest, ACellRefusedByABrokenJournalOffersANewOneAndTheEntryGoesOn) {
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  answer({go(2), set("SUMMA", "25.50"), {{"ALERTBOX", 2}}, set("SUMMA", "25.50"), closeBrowse});
  run("VVOD", 1);
  const auto offer = calls("ALERTBOX");
  ASSERT_EQ(offer.size(), 1u);
  EXPECT_EQ(offer[0]["buttons"][1], "Отложить и начать новый");
  EXPECT_EQ(readFile(db("IZMEN_20240315.DB")), "not a table");
  const auto now = entries();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0].action, 'N');
  EXPECT_EQ(now[1].action, '=');
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "25.50", "30.00"}));
}

// The closing that cannot record its deletions offers the same way out; the row holding
// an amount stays for the next run to ask about.
TEST_F(JurnalTest, AClosingRefusedByABrokenJournalOffersANewOne) {
  lib.onRecord = [this](const json& call) {
    if (call.value("call", "") == "browse" && call.value("action", "") == "close")
      std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table";
  };
  answer({go(5), set("SUMMA", "12.50"), closeBrowse, {{"ALERTBOX", 2}}, {{"ALERTBOX", 2}}});
  run("VVOD", 1);
  lib.onRecord = nullptr;
  const auto asked = calls("ALERTBOX");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1]["lines"][1], "Незаполненные строки, в которых что-то введено, не удалены: 1.");
  EXPECT_EQ(asked[1]["buttons"][1], "Отложить и начать новый");
  EXPECT_EQ(readFile(db("IZMEN_20240315.DB")), "not a table");
  const auto now = entries();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].action, 'N');
  EXPECT_EQ(sums(), (std::vector<std::string>{"10.00", "12.50", "20.00", "30.00"}));
}

// The journal set aside but the new one not begun (a second damaged journal under the
// same name in other letters): the message says where the old one went.
TEST_F(JurnalTest, ANewJournalNotBegunAfterTheOldWasSetAsideSaysWhereTheOldWent) {
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  { std::ofstream(db("izmen.db"), std::ios::binary | std::ios::trunc) << "not a table either"; }
  answer({{{"ALERTBOX", 2}}});
  run("JURNAL");
  ASSERT_TRUE(fs::exists(db("IZMEN_20240315.DB")));
  const auto told = calls("ERRORBOX");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]["lines"].back(), "Прежний журнал отложен в файл IZMEN_20240315.DB, но новый журнал начать не удалось.");
}

}  // namespace
}  // namespace zatrax::test
