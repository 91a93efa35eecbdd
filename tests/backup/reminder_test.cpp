// The reminder at quit: more than five days since the last copy.
#include "backup/backup_fixture.h"
#include "platform/dbf_table.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// Checks when the reminder to make a copy appears, with today fixed at 10 February 2010. A table
// of cases varies the date of the last copy. Separate tests cover a date table that cannot be
// opened, a failed copy followed by a good one, and a folder without records. Each runs the check
// directly or through QUIT, then counts the alert boxes.
struct Case {
  const char* label;
  const char* lastCopy;  // DATEZIP of record 1; nullptr: the table has no record
  bool reminder;
};

class ReminderTest : public BackupTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ReminderTest, ShowsTheReminderOnlyAfterFiveDays) {
  today(2010, 2, 10);
  if (GetParam().lastCopy) fill("DATEZIP.DB", {{{"DATEZIP", GetParam().lastCopy}}});
  // An answer is prepared only where a box is expected.
  if (GetParam().reminder) answer({{"ALERTBOX", 0}});
  run("DATEZIPCONTROL");
  auto boxes = calls("ALERTBOX");
  ASSERT_EQ(boxes.size(), GetParam().reminder ? 1u : 0u);
  EXPECT_EQ(calls("WARNING").size(), boxes.size());
  EXPECT_TRUE(calls("ERRORBOX").empty());
  if (boxes.empty()) return;
  EXPECT_EQ(boxes[0]["title"], "Внимание!");
  EXPECT_EQ(boxes[0]["lines"], ordered_json::array({"Вы уже более 5 дней не создавали резервную",
                                                    "копию данных программы!",
                                                    "Рекомендуется создать архивную копию из главного меню",
                                                    "\"Утилиты\" -> \"Архивация данных\", либо с помощью кнопки",
                                                    "\"Архивация\" на рабочем столе главного меню программы."}));
  EXPECT_EQ(boxes[0]["buttons"], ordered_json::array());
}

// The limit lies between 5 February, exactly five days back, and 4 February, six days back. An
// empty date or a missing record counts as overdue. The last_year case shares today's day and
// month, so the year must enter the calculation.
INSTANTIATE_TEST_SUITE_P(Ages, ReminderTest,
                         ::testing::Values(Case{"five_days", "20100205", false}, Case{"six_days", "20100204", true},
                                           Case{"today", "20100210", false}, Case{"empty_date", "", true},
                                           Case{"no_record", nullptr, true},
                                           Case{"last_year", "20090210", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupTest, ReminderIsSilentWhenTheTableCannotBeOpened) {
  today(2010, 2, 10);
  {
    auto other = platform::Table::open(db("DATEZIP.DB"), platform::OpenMode::Exclusive);
    run("DATEZIPCONTROL");
  }
  fs::remove(db("DATEZIP.DB"));
  run("DATEZIPCONTROL");
  // The whole transcript must be empty, so neither a reminder nor an error may appear, whether the
  // table is locked or gone.
  EXPECT_TRUE(lib.transcript().empty()) << lib.transcript().dump();
}

TEST_F(BackupTest, CopyStopsTheReminderAndAFailedCopyDoesNot) {
  fill("DATEZIP.DB", {{{"DATEZIP", "20100101"}}});
  today(2010, 2, 10);
  // The link points to nothing, so reading this data file fails and the copy with it.
  fs::create_symlink(dir / "nowhere", db("BROKEN.DB"));
  answer({{"SMENU", 1}});
  run("MADEZIPHDD");
  answer({{"ALERTBOX", 0}});
  run("QUIT");
  EXPECT_EQ(calls("ALERTBOX").size(), 1u);

  // Removes the link itself, after which the same day's copy can succeed.
  fs::remove(db("BROKEN.DB"));
  lib.clearTranscript();
  copyOn(2010, 2, 10);
  run("QUIT");
  EXPECT_TRUE(calls("ALERTBOX").empty());
}

// A new folder: its tables hold no record, so there is nothing to copy and no reminder,
// though no copy was ever made. One record anywhere, even in a book, brings it back.
TEST_F(BackupTest, AFolderWhoseTablesHoldNoRecordsGetsNoReminder) {
  today(2010, 2, 10);
  factHolds({});
  run("DATEZIPCONTROL");
  EXPECT_TRUE(calls("ALERTBOX").empty()) << lib.transcript().dump();
  fill("GRUP.DB", {{{"NUMBER", "1"}, {"NAME", "Группа"}}});
  answer({{"ALERTBOX", 0}});
  run("DATEZIPCONTROL");
  // The first run showed no box, so this single one belongs to the run after the record was added.
  EXPECT_EQ(calls("ALERTBOX").size(), 1u);
}

}  // namespace
}  // namespace zatrax::test
