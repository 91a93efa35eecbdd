// The entry run's closing on a table written by other tools too: which rows count as
// lacking a year, a month or an institution, whatever the form of the zero, and the
// table and FACT.DBK left as one sorted file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "platform/dbf_table.h"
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

TEST(ClosingSort, RowsWithAZeroInAnyFormGoTheRestIsSortedIntoBothFiles) {
  const std::vector<Row> rows = {
      {"2024", "12", "  2", true},  {"2024", " 3", "  1", true},  {"2024", " 3", "  0", false},
      {"2024", " 3", "   ", false}, {"2024", " 3", "0  ", false}, {"2024", " 3", "1  ", true},
      {"2024", " 3", " -1", true},  {"2024", " 3", "-0 ", false}, {"2024", "00", "  1", false},
      {"   0", " 3", "  1", false}, {"2023", " 3", "001", true},  {"    ", "  ", "   ", false},
      {"2024", " 1", " 0 ", false},
  };
  fs::path dir = fs::temp_directory_path() / ("zatrax-closing-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  {
    DbfWriter w(dir / "FACT.DB", zatrax::store::factLayout());
    const Layout& l = w.layout();
    auto at = [&](const char* name) {
      for (const auto& f : l)
        if (f.name == name) return 1 + static_cast<std::size_t>(f.offset);
      return std::size_t{0};
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string image(w.recordLength(), ' ');
      image.replace(at("YEAR"), 4, rows[i].year);
      image.replace(at("MONTH"), 2, rows[i].month);
      image.replace(at("ORG"), 3, rows[i].org);
      std::string amount = std::to_string(i) + ".00";
      image.replace(at("SUMMA") + 12 - amount.size(), amount.size(), amount);
      w.add(image.data());
    }
    w.commit();
  }
  {
    WorkAreas db;
    db.use(dir / "FACT.DB", OpenMode::Exclusive, "FACT");
    zatrax::entry::closeEntryTable(db, "FACT", dir / "FACT.DBK");
  }
  // Sorted on year, month, source, institution: row 10 (2023) first, then the March
  // rows by institution (-1 before 1), then December.
  std::vector<std::string> got;
  auto t = Table::open(dir / "FACT.DB", OpenMode::Shared);
  t->forEach([&](const RecordView& r) { got.push_back(formatMoney(r.money(t->fieldOrThrow("SUMMA")))); });
  EXPECT_EQ(got, (std::vector<std::string>{"10.00", "6.00", "1.00", "5.00", "0.00"}));
  std::size_t kept = 0;
  for (const Row& r : rows) kept += r.kept ? 1 : 0;
  EXPECT_EQ(got.size(), kept);
  EXPECT_EQ(fileBytes(dir / "FACT.DB"), fileBytes(dir / "FACT.DBK")) << "the sorted copy is the table";
  t.reset();
  fs::remove_all(dir);
}

}  // namespace
