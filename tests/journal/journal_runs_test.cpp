// The journal window read in runs side by side shows what it shows read in one: the same
// rows in the same order, records typed in one sitting joined across the runs' edges,
// the same filter's rows and count, and the same message when the journal cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entry/entry_fixture.h"
#include "journal/journal_table.h"
#include "journal/recorder.h"
#include "journalview/journal_rows.h"
#include "platform/dbf_error.h"
#include "platform/dbf_table.h"
#include "platform/scan_parts.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

class JournalRunsTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    fill("FACT.DB", {row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "10.00"), row(2024, 1, 1, 2, "МО-1", "210", "211", 2, "20.00"),
                     row(2024, 2, 2, 1, "МО-2", "220", "221", 10, "30.00")});
    fill("LIMIT.DB", {{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "2"}, {"KOD", "210"}, {"PODKOD", "211"},
                       {"STATN", "1"}, {"SUMMA", "100.00"}, {"SUMMA1", "50.00"}, {"SUMMA2", "0"}},
                      {{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "1"}, {"KOD", "210"}, {"PODKOD", "211"},
                       {"STATN", "1"}, {"SUMMA", "10.00"}, {"SUMMA1", "75.25"}, {"SUMMA2", "0"}}});
    writeJournal();
  }
  void TearDown() override {
    setScanPartsForTesting(0, 0);
    EntryTest::TearDown();
  }
  std::string image(const std::string& table, std::uint32_t recNo) {
    auto t = Table::open(db(table), OpenMode::Shared);
    t->goTo(recNo);
    return std::string(t->record().data() + 1, t->recordLength() - 1);
  }
  // Entries of three tables by two users over three days, oldest first: records typed in
  // one sitting of one to four steps, changes, deletions, a sitting broken by another
  // user; then two records never written by the program, one inside a sitting.
  void writeJournal() {
    const std::vector<std::string> tables = {"FACT.DB", "LIMIT.DB", "UCH.DB"};
    std::vector<journal::Entry> out;
    for (int i = 0; i < 40; ++i) {
      const std::string table = tables[static_cast<std::size_t>(i % 3)];
      const std::uint32_t records = table == "FACT.DB" ? 3 : 2;
      journal::Entry e;
      e.date = std::chrono::year(2024) / 3 / (10 + i / 15);
      e.time = "10:00:00";
      e.user = toCp866(i % 5 == 4 ? "Петрова" : "Иванова");
      e.host = "BUH-1";
      e.routine = "VVOD";
      e.table = table;
      const std::string a = image(table, 1 + static_cast<std::uint32_t>(i) % records);
      const std::string b = image(table, 1 + static_cast<std::uint32_t>(i + 1) % records);
      if (i % 4 == 1) {
        e.action = '+';
        e.after = a;
        out.push_back(e);
        // The steps of its typing: each takes the record as the one before left it.
        for (int step = 0; step < i % 5; ++step) {
          journal::Entry s = e;
          s.action = '=';
          s.note = journal::typingNote();
          s.before = out.back().after;
          s.after = image(table, 1 + static_cast<std::uint32_t>(i + step + 1) % records);
          if (step == 2) s.user = toCp866("Петрова");  // another's change ends the sitting
          out.push_back(s);
        }
        continue;
      }
      e.action = i % 4 == 3 ? '-' : '=';
      e.before = a;
      if (e.action == '=') e.after = b;
      out.push_back(e);
    }
    journal::appendEntries(ctx->pathDb(), out);
    // Two records no entries: one alone, one a step of a sitting.
    const fs::path file = db(journal::kJournalFile);
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char*>(h), sizeof h);
    const std::uint64_t headerLen = h[8] | (h[9] << 8), recLen = h[10] | (h[11] << 8);
    for (std::uint64_t recNo : {8u, 28u}) {
      f.seekp(static_cast<std::streamoff>(headerLen + (recNo - 1) * recLen));
      f.put('*');
    }
  }
  // All the window shows: every row's line, the status, and the row of every entry.
  std::vector<std::string> shown(journalview::JournalRows& rows) {
    std::vector<std::string> out = {rows.status()};
    for (std::size_t i = 0; i < rows.count(); ++i) out.push_back(rows.row(i));
    for (std::uint32_t recNo = 1; recNo <= 80; ++recNo)
      out.push_back(std::to_string(recNo) + ": " + (rows.rowOf(recNo) ? std::to_string(*rows.rowOf(recNo)) : "-"));
    return out;
  }
  std::vector<std::vector<std::string>> everyFilter(journalview::JournalRows& rows) {
    std::vector<std::vector<std::string>> out;
    for (const auto& f : filters()) {
      rows.setFilter(f);
      out.push_back(shown(rows));
    }
    return out;
  }
  static std::vector<journalview::JournalFilter> filters() {
    auto text = [](const char* t) {
      journalview::JournalFilter f;
      f.text = toCp866(t);
      return f;
    };
    journalview::JournalFilter none, table, action, user, days;
    table.table = toCp866("смет");
    action.action = toCp866("добав");
    user.user = toCp866("петр");
    days.from = std::chrono::year(2024) / 3 / 11;
    days.to = std::chrono::year(2024) / 3 / 11;
    return {none, text("10,00"), text("школа"), text("75,25"), table, action, user, days};
  }
};

TEST_F(JournalRunsTest, ReadInRunsShowsTheSameRowsInTheSameOrder) {
  journalview::JournalRows whole(ctx->pathDb());
  const auto want = everyFilter(whole);
  ASSERT_GT(whole.total(), 20u);
  ASSERT_LT(whole.total(), 55u) << "the sittings are rows of several entries";
  // Each filter lets some rows through and keeps others back.
  for (std::size_t i = 1; i < want.size(); ++i) {
    whole.setFilter(filters()[i]);
    EXPECT_GT(whole.count(), 1u) << i;
    EXPECT_LT(whole.count(), whole.total()) << i;
  }
  const std::pair<std::size_t, std::size_t> splits[] = {{1, 1}, {1, 4}, {2, 3}, {3, 2}, {5, 4}, {7, 4}};
  for (const auto& [perRun, threads] : splits) {
    SCOPED_TRACE(std::to_string(perRun) + " per run, " + std::to_string(threads) + " threads");
    setScanPartsForTesting(perRun, threads);
    journalview::JournalRows split(ctx->pathDb());
    EXPECT_EQ(split.total(), whole.total());
    const auto got = everyFilter(split);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "filter " << i;
  }
}

TEST_F(JournalRunsTest, AJournalCutShortWhileShownIsSaidTheSameReadInRuns) {
  for (std::size_t perRun : {0u, 3u}) {
    SCOPED_TRACE(perRun);
    setScanPartsForTesting(perRun, perRun == 0 ? 0 : 4);
    journalview::JournalRows rows(ctx->pathDb());
    const fs::path file = db(journal::kJournalFile);
    const auto size = fs::file_size(file);
    fs::resize_file(file, size / 2);
    journalview::JournalFilter f;
    f.text = "10";
    try {
      rows.setFilter(f);
      ADD_FAILURE() << "no failure said";
    } catch (const DbfError& e) {
      EXPECT_EQ(fromCp866(e.what()), "Ошибка чтения журнала изменений IZMEN.DB!");
    }
    fs::resize_file(file, size);
  }
}

}  // namespace
}  // namespace zatrax::test
