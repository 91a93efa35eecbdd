// Moving a month into the archive and back through the two menu routines.
#include <gtest/gtest.h>

#include "archive/archive_support.h"
#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/disk_tools.h"

using namespace zatrax::platform;
using json = nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// One of the two table pairs a month can move between, with what the user is expected to read
// about it. vibor is the table's place in the list, counted from 1, and also selects the matching
// fixture rows.
struct Tables {
  int vibor;
  std::string working;
  std::string archive;
  std::string name;                  // as the table list names it
  std::vector<std::string> moved;    // what the end of a move of 2023/05 says
};

// The expected lines follow from the fixture rows of 2023/05 and have to change with them. Amounts
// are shown with spaces between thousands and a decimal comma.
const Tables kFact{1, "FACT.DB", "AFACT.DB", "База фактических расходов",
                   {"Записей: 3", "Сумма: 1 000 001 234,54"}};
// These rows carry three amounts, so three totals are told, where the other table has one.
const Tables kLimit{2, "LIMIT.DB", "ALIMIT.DB", "База данных по смете, ассигнованиям (ЛБО), кассовым расходам",
                    {"Записей: 2", "Утверждено по смете: 1 000 007,01", "Ассигнования (ЛБО): 500,50",
                     "Кассовые расходы: 0,07"}};

// The answers in the order the routines ask: the go-ahead button (the second), the year, the
// month, the table. Both directions ask the same questions, so one script serves both.
json moveSteps(int year, int month, int vibor) {
  return json::array({{{"ALERTBOX", 2}}, {{"GOD", year}}, {{"MES", month}}, {{"SMENU", vibor}}});
}

// Each test runs once for either table pair, starting from a full working table and an archive
// with one foreign record.
class MonthMoveTest : public ProgramFolderTest, public ::testing::WithParamInterface<Tables> {
 protected:
  // The base set-up comes first because it provides the folder that fill writes into.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    const Tables& t = GetParam();
    fill(t.working, t.vibor == 1 ? factRows() : limitRows());
    // Something archived earlier, of another period.
    fill(t.archive, {{{"YEAR", "2021"}, {"MONTH", "3"}, {"ORG", "1"}, {"MO", "МО-1"}, {"SUMMA", "5"}}});
  }
  // Sorted record bytes, so comparisons ignore where in the file a record ended up but notice any
  // changed byte in it.
  std::vector<std::string> bytes(const std::string& table) { return recordBytes(db(table)); }
};

// A round trip. The month's records are picked out of the snapshot beforehand, and after each move
// both tables are compared in full with what that snapshot predicts.
TEST_P(MonthMoveTest, MonthGoesIntoArchiveAndComesBackUnchanged) {
  const Tables& t = GetParam();
  const auto working = bytes(t.working), archived = bytes(t.archive);
  const auto month = recordsOf(db(t.working), working, 2023, 5);
  // With fewer records the move would prove little; the rows give three for one table and two for
  // the other.
  ASSERT_GE(month.size(), 2u);

  answer(moveSteps(2023, 5, t.vibor));
  run("D_IN_ARCHIV");
  // Other months of 2023 and May of other years stay in the working table.
  EXPECT_EQ(bytes(t.working), recordsOf(db(t.working), working, 2023, 5, false));
  // The earlier archive record must survive and the month must be added to it, byte for byte.
  EXPECT_EQ(bytes(t.archive), joined(archived, month));

  answer(moveSteps(2023, 5, t.vibor));
  run("D_FROM_ARCHIV");
  // Returned records may stand elsewhere in the file than before; the sorted lists are equal all
  // the same.
  EXPECT_EQ(bytes(t.working), working);
  EXPECT_EQ(bytes(t.archive), archived);

  EXPECT_TRUE(calls("ERRORBOX").empty());
  // Each move ends saying what it carried, both ways the same.
  const auto told = calls("MADEINFORM");
  // The transcript was not cleared between the moves, so the calls of both are here: index 0 is
  // the move in, index 1 the move back.
  ASSERT_EQ(told.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The first line is made of the operation, the table's name and the period; the count and the
    // totals follow in the order of t.moved.
    json lines = json::array({std::string(i == 0 ? "Перенос данных в архив" : "Извлечение данных из архива") + ": " +
                              t.name + ", Май 2023 г."});
    for (const auto& l : t.moved) lines.push_back(l);
    EXPECT_EQ(told[i]["lines"], lines);
  }
  const auto process = calls("PROCESS");
  // Two calls per move, one that shows the wait message and one that takes it down by passing
  // false, hence the step of 2 in the loop.
  ASSERT_EQ(process.size(), 4u);
  for (std::size_t i = 0; i < process.size(); i += 2) {
    EXPECT_EQ(process[i]["text"], "Подождите, пожалуйста...");
    EXPECT_EQ(process[i + 1]["text"], false);
  }
  EXPECT_TRUE(tempFiles().empty());
}

// A flush of the archive that fails once the records are appended: the move is not
// made at all, neither doubled nor journaled, and made whole once the disk is back.
TEST_P(MonthMoveTest, FailedFlushOfTheTargetUndoesTheAppend) {
  const Tables& t = GetParam();
  const auto working = bytes(t.working), archived = bytes(t.archive);
  const auto month = recordsOf(db(t.working), working, 2023, 5);
  answer(moveSteps(2023, 5, t.vibor));
  // The failure is switched on for this one run only, so that reading the tables back and the
  // second move work with a sound disk.
  failSyncsForTesting(true);
  run("D_IN_ARCHIV");
  failSyncsForTesting(false);
  EXPECT_FALSE(calls("ERRORBOX").empty());
  EXPECT_EQ(bytes(t.working), working);
  EXPECT_EQ(bytes(t.archive), archived);
  // Strings the action codes of all journal entries together: an empty result means no entry at
  // all, and ">" means exactly one move into the archive.
  const auto moves = [&] {
    std::string out;
    for (const auto& e : journal::readAll(db(journal::kJournalFile))) out += e.action;
    return out;
  };
  EXPECT_EQ(moves(), "");

  answer(moveSteps(2023, 5, t.vibor));
  run("D_IN_ARCHIV");
  // Holds each record of the month once. Had the failed attempt left its appended records behind,
  // they would show up here as duplicates.
  EXPECT_EQ(bytes(t.archive), joined(archived, month));
  EXPECT_EQ(moves(), ">");
}

// A month partly present on the other side: the moved records are added beside those
// already there, nothing is merged or replaced.
TEST_P(MonthMoveTest, MonthAlreadyPartlyThereIsAddedBeside) {
  // Works in three stages: move the month in, put one of its records back into the working table
  // and move again, then bring everything back beside a new record. The snapshots are taken anew
  // before each move, as the edits between them change what is expected.
  const Tables& t = GetParam();
  const auto working = bytes(t.working);
  const auto month = recordsOf(db(t.working), working, 2023, 5);
  // The archive already holds a copy of one of the month's records.
  answer(moveSteps(2023, 5, t.vibor));
  // This first move fills the archive with the month, so its last record is one that has just been
  // appended.
  run("D_IN_ARCHIV");
  {
    // Both tables are closed at the end of the block; left open exclusively, they would block the
    // next move.
    auto w = Table::open(db(t.working), OpenMode::Exclusive);
    auto a = Table::open(db(t.archive), OpenMode::Exclusive);
    w->appendBlank();
    a->goBottom();
    // Copies just these five fields from the archive's last record. The period is among them, so
    // the new record belongs to 2023/05.
    for (const char* f : {"YEAR", "MONTH", "ORG", "MO", "SUMMA"}) w->setStr(f, a->str(f));
  }
  const auto workingNow = bytes(t.working), archivedNow = bytes(t.archive);
  const auto stillHere = recordsOf(db(t.working), workingNow, 2023, 5);
  // The first move took the whole month away, so the hand-made record is the one left in the
  // period.
  ASSERT_EQ(stillHere.size(), 1u);

  answer(moveSteps(2023, 5, t.vibor));
  run("D_IN_ARCHIV");
  EXPECT_EQ(bytes(t.archive), joined(archivedNow, stillHere));
  // Three records become four in one table and two become three in the other: the similar record
  // is added, not matched with the one there.
  EXPECT_EQ(recordsOf(db(t.archive), bytes(t.archive), 2023, 5).size(), month.size() + 1);

  // Back again: the working table gets every archived record of the month beside its own.
  {
    auto w = Table::open(db(t.working), OpenMode::Exclusive);
    w->appendBlank();
    // The name is compared as a std::string because f is a plain pointer, and == on two pointers
    // would compare addresses. YEAR gets 2023; MONTH and ORG both get 5.
    for (const char* f : {"YEAR", "MONTH", "ORG"}) w->setStr(f, f == std::string("YEAR") ? "2023" : "5");
  }
  const auto beforeReturn = bytes(t.working);
  // Read before the move, since the records leave the archive with it.
  const auto archivedMonth = recordsOf(db(t.archive), bytes(t.archive), 2023, 5);
  answer(moveSteps(2023, 5, t.vibor));
  run("D_FROM_ARCHIV");
  EXPECT_EQ(bytes(t.working), joined(beforeReturn, archivedMonth));
  // The period is emptied completely, including the record that was added by the second move.
  EXPECT_TRUE(recordsOf(db(t.archive), bytes(t.archive), 2023, 5).empty());
}

// July 2023 occurs in neither table, so both directions find nothing. The user is still told so,
// rather than the routine ending in silence.
TEST_P(MonthMoveTest, EmptyPeriodSaysThereIsNothingToMove) {
  const Tables& t = GetParam();
  const auto working = bytes(t.working), archived = bytes(t.archive);
  for (const char* routine : {"D_IN_ARCHIV", "D_FROM_ARCHIV"}) {
    // Each direction is judged on its own calls; without this the second pass would count two
    // messages.
    lib.clearTranscript();
    answer(moveSteps(2023, 7, t.vibor));
    run(routine);
    const auto told = calls("MADEINFORM");
    ASSERT_EQ(told.size(), 1u) << routine;
    EXPECT_EQ(told[0]["lines"][1], "За выбранный период данных нет");
    EXPECT_EQ(bytes(t.working), working);
    EXPECT_EQ(bytes(t.archive), archived);
  }
}

INSTANTIATE_TEST_SUITE_P(BothTables, MonthMoveTest, ::testing::Values(kFact, kLimit),
                         [](const auto& info) { return info.param.vibor == 1 ? "Fact" : "Limit"; });

// Every way of not moving leaves both tables byte for byte as they were.
struct NoMoveCase {
  // A script of answers that must end without a move. The steps stop at the answer that cancels,
  // because no later question may follow it.
  const char* name;
  const char* routine;
  json steps;
  bool waitShown;  ///< the wait message appears (the choice was complete)
};

class NoMoveTest : public ProgramFolderTest, public ::testing::WithParamInterface<NoMoveCase> {};

// Compares whole files, not records, so even a rewritten header or a changed order would be
// noticed. Both table pairs are filled, so a wrong move in either direction would have records to
// carry.
TEST_P(NoMoveTest, TablesStayAsTheyWere) {
  const NoMoveCase& c = GetParam();
  fill("FACT.DB", factRows());
  fill("AFACT.DB", factRows());
  fill("LIMIT.DB", limitRows());
  fill("ALIMIT.DB", limitRows());
  std::map<std::string, std::string> before;
  for (const char* t : {"FACT.DB", "AFACT.DB", "LIMIT.DB", "ALIMIT.DB"}) before[t] = readFile(db(t));

  answer(c.steps);
  run(c.routine);
  for (const auto& [t, content] : before) EXPECT_EQ(readFile(db(t)), content) << t;
  // A refusal or a cancelled choice ends before the wait message; an empty period is discovered
  // after it has been shown.
  EXPECT_EQ(calls("PROCESS").empty(), !c.waitShown);
  EXPECT_TRUE(calls("ERRORBOX").empty());
}

// In the warning box 1 is the refusal and 0 stands for closing the box; both end the routine. For
// the year, month and table, 0 is the cancelled choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoMoveTest,
    ::testing::Values(
        NoMoveCase{"InRefused", "D_IN_ARCHIV", json::array({{{"ALERTBOX", 1}}}), false},
        NoMoveCase{"InBoxClosed", "D_IN_ARCHIV", json::array({{{"ALERTBOX", 0}}}), false},
        // A cancelled year asks neither month nor table: the script holds no more answers.
        NoMoveCase{"InYearCancelled", "D_IN_ARCHIV", json::array({{{"ALERTBOX", 2}}, {{"GOD", 0}}}), false},
        NoMoveCase{"InMonthCancelled", "D_IN_ARCHIV",
                   json::array({{{"ALERTBOX", 2}}, {{"GOD", 2023}}, {{"MES", 0}}}), false},
        NoMoveCase{"InTableCancelled", "D_IN_ARCHIV", json::array({{{"ALERTBOX", 2}}, {{"GOD", 2023}}, {{"MES", 5}}, {{"SMENU", 0}}}),
                   false},
        NoMoveCase{"InEmptyPeriod", "D_IN_ARCHIV", moveSteps(2019, 5, 1), true},
        NoMoveCase{"FromRefused", "D_FROM_ARCHIV", json::array({{{"ALERTBOX", 1}}}), false},
        NoMoveCase{"FromYearCancelled", "D_FROM_ARCHIV", json::array({{{"ALERTBOX", 2}}, {{"GOD", 0}}}), false},
        NoMoveCase{"FromTableCancelled", "D_FROM_ARCHIV",
                   json::array({{{"ALERTBOX", 2}}, {{"GOD", 2023}}, {{"MES", 5}}, {{"SMENU", 0}}}), false},
        NoMoveCase{"FromEmptyPeriod", "D_FROM_ARCHIV", moveSteps(2023, 7, 2), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A table in use on another workstation: the user is told which one, nothing changes,
// and the move made later once the table is free moves the month exactly once.
struct LockedCase {
  // The routine gives the direction, and locked names the table held, which may be the source or
  // the target of the move.
  const char* name;
  const char* routine;
  Tables tables;
  const char* locked;
};

class LockedTableTest : public ProgramFolderTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedTableTest, ChangesNothingAndALaterMoveDoesNotDuplicate) {
  const LockedCase& c = GetParam();
  // Turns the direction into source and target, so that the checks below read the same for both
  // routines.
  const bool into = std::string(c.routine) == "D_IN_ARCHIV";
  const std::string& from = into ? c.tables.working : c.tables.archive;
  const std::string& to = into ? c.tables.archive : c.tables.working;
  // Fills the source alone. The final check expects the target to hold nothing but the month, so
  // it has to start without records.
  fill(from, c.tables.vibor == 1 ? factRows() : limitRows());
  const std::string fromBefore = readFile(db(from)), toBefore = readFile(db(to));
  const auto fromRecords = recordBytes(db(from));
  {
    // An exclusive open here stands in for the other workstation. It lasts until the end of the
    // block, and the files are compared after that.
    auto held = Table::open(db(c.locked), OpenMode::Exclusive);
    answer(moveSteps(2023, 5, c.tables.vibor));
    // Added behind the move's own answers: it presses OK in the refusal box, which comes after the
    // table has been chosen.
    answer(json{{"ALERTBOX", 1}});
    run(c.routine);
  }
  EXPECT_EQ(readFile(db(from)), fromBefore);
  EXPECT_EQ(readFile(db(to)), toBefore);
  // Everyone must be out for a move: the refusal names the holder and offers the list.
  const auto refusals = calls("ALERTBOX");
  ASSERT_FALSE(refusals.empty());
  // The warning before the move is an ALERTBOX too, so the refusal is the last of them.
  const auto& refusal = refusals.back();
  ASSERT_GE(refusal["lines"].size(), 2u);
  EXPECT_EQ(refusal["lines"][0], "Таблица " + std::string(c.locked) + " занята другим пользователем!");
  // rfind with position 0 tests for a prefix. The rest of the line describes the holder and is not
  // fixed by the test.
  EXPECT_EQ(refusal["lines"][1].get<std::string>().rfind("Таблицу " + std::string(c.locked) + " держит", 0), 0u)
      << refusal.dump();
  EXPECT_EQ(refusal["buttons"], json::array({"OK", "Показать, кто работает"}));
  EXPECT_TRUE(calls("ERRORBOX").empty());
  // The wait message was shown before the lock was met, and it must be taken down on this way out
  // as well.
  ASSERT_EQ(calls("PROCESS").size(), 2u);
  EXPECT_EQ(calls("PROCESS")[1]["text"], false);
  EXPECT_TRUE(tempFiles().empty());

  answer(moveSteps(2023, 5, c.tables.vibor));
  run(c.routine);
  // The expected records come from the list read before the first attempt, so anything doubled or
  // lost by the refused move would show.
  EXPECT_EQ(recordBytes(db(to)), recordsOf(db(from), fromRecords, 2023, 5));
  EXPECT_EQ(recordBytes(db(from)), recordsOf(db(from), fromRecords, 2023, 5, false));
}

// Covers both roles of the held table: FACT.DB is the source on the way in and the target on the
// way back, and ALIMIT.DB the reverse.
INSTANTIATE_TEST_SUITE_P(Cases, LockedTableTest,
                         ::testing::Values(LockedCase{"InWorkingLocked", "D_IN_ARCHIV", kFact, "FACT.DB"},
                                           LockedCase{"InArchiveLocked", "D_IN_ARCHIV", kLimit, "ALIMIT.DB"},
                                           LockedCase{"FromWorkingLocked", "D_FROM_ARCHIV", kFact, "FACT.DB"},
                                           LockedCase{"FromArchiveLocked", "D_FROM_ARCHIV", kLimit, "ALIMIT.DB"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boxes and the table list as the user reads them.
struct TextsCase {
  // go is the label of the button that starts the move; the other button reads the same for both
  // routines.
  const char* routine;
  const char* title;
  std::vector<std::string> lines;
  const char* go;
};

class ArchiveTextsTest : public ProgramFolderTest, public ::testing::WithParamInterface<TextsCase> {};

// The answers go all the way through so that the table list is drawn too; no rows are filled in,
// since only the wording matters here.
TEST_P(ArchiveTextsTest, BoxAndTableList) {
  const TextsCase& c = GetParam();
  answer(moveSteps(2023, 5, 1));
  run(c.routine);
  const auto box = calls("ALERTBOX");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0]["title"], c.title);
  EXPECT_EQ(box[0]["lines"], json(c.lines));
  // The refusal stands first and the go-ahead second, which is why the scripts answer 1 to refuse
  // and 2 to proceed.
  EXPECT_EQ(box[0]["buttons"], json::array({"Отказаться от переноса", c.go}));
  const auto menu = calls("SMENU");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0]["title"], c.title);
  EXPECT_EQ(menu[0]["list"],
            json::array({"База фактических расходов", "База данных по смете, ассигнованиям (ЛБО), кассовым расходам"}));
}

// The lines are compared exactly, including doubled and trailing spaces and the empty line, so
// these literals must not be tidied unless the program's texts change too.
INSTANTIATE_TEST_SUITE_P(
    Routines, ArchiveTextsTest,
    ::testing::Values(
        TextsCase{"D_IN_ARCHIV", "Перенос данных в архив",
                  {"ПРЕЖДЕ ЧЕМ НАЧАТЬ ПЕРЕНОС ДАННЫХ В АРХИВ - ПРОЧТИТЕ ЭТО ПОЯСНЕНИЕ!",
                   "ЕСЛИ ВЫ ПРОИЗВЕДЕТЕ НЕВЕРНЫЕ ДЕЙСТВИЯ - ЭТО ПРИВЕДЕТ К ПОЛНОМУ", "УНИЧТОЖЕНИЮ ВАШИХ ДАННЫХ!", "",
                   "В архив переносятся данные по выбранной базе за указанный период.", "При этом:",
                   "- данные за выбранный период копируются из основной базы в архивную,",
                   "- данные за выбранный период в основной базе удаляются."},
                  "Перенести данные в архив"},
        TextsCase{"D_FROM_ARCHIV", "Извлечение данных из архива",
                  {"ПРЕЖДЕ ЧЕМ ИЗВЛЕЧЬ ДАННЫЕ ИЗ АРХИВА - ПРОЧТИТЕ ЭТО ПОЯСНЕНИЕ!",
                   "ЕСЛИ ВЫ ПРОИЗВЕДЕТЕ НЕВЕРНЫЕ ДЕЙСТВИЯ - ЭТО ПРИВЕДЕТ К ПОЛНОМУ", "УНИЧТОЖЕНИЮ ВАШИХ ДАННЫХ !", "",
                   "Данные извлекаются за выбранный пользователем период.", "При этом:",
                   "- в том случае, если в основной базе данные за  выбранный  ", "  период  уже есть, они остаются,",
                   "- данные за выбранный период копируются из архивной базы",
                   "  в основную (в том случае, если в основной базе уже были",
                   "  данные за выбранный  период, то новые записи к ним добавляются),",
                   "- данные за выбранный период в архивной базе удаляются."},
                  "Перенести данные из архива"}),
    [](const auto& info) { return std::string(info.param.routine); });

}  // namespace
}  // namespace zatrax::test
