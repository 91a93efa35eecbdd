// The change journal's table and its writer: entries as stored, classification of a
// change, write-ahead refusal, torn records, appends from several processes at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "journal/journal_table.h"
#include "journal/recorder.h"
#include "journal/replay.h"
#include "platform/cp866.h"
#include "platform/dbf_table.h"
#include "store/catalogue.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

// Gives the tests a recorder with a fixed user, host and clock, so that stored entries can be
// compared with exact values. The journal lies in a temporary folder of each test's own.
class JournalTest : public ::testing::Test {
 protected:
  journal::Recorder recorder(const std::string& routine = "VVOD") {
    journal::Recorder r(dir, Who{"Иванова Н. П.", "BUH-2"}, [] {
      return journal::Moment{std::chrono::year(2024) / 3 / 15, "10:42:07"};
    });
    r.setRoutine(routine);
    return r;
  }
  std::vector<journal::Entry> entries() { return journal::readAll(dir / journal::kJournalFile); }
  TempFolder temp{"zatrax-journal"};
  // Initialised from `temp`, so it must stay declared after it: members are built in the order of
  // their declaration.
  const fs::path dir = temp.path;
};

// Both images start with the deletion flag, a blank for a live record and "*" for a deleted one.
// An action of 0 means there is nothing to record.
struct ClassifyCase {
  const char* label;
  std::string before, after;
  char action;
};

TEST(JournalClassify, TellsWhatAChangeOfARecordStandsFor) {
  // The flag decides before the contents do. A row whose fields are all wiped is still live, so
  // "blanked" is "=" and not "-", while deleting a row that was blank already counts as no change.
  const std::vector<ClassifyCase> cases = {
      {"typed into a blank row", "      ", "  2024", '+'},
      {"changed", " 12024", " 22024", '='},
      {"written back as it was", " 12024", " 12024", 0},
      {"deleted", " 12024", "*12024", '-'},
      {"blank row removed", "      ", "*     ", 0},
      {"recalled", "*12024", " 12024", '+'},
      {"deleted twice", "*12024", "*12024", 0},
      {"blanked", " 12024", "      ", '='},
  };
  for (const auto& c : cases) EXPECT_EQ(journal::classify(c.before, c.after), c.action) << c.label;
}

TEST(JournalEntries, ReadBackAsWrittenWithLongImagesSplitOverTheRestFields) {
  journal::Entry e;
  e.date = std::chrono::year(2024) / 3 / 15;
  e.time = "10:42:07";
  e.user = toCp866("Иванова Н. П.");
  e.host = "BUH-2";
  e.routine = "S__VEDOM";
  e.action = '=';
  e.table = "VEDOMOST.DB";
  e.before = std::string(300, 'x') + "END";  // the statement settings' record is 310 long
  // 6 + 290 + 4 = 300 bytes. The long run of blanks in the middle has to survive the split over
  // several fields, with "tail" still at its place behind it.
  e.after = toCp866("Раздел") + std::string(290, ' ') + "tail";
  const std::string record = journal::encode(e);
  std::size_t width = 0;
  // The encoded record is the bare fields: its size is the sum of the field lengths, with no byte
  // for the deletion flag.
  for (const auto& f : journal::journalLayout()) width += static_cast<std::size_t>(f.length);
  ASSERT_EQ(record.size(), width);
  const journal::Entry back = journal::decode(record);
  EXPECT_EQ(back.date, e.date);
  EXPECT_EQ(back.time, e.time);
  EXPECT_EQ(back.user, e.user);
  EXPECT_EQ(back.routine, e.routine);
  EXPECT_EQ(back.action, '=');
  EXPECT_EQ(back.table, e.table);
  EXPECT_EQ(back.before, e.before);
  EXPECT_EQ(back.after, e.after);

  // An image one byte over the limit is refused and not cut short, since a shortened image could
  // not restore its record.
  e.before = std::string(journal::maxImage() + 1, 'x');
  EXPECT_THROW(journal::encode(e), std::length_error);
}

// Records as another tool may have left them: padded with NUL bytes, cut short, the
// date blank or not all digits; each field reads back trimmed of both.
struct DecodeCase {
  const char* label;
  std::vector<std::pair<std::size_t, std::string>> put;  // bytes at offsets of a record of blanks
  std::size_t length;                                     // of the record handed over (0: whole)
  std::chrono::year_month_day date;
  std::string time, before, after;
};

TEST(JournalEntries, ReadBackTrimmedOfBlanksAndNulsWhateverTheirPlace) {
  // DATE at 0, TIME at 8, BEFORE at 101, AFTER at 355, BEFOREX at 609, AFTERX at 709.
  const auto nul = [](std::size_t n) { return std::string(n, '\0'); };
  const std::vector<DecodeCase> cases = {
      {"date and time", {{0, "2024031510:42:07"}}, 0, std::chrono::year(2024) / 3 / 15, "10:42:07", "", ""},
      {"date blank", {{8, "10:42"}}, 0, {}, "10:42", "", ""},
      {"date with a blank inside", {{0, " 2024031"}}, 0, std::chrono::year(2024) / 3 / 1, "", "", ""},
      {"before padded with NULs", {{101, "ab " + nul(200) + " c" + nul(49)}}, 0, {}, "", "ab " + nul(200) + " c", ""},
      {"before filling its first field", {{101, std::string(254, 'x')}}, 0, {}, "", std::string(254, 'x'), ""},
      {"before split over both fields", {{101, "y"}, {609, "z"}}, 0, {}, "", "y" + std::string(253, ' ') + "z", ""},
      {"after NULs then a byte", {{355, nul(250) + "q" + nul(4)}}, 0, {}, "", "", nul(250) + "q"},
      {"after only in its second field", {{709, "w"}}, 0, {}, "", "", std::string(254, ' ') + "w"},
      {"cut short", {{0, "2024010209:00:00"}}, 12, std::chrono::year(2024) / 1 / 2, "09:0", "", ""},
  };
  const std::size_t whole = journal::encode(journal::Entry{}).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string record(whole, ' ');
    for (const auto& [at, bytes] : c.put) record.replace(at, bytes.size(), bytes);
    const std::string_view given = std::string_view(record).substr(0, c.length ? c.length : whole);
    const journal::Entry e = journal::decode(given);
    EXPECT_EQ(e.date, c.date);
    EXPECT_EQ(e.time, c.time);
    EXPECT_EQ(e.before, c.before);
    EXPECT_EQ(e.after, c.after);
    EXPECT_EQ(e.note, "");
    // Decoded into an entry that held a longer one, nothing of that one stays.
    journal::Entry reused;
    reused.date = std::chrono::year(1999) / 1 / 1;
    reused.time = reused.user = reused.host = reused.routine = reused.table = reused.note = std::string(90, 'o');
    reused.before = reused.after = std::string(350, 'o');
    reused.recNo = 7;
    journal::decodeInto(given, reused);
    EXPECT_EQ(journal::encode(reused), journal::encode(e));
    EXPECT_EQ(reused.recNo, 0u);
  }
}

// The end of an image is found wherever its last byte lies, in either of its fields,
// under blanks or NULs, with the same padding inside it kept.
TEST(JournalEntries, AnImageEndsAtItsLastByteWhereverThatLies) {
  const std::size_t whole = journal::encode(journal::Entry{}).size();
  const std::size_t head = 254, rest = journal::maxImage() - head;  // BEFORE at 101, BEFOREX at 609
  for (char pad : {' ', '\0'})
    for (std::size_t n = 1; n <= journal::maxImage(); ++n) {
      SCOPED_TRACE(std::to_string(n) + (pad ? " under blanks" : " under NULs"));
      std::string image = std::string(1, 'x') + std::string(n - 1, pad);
      image.back() = 'y';
      std::string padded = image + std::string(journal::maxImage() - n, pad);
      std::string record(whole, ' ');
      record.replace(101, head, padded.substr(0, head));
      record.replace(609, rest, padded.substr(head));
      EXPECT_EQ(journal::decode(record).before, image);
    }
}

// Every change of a watched table is in the journal before the table, and replaying the
// journal backwards from the final table gives the first one.
TEST_F(JournalTest, AWatchedTableRecordsEveryChangeAndReplaysBackToItsStart) {
  Table::create(dir / "FACT.DB", store::factLayout());
  fillTable(dir / "FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10.00"}},
                              {{"YEAR", "2024"}, {"MONTH", "2"}, {"ORG", "2"}, {"SUMMA", "20.00"}},
                              {{"YEAR", "2024"}, {"MONTH", "3"}, {"ORG", "3"}, {"SUMMA", "30.00"}}});
  const Images start = tableImages(dir / "FACT.DB");
  // Declared outside the block because the table keeps a pointer to it through watch(); the
  // recorder has to outlive the table.
  auto rec = recorder();
  {
    auto t = Table::open(dir / "FACT.DB", OpenMode::Exclusive);
    t->watch(&rec);
    // These become records 4, 5 and 6. Record 6 is never filled and stands for the blank row that
    // the closing removes.
    for (int i = 0; i < 3; ++i) t->appendBlank();  // blank rows: no change
    t->goTo(1);
    t->setStr("SUMMA", "11.50");                     // =
    t->setStr("SUMMA", "11.50");                     // the same again: nothing
    t->goTo(2);
    t->deleteRecord();                               // -
    t->goTo(4);
    t->setStr("YEAR", "2024");                       // + (the first value of a blank row)
    t->setStr("SUMMA", "5.00");                      // =
    t->goTo(5);
    t->setStr("SUMMA", "7.00");                      // + (no month nor institution)
    t->goTo(3);
    t->setStr("MO", toCp866("ЗАК/ЗП"));              // = (the closing mark)
    // The closing: rows without year, month or institution go; blank ones unrecorded.
    const int y = t->fieldOrThrow("YEAR"), m = t->fieldOrThrow("MONTH"), o = t->fieldOrThrow("ORG");
    // Catches record 4 (no month), record 5 (no year) and the blank record 6. Only 4 and 5 had
    // contents, which gives the two "-" at the end of the expected actions.
    t->deleteWhere([&](const RecordView& r) { return r.num(y) == 0 || r.num(m) == 0 || r.num(o) == 0; });
    t->pack();
  }
  const auto all = entries();
  std::string actions;
  for (const auto& e : all) actions += e.action;
  EXPECT_EQ(actions, "=-+=+=--");
  for (const auto& e : all) {
    EXPECT_EQ(e.table, "FACT.DB");
    EXPECT_EQ(e.routine, "VVOD");
    EXPECT_EQ(e.user, toCp866("Иванова Н. П."));
    EXPECT_EQ(e.host, "BUH-2");
    EXPECT_EQ(e.time, "10:42:07");
  }

  // Less one byte for the deletion flag, which the images leave out. The replay pads each stored
  // image with blanks to this width before it looks it up.
  const std::size_t width = Table::open(dir / "FACT.DB", OpenMode::Shared)->recordLength() - 1;
  std::uint32_t missing = 0;
  const Images state = replayBackwards(tableImages(dir / "FACT.DB"), all, width, missing);
  EXPECT_EQ(missing, 0u) << "the table does not hold the record of this entry";
  EXPECT_EQ(state, start);
}

TEST_F(JournalTest, AChangeTheJournalCannotTakeIsNotMade) {
  Table::create(dir / "UCH.DB", store::layoutOf("UCH.DB"));
  fillTable(dir / "UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа"}}});
  // Something else under the journal's name: no entry can be written.
  Table::create(dir / journal::kJournalFile, {charField("NAME", 10)});
  const std::string before = readFile(dir / "UCH.DB");
  auto rec = recorder("S__UCH");
  {
    auto t = Table::open(dir / "UCH.DB", OpenMode::Exclusive);
    t->watch(&rec);
    t->goTop();
    // Caught by hand and not with EXPECT_THROW because the text is checked too. The message is in
    // CP866, so the words searched for are converted first.
    try {
      t->setStr("UCH", toCp866("Сад"));
      FAIL() << "the change was made";
    } catch (const DbfError& e) {
      EXPECT_NE(std::string(e.what()).find(toCp866("журнал изменений")), std::string::npos) << fromCp866(e.what());
    }
    // A refused write must also take back the value in the record buffer, or a later write of the
    // same record could carry it into the table.
    EXPECT_EQ(fromCp866(trimRight(t->str("UCH"))), "Школа") << "the record in memory is the stored one";
    EXPECT_THROW(t->deleteRecord(), DbfError);
  }
  // The first 32 bytes are skipped: that part of a DBF header holds the date of the last update,
  // which may differ without a record having changed.
  EXPECT_EQ(readFile(dir / "UCH.DB").substr(32), before.substr(32)) << "no record changed";
}

TEST_F(JournalTest, ATornLastRecordIsNoEntryAndTheNextWriterRepairsIt) {
  auto rec = recorder();
  for (const char* note : {"one", "two"}) {
    journal::Entry e;
    e.action = 'V';
    e.note = note;
    rec.record(e);
  }
  const fs::path file = dir / journal::kJournalFile;
  const auto whole = fs::file_size(file);
  {
    // A writer stopped in the middle of its record: half a record past the count.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    // The last byte of the file is the end mark, so the torn bytes start where the next record
    // would. The record count in the header is left at 2.
    f.seekp(static_cast<std::streamoff>(whole - 1));
    f << std::string(1500, 'Z');
  }
  // Readers go by the count in the header and not by the file size, so the torn bytes do not show
  // up as a third entry.
  ASSERT_EQ(entries().size(), 2u);
  journal::Entry e;
  e.action = 'V';
  e.note = "three";
  rec.record(e);
  const auto all = entries();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].note, "three");
  // The journal has 12 fields, so its header takes 32 + 12 * 32 + 1 = 417 bytes. Without that and
  // the end mark, what remains is two records.
  const std::size_t recLen = (whole - 1 - 32 - 12 * 32 - 1) / 2;  // header: 32 + a field each + terminator
  EXPECT_EQ(fs::file_size(file), whole + recLen) << "the torn bytes past the end are gone";
  // Other tools read it as a table of three records.
  EXPECT_EQ(Table::open(file, OpenMode::Shared)->recCount(), 3u);
}

TEST_F(JournalTest, WritersInSeveralProcessesAtOnceLoseAndMixNothing) {
  // Created before the forks, so that the children compete over appending alone and not over
  // creating the file.
  ASSERT_TRUE(journal::ensureJournal(dir));
  constexpr int kWriters = 6, kEach = 40;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit whatever happens. Returning would run the rest of the test
    // and the fixture's destructors a second time, in a copy of the parent. An exception becomes
    // exit status 1, which the parent checks.
    if (pid == 0) {
      int status = 0;
      try {
        auto rec = recorder();
        for (int i = 0; i < kEach; ++i) {
          journal::Entry e;
          e.action = '=';
          e.table = "LIMIT.DB";
          // Each writer fills its images with a letter of its own, so bytes of two writers mixed
          // in one record would show.
          e.before = std::string(200, static_cast<char>('a' + w));
          e.after = std::string(200, static_cast<char>('a' + w));
          e.note = std::to_string(w) + "/" + std::to_string(i);
          rec.record(e);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> notes;
  for (const auto& e : entries()) {
    // The note names the writer: "3/17" gives 'd', the letter that must fill both images of that
    // entry.
    const char w = static_cast<char>('a' + std::stoi(e.note.substr(0, e.note.find('/'))));
    EXPECT_EQ(e.before, std::string(200, w)) << e.note;
    EXPECT_EQ(e.after, std::string(200, w)) << e.note;
    notes.insert(e.note);
  }
  // Notes are unique, so 6 * 40 = 240 different ones must come back. An entry overwritten by
  // another process would leave fewer.
  EXPECT_EQ(notes.size(), static_cast<std::size_t>(kWriters * kEach));
}

// Writers appending while the journal is set aside again and again: once set aside, a
// file takes no entry more, and every entry is in one of the files exactly once.
TEST_F(JournalTest, AJournalSetAsideWhileOthersAppendTakesNoEntryAfterwards) {
  ASSERT_TRUE(journal::ensureJournal(dir));
  constexpr int kWriters = 3, kEach = 300, kSetAsides = 6;
  std::vector<std::pair<pid_t, int>> kids;  // each writer and how it ended
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        auto rec = recorder();
        for (int i = 0; i < kEach; ++i) {
          journal::Entry e;
          e.action = '=';
          e.table = "LIMIT.DB";
          e.note = std::to_string(w) + "/" + std::to_string(i);
          rec.record(e);
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    kids.emplace_back(pid, 0);
  }
  std::vector<std::pair<std::string, std::size_t>> aside;  // each file and what it held when set aside
  while (aside.size() < kSetAsides) {
    if (!fs::exists(dir / journal::kJournalFile)) {
      // Between two writers' entries the journal may be missing: the next one makes it.
      bool writing = false;
      for (auto& [k, status] : kids)
        if (k != 0 && ::waitpid(k, &status, WNOHANG) == 0) writing = true;
        else k = 0;
      if (!writing) break;
      continue;
    }
    const std::string name = journal::setAside(dir, std::chrono::year(2024) / 3 / 15);
    aside.emplace_back(name, journal::readAll(dir / name).size());
  }
  for (auto& [k, status] : kids) {
    if (k != 0) ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> notes;
  std::size_t all = 0;
  for (const auto& [name, held] : aside) {
    const auto now = journal::readAll(dir / name);
    EXPECT_EQ(now.size(), held) << name << " took entries after it was set aside";
    for (const auto& e : now) notes.insert(e.note);
    all += now.size();
  }
  if (fs::exists(dir / journal::kJournalFile))
    for (const auto& e : entries()) {
      notes.insert(e.note);
      ++all;
    }
  EXPECT_EQ(notes.size(), static_cast<std::size_t>(kWriters * kEach));
  EXPECT_EQ(all, static_cast<std::size_t>(kWriters * kEach));
}

}  // namespace
}  // namespace zatrax::test
