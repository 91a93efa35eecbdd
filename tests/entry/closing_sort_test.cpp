// The entry run's closing on a table written by other tools too: which rows count as
// lacking a year, a month or an institution, whatever the form of the zero, and the
// table and FACT.DBK left as one sorted file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "journal/journal_table.h"
#include "journal/recorder.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "platform/pause_points.h"
#include "platform/peer_process.h"
#include "platform/work_areas.h"
#include "store/catalogue.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

struct Row {
  const char* year;   // 4 characters
  const char* month;  // 2
  const char* org;    // 3
  bool kept;
};

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// FACT.DB at `dir` with one row for each (year, month, institution) text, SUMMA the
// row's number.
void writeFact(const fs::path& dir, const std::vector<std::array<std::string, 3>>& rows) {
  DbfWriter w(dir / "FACT.DB", zatrax::store::factLayout());
  const Layout& l = w.layout();
  auto at = [&](const char* name) {
    for (const auto& f : l)
      if (f.name == name) return 1 + static_cast<std::size_t>(f.offset);
    return std::size_t{0};
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string image(w.recordLength(), ' ');
    image.replace(at("YEAR"), 4, rows[i][0]);
    image.replace(at("MONTH"), 2, rows[i][1]);
    image.replace(at("ORG"), 3, rows[i][2]);
    std::string amount = std::to_string(i) + ".00";
    image.replace(at("SUMMA") + 12 - amount.size(), amount.size(), amount);
    w.add(image.data());
  }
  w.commit();
}

void closeFact(const fs::path& dir) {
  WorkAreas db;
  db.use(dir / "FACT.DB", OpenMode::Exclusive, "FACT");
  zatrax::entry::closeEntryTable(db, "FACT", dir / "FACT.DBK");
}

std::vector<std::string> amounts(const fs::path& table) {
  std::vector<std::string> got;
  auto t = Table::open(table, OpenMode::Shared);
  t->forEach([&](const RecordView& r) { got.push_back(formatMoney(r.money(t->fieldOrThrow("SUMMA")))); });
  return got;
}

fs::path freshFolder() {
  fs::path dir = fs::temp_directory_path() / ("zatrax-closing-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

TEST(ClosingSort, RowsWithAZeroInAnyFormGoTheRestIsSortedIntoBothFiles) {
  const std::vector<Row> rows = {
      {"2024", "12", "  2", true},  {"2024", " 3", "  1", true},  {"2024", " 3", "  0", false},
      {"2024", " 3", "   ", false}, {"2024", " 3", "0  ", false}, {"2024", " 3", "1  ", true},
      {"2024", " 3", " -1", true},  {"2024", " 3", "-0 ", false}, {"2024", "00", "  1", false},
      {"   0", " 3", "  1", false}, {"2023", " 3", "001", true},  {"    ", "  ", "   ", false},
      {"2024", " 1", " 0 ", false}, {"2 24", " 2", "  7", true},  {"2024", " 2", "0x7", false},
      {"2024", " 2", "\t 7", false}, {"2O24", " 2", "  7", true},
  };
  fs::path dir = freshFolder();
  std::vector<std::array<std::string, 3>> texts;
  for (const Row& r : rows) texts.push_back({r.year, r.month, r.org});
  writeFact(dir, texts);
  closeFact(dir);
  // Sorted on year, month, source, institution: the years read as 2 (rows 13 and 16, in
  // their order) first, then row 10 (2023), then the March rows by institution (-1
  // before 1), then December.
  std::vector<std::string> got = amounts(dir / "FACT.DB");
  EXPECT_EQ(got, (std::vector<std::string>{"13.00", "16.00", "10.00", "6.00", "1.00", "5.00", "0.00"}));
  std::size_t kept = 0;
  for (const Row& r : rows) kept += r.kept ? 1 : 0;
  EXPECT_EQ(got.size(), kept);
  EXPECT_EQ(fileBytes(dir / "FACT.DB"), fileBytes(dir / "FACT.DBK")) << "the sorted copy is the table";
  fs::remove_all(dir);
}

// Texts of every kind in the three fields: a row stays exactly when the engine reads
// none of them as 0.
TEST(ClosingSort, ARowStaysExactlyWhenNoneOfTheThreeNumbersReadsAsZero) {
  std::mt19937 rnd(17);
  auto text = [&](std::size_t width) {
    std::string s;
    if (rnd() % 2) {  // the stored form, zero among the values
      s = std::to_string(rnd() % 3 == 0 ? 0 : rnd() % 1000);
      s = s.size() > width ? s.substr(0, width) : std::string(width - s.size(), ' ') + s;
    } else {
      static const char kinds[] = " 0123456789-+.x\t";
      for (std::size_t i = 0; i < width; ++i) s += kinds[rnd() % (sizeof kinds - 1)];
    }
    return s;
  };
  std::vector<std::array<std::string, 3>> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back({text(4), text(2), text(3)});
  fs::path dir = freshFolder();
  writeFact(dir, texts);
  std::set<std::string> expected;
  {
    auto t = Table::open(dir / "FACT.DB", OpenMode::Shared);
    int year = t->fieldOrThrow("YEAR"), month = t->fieldOrThrow("MONTH"), org = t->fieldOrThrow("ORG");
    t->forEach([&](const RecordView& r) {
      if (r.num(year) != 0 && r.num(month) != 0 && r.num(org) != 0)
        expected.insert(formatMoney(r.money(t->fieldOrThrow("SUMMA"))));
    });
  }
  ASSERT_GT(expected.size(), 100u);
  ASSERT_LT(expected.size(), texts.size() - 100);
  closeFact(dir);
  std::vector<std::string> got = amounts(dir / "FACT.DB");
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
  fs::remove_all(dir);
}

// The closing replaces FACT.DB while it still holds it: another workstation that tries
// to open the table at that moment finds it busy.
TEST(ClosingSort, NoOtherCopyOpensTheTableWhileItIsReplaced) {
  const fs::path dir = freshFolder();
  writeFact(dir, {{"2024", " 2", "  1"}, {"2024", " 1", "  1"}, {"    ", "  ", "   "}});
  std::vector<int> peerResults;
  {
    PauseHookScope hook([&](PausePoint p, const fs::path& table) {
      if (p != PausePoint::BeforeReplace || upperAscii(table.filename().string()) != "FACT.DB") return;
      for (const char* mode : {"exclusive", "shared"})
        peerResults.push_back(zatrax::test::runPeer({"try", table.string(), mode}));
    });
    closeFact(dir);
  }
  EXPECT_EQ(peerResults, (std::vector<int>{2, 2})) << "refused as locked, both ways";
  EXPECT_EQ(amounts(dir / "FACT.DB"), (std::vector<std::string>{"1.00", "0.00"}));
  EXPECT_EQ(zatrax::test::runPeer({"try", (dir / "FACT.DB").string(), "exclusive"}), 0) << "free once closed";
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The folder's journal, its clock held on 15 March 2024.
zatrax::journal::Recorder recorderAt(const fs::path& dir) {
  return zatrax::journal::Recorder(dir, {"u", "h"}, [] {
    return zatrax::journal::Moment{std::chrono::year(2024) / 3 / 15, "10:00:00"};
  });
}

// A sort that cannot write FACT.DBK, with the journal watching: the incomplete row
// holding data is still deleted through the journal, and the blank rows go.
TEST(ClosingSort, ASortThatFailsStillJournalsTheRowsItDeletes) {
  const fs::path dir = freshFolder();
  writeFact(dir, {{"2024", " 3", "  1"}, {"    ", " 3", "  2"}});
  ASSERT_TRUE(zatrax::journal::ensureJournal(dir));
  fs::create_directory(dir / "FACT.DBK");
  zatrax::journal::Recorder journal = recorderAt(dir);
  {
    WorkAreas db;
    Table& t = db.use(dir / "FACT.DB", OpenMode::Exclusive, "FACT");
    for (int i = 0; i < 3; ++i) t.appendBlank();
    t.watch(&journal);
    EXPECT_THROW(zatrax::entry::closeEntryTable(db, "FACT", dir / "FACT.DBK"), std::exception);
  }
  EXPECT_EQ(amounts(dir / "FACT.DB"), (std::vector<std::string>{"0.00"}));
  const auto entries = zatrax::journal::readAll(dir / "IZMEN.DB");
  ASSERT_EQ(entries.size(), 1u) << "the deleted row holding data, and no blank one";
  EXPECT_EQ(entries[0].action, '-');
  EXPECT_EQ(entries[0].before.substr(0, 4), "    ");
  fs::remove_all(dir);
}

// A journal that cannot take the closing's deletions: the blank rows go all the same,
// the row holding data stays, nothing is sorted, and the user is told how many stayed.
TEST(ClosingSort, AJournalThatFailsLeavesTheRowsHoldingDataAndTakesTheBlankOnes) {
  const fs::path dir = freshFolder();
  writeFact(dir, {{"2024", " 3", "  1"}, {"    ", " 3", "  2"}});
  { std::ofstream(dir / "IZMEN.DB", std::ios::binary) << "not a table"; }
  zatrax::journal::Recorder journal = recorderAt(dir);
  {
    WorkAreas db;
    Table& t = db.use(dir / "FACT.DB", OpenMode::Exclusive, "FACT");
    for (int i = 0; i < 3; ++i) t.appendBlank();
    t.watch(&journal);
    try {
      zatrax::entry::closeEntryTable(db, "FACT", dir / "FACT.DBK");
      ADD_FAILURE() << "the closing went on without its journal";
    } catch (const zatrax::entry::ClosingWithoutJournal& e) {
      EXPECT_EQ(e.kept, 1u);
    }
  }
  EXPECT_EQ(amounts(dir / "FACT.DB"), (std::vector<std::string>{"0.00", "1.00"}));
  EXPECT_EQ(fileBytes(dir / "IZMEN.DB"), "not a table");
  EXPECT_FALSE(fs::exists(dir / "FACT.DBK"));
  fs::remove_all(dir);
}

}  // namespace
