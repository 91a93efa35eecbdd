// Sorting a table into a new file: ascending on the keys, numbers by value, text byte
// by byte (CP866 letters above the Latin ones), equal keys in record order, deleted
// records left out; sorting in place leaves the table and its sorted copy alike. Checked
// against a plain reference sort over random tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dbf_io.h"
#include "platform/dbf_table.h"
#include "platform/pause_points.h"
#include "platform/scan_parts.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

class SortToTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zatrax-sort-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

const Layout kLayout = {numField("YEAR", 4),  numField("MONTH", 2),  numField("BILL", 2),
                        numField("ORG", 3),   charField("MO", 10),   charField("KOD", 3),
                        charField("PODKOD", 3), numField("STATN", 4), numField("SUMMA", 12, 2),
                        numField("TINY", 1),  numField("WIDE", 20),  charField("LONGTEXT", 40),
                        numField("RATE", 8, 3), numField("BIG", 18)};

// A value for the field, in the stored form or in a form other tools write.
std::string randomText(std::mt19937& rnd, const FieldDef& f) {
  auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  if (f.type == 'C') {
    static const std::string letters[] = {"", " ", "A", "a", "Z", "\x80", "\xA0", "\xE0", "\xF1", "0", "9", "-"};
    std::string s;
    int len = pick(std::min(f.length, 5) + 1);
    for (int i = 0; i < len; ++i) s += letters[pick(12)];
    return s.substr(0, static_cast<std::size_t>(f.length));
  }
  switch (pick(10)) {
    case 0: return "";
    case 1: return "-";
    default: break;
  }
  std::int64_t limit = 1;
  for (int i = 0; i < std::min(f.length - (f.decimals ? f.decimals + 1 : 0) - 1, 17); ++i) limit *= 10;
  std::int64_t v = static_cast<std::int64_t>(rnd() % static_cast<unsigned>(std::min<std::int64_t>(limit, 1000000)));
  if (pick(4) == 0 && f.length >= 2) v = -v;
  if (pick(7) == 0) v = limit - 1;  // the widest value the field holds
  std::string s = formatDecimal(v, f.decimals);
  if (f.decimals && pick(6) == 0) std::replace(s.begin(), s.end(), '.', ',');
  // Whole numbers written without the decimals, up to the full width of the field:
  // such a value reaches 10^(width + decimals) once read at the field's scale.
  if (f.decimals && pick(6) == 0) s = std::string(static_cast<std::size_t>(1 + pick(f.length)), static_cast<char>('1' + pick(9)));
  return s.size() <= static_cast<std::size_t>(f.length) ? s : std::string();
}

struct TableCase {
  std::vector<std::string> keys;
  std::size_t perRun = 0;  // records of a run of the keys' building and marking; 0: as for real
};

class SortToCases : public SortToTest, public ::testing::WithParamInterface<TableCase> {
 protected:
  void SetUp() override {
    SortToTest::SetUp();
    setScanPartsForTesting(GetParam().perRun, GetParam().perRun ? 3 : 0);
  }
  void TearDown() override {
    setScanPartsForTesting(0, 0);
    SortToTest::TearDown();
  }
  // Record images written as any DBF tool may have written them; their table at source().
  std::vector<std::string> writeRandomTable() {
    std::mt19937 rnd(20240315);
    std::vector<std::string> images;
    DbfWriter w(source(), layout);
    for (int i = 0; i < 3000; ++i) {
      std::string image(recLen, ' ');
      for (const FieldDef& f : layout) {
        // Few distinct values per field, so that many records tie on the leading keys.
        std::string text = rnd() % 3 ? randomText(rnd, f) : std::string();
        bool leftAligned = f.type == 'C' || rnd() % 8 == 0;
        std::size_t at = 1 + static_cast<std::size_t>(f.offset) +
                         (leftAligned ? 0 : static_cast<std::size_t>(f.length) - text.size());
        image.replace(at, text.size(), text);
      }
      if (rnd() % 10 == 0) image[0] = '*';
      w.add(image.data());
      images.push_back(image);
    }
    w.commit();
    return images;
  }

  // The kept records' positions in the order a plain stable sort on the keys gives.
  std::vector<std::size_t> referenceOrder(const std::vector<std::string>& images, const RecordPredicate& keep) {
    std::vector<int> fields;
    for (const auto& k : GetParam().keys)
      for (std::size_t f = 0; f < layout.size(); ++f)
        if (layout[f].name == k) fields.push_back(static_cast<int>(f));
    auto view = [&](std::size_t i) { return RecordView(layout, images[i].data()); };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < images.size(); ++i)
      if (images[i][0] != '*' && (!keep || keep(view(i)))) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      for (int f : fields) {
        const FieldDef& d = layout[static_cast<std::size_t>(f)];
        if (d.type == 'N') {
          auto x = dbf::readScaled(view(a).raw(f), d.decimals), y = dbf::readScaled(view(b).raw(f), d.decimals);
          if (x != y) return x < y;
        } else {
          int c = std::memcmp(view(a).raw(f).data(), view(b).raw(f).data(), view(a).raw(f).size());
          if (c != 0) return c < 0;
        }
      }
      return false;
    });
    return order;
  }

  void expectRecords(const fs::path& table, const std::vector<std::string>& images,
                     const std::vector<std::size_t>& order) {
    auto out = Table::open(table, OpenMode::Shared);
    ASSERT_EQ(out->recCount(), order.size());
    std::size_t i = 0;
    out->forEach([&](const RecordView& r) {
      ASSERT_LT(i, order.size());
      EXPECT_EQ(std::string(r.data(), recLen), images[order[i]]) << "position " << i;
      ++i;
    });
    EXPECT_EQ(i, order.size());
  }

  const Layout layout = normalizeLayout(kLayout);
  const std::size_t recLen = 1 + static_cast<std::size_t>(layout.back().offset + layout.back().length);
  fs::path source() const { return dir / "SRC.DB"; }
};

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(SortToCases, MatchesAReferenceSort) {
  auto images = writeRandomTable();
  EXPECT_EQ(Table::open(source(), OpenMode::Exclusive)->sortTo(dir / "OUT.DBK", GetParam().keys),
            referenceOrder(images, nullptr).size());
  expectRecords(dir / "OUT.DBK", images, referenceOrder(images, nullptr));
}

// In place, with records left out on the way: the table and the copy are the same file.
TEST_P(SortToCases, InPlaceLeavesOutWhatKeepRefusesAndLeavesTheSameCopy) {
  auto images = writeRandomTable();
  const int month = 1;  // MONTH
  RecordPredicate keep = [&](const RecordView& r) { return r.num(month) != 0; };
  auto order = referenceOrder(images, keep);
  ASSERT_LT(order.size(), referenceOrder(images, nullptr).size()) << "the predicate refuses some";
  EXPECT_EQ(Table::open(source(), OpenMode::Exclusive)->sortInPlace(dir / "OUT.DBK", GetParam().keys, keep),
            order.size());
  expectRecords(source(), images, order);
  EXPECT_EQ(fileBytes(source()), fileBytes(dir / "OUT.DBK"));
}
// A record the quick test takes is kept unasked; `keep` sees the others, in order.
TEST_P(SortToCases, InPlaceAsksKeepOnlyOfWhatTheQuickTestLeaves) {
  auto images = writeRandomTable();
  const int month = 1, tiny = 9;  // MONTH, TINY
  RecordPredicate keep = [&](const RecordView& r) { return r.num(month) != 0; };
  RecordPredicate sure = [&](const RecordView& r) { return r.num(tiny) > 4 && r.num(month) != 0; };
  std::vector<std::string> asked;
  RecordPredicate noting = [&](const RecordView& r) {
    asked.emplace_back(r.data(), recLen);
    return keep(r);
  };
  std::vector<std::string> want;
  for (const auto& image : images)
    if (image[0] != '*' && !sure(RecordView(layout, image.data()))) want.push_back(image);
  ASSERT_LT(want.size(), images.size()) << "the quick test takes some";
  auto order = referenceOrder(images, keep);
  EXPECT_EQ(Table::open(source(), OpenMode::Exclusive)->sortInPlace(dir / "OUT.DBK", GetParam().keys, noting, nullptr, sure),
            order.size());
  expectRecords(source(), images, order);
  EXPECT_EQ(asked, want);
}

INSTANTIATE_TEST_SUITE_P(
    KeyLists, SortToCases,
    ::testing::Values(TableCase{{"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"}},
                      TableCase{{"SUMMA"}}, TableCase{{"KOD"}}, TableCase{{"TINY", "WIDE", "BIG"}},
                      TableCase{{"LONGTEXT", "RATE", "MO"}}, TableCase{{"RATE", "SUMMA"}},
                      TableCase{{"MO", "SUMMA", "LONGTEXT", "STATN"}},
                      // In runs side by side: one record a run, and runs of uneven ends.
                      TableCase{{"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"}, 1},
                      TableCase{{"YEAR", "MONTH", "BILL", "ORG", "MO", "KOD", "PODKOD", "STATN"}, 7},
                      TableCase{{"LONGTEXT", "RATE", "MO"}, 7}, TableCase{{"SUMMA"}, 1000},
                      // Keys whose order fits one word, sorted by digits in runs side by side.
                      TableCase{{"KOD"}, 1}, TableCase{{"SUMMA"}, 7}),
    [](const auto& info) {
      // YEAR_MONTH_…: the key fields in their order, then the run length when split.
      std::string n;
      for (const auto& k : info.param.keys) n += (n.empty() ? "" : "_") + std::string(k);
      if (info.param.perRun) n += "_runs" + std::to_string(info.param.perRun);
      return n;
    });

TEST_F(SortToTest, InPlaceLeavesTheTableAsItWasWhenTheCopyCannotBeWritten) {
  DbfWriter w(dir / "T.DB", kLayout);
  std::string image(w.recordLength(), ' ');
  for (const char* year : {"2025", "2024"}) {
    image.replace(1, 4, year);
    w.add(image.data());
  }
  w.commit();
  const std::string before = fileBytes(dir / "T.DB");
  fs::create_directory(dir / "T.DBK");
  {
    auto t = Table::open(dir / "T.DB", OpenMode::Exclusive);
    EXPECT_THROW(t->sortInPlace(dir / "T.DBK", {"YEAR"}), DbfError);
  }
  EXPECT_EQ(fileBytes(dir / "T.DB"), before);
  EXPECT_TRUE(fs::is_directory(dir / "T.DBK")) << "what stood under the name stays";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"T.DB", "T.DBK"})) << "no work file left";
  EXPECT_THROW(Table::open(dir / "T.DB", OpenMode::Shared)->sortInPlace(dir / "T2.DBK", {"YEAR"}), DbfError)
      << "the table is rewritten: exclusive use only";
}

TEST_F(SortToTest, EmptyTableGivesAnEmptySortedCopy) {
  Table::create(dir / "E.DB", kLayout);
  Table::open(dir / "E.DB", OpenMode::Exclusive)->sortTo(dir / "E.DBK", {"YEAR", "MO"});
  EXPECT_EQ(Table::open(dir / "E.DBK", OpenMode::Shared)->recCount(), 0u);
}

// Another program cuts the table short while it is open here: the sort reads the table
// where the system's cache holds it, and a page gone from under it must give a read
// error, never a crash, and nothing made from it may stand. Cut before the sort starts
// and between its reading of the keys and its copying of the records; by whole pages
// and by a few records within the last page, which reads as zeros without any fault.
TEST_F(SortToTest, TableCutShortMeanwhileIsAReadErrorAndNothingStands) {
  for (bool during : {false, true}) {
    for (std::uint32_t keep : {100u, 1999u}) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(std::to_string(keep) + (inPlace ? " in place" : " to a copy") +
                     (during ? ", while sorting" : ", before"));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::uint64_t cutAt = 0;
        {
          DbfWriter w(dir / "T.DB", kLayout);
          std::string image(w.recordLength(), ' ');
          for (int i = 0; i < 2000; ++i) {
            image.replace(1, 4, std::to_string(2000 + i % 25));
            w.add(image.data());
          }
          w.commit();
          cutAt = fs::file_size(dir / "T.DB") - 1 - (2000 - keep) * w.recordLength();
        }
        auto t = Table::open(dir / "T.DB", OpenMode::Exclusive);
        std::string cut;
        auto cutNow = [&] {
          fs::resize_file(dir / "T.DB", cutAt);
          cut = fileBytes(dir / "T.DB");
        };
        bool cutWhileSorting = false;
        PauseHookScope hook([&](PausePoint p, const fs::path&) {
          if (!during || p != PausePoint::SortKeysBuilt || cutWhileSorting) return;
          cutNow();
          cutWhileSorting = true;
        });
        if (!during) cutNow();
        if (inPlace) {
          EXPECT_THROW(t->sortInPlace(dir / "T.DBK", {"YEAR"}), DbfError);
        } else {
          EXPECT_THROW(t->sortTo(dir / "S.DB", {"YEAR"}), DbfError);
        }
        EXPECT_EQ(cutWhileSorting, during);
        t.reset();
        EXPECT_EQ(fileBytes(dir / "T.DB"), cut) << "the table stays as the other program left it";
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"T.DB"}) << "no sorted copy and no work file";
      }
    }
  }
}

TEST_F(SortToTest, ASharedTableIsNotSorted) {
  DbfWriter w(dir / "T.DB", kLayout);
  std::string image(w.recordLength(), ' ');
  w.add(image.data());
  w.commit();
  auto t = Table::open(dir / "T.DB", OpenMode::Shared);
  EXPECT_THROW(t->sortTo(dir / "S.DB", {"YEAR"}), DbfError) << "another user could change it between the two reads";
  EXPECT_FALSE(fs::exists(dir / "S.DB"));
}

}  // namespace
