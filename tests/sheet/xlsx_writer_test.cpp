// The spreadsheet writer, checked through openpyxl: cells, styles, outline and print setup,
// and a failed write that leaves nothing behind.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp866.h"
#include "sheet/sheet.h"
#include "sheet/xlsx_writer.h"
#include "support/sheet_check.h"

namespace zatrax::test {
namespace {

using json = nlohmann::json;
using platform::Money;
using platform::ru;
using sheet::RowKind;

// Works like any per-test folder fixture: clearing the directory first matters because a reused
// process id could meet leftovers, and the entry count in the failed-write test relies on starting
// empty.
class XlsxWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zatrax-xlsx-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The assertions count these rows from zero: 0 title, 1 heading, 2 blank, 3 header, 4 to 6 body,
  // 7 total. Adding or moving a row shifts the cell lookups as well as the print title and freeze
  // positions.
  static sheet::Sheet sample() {
    sheet::Sheet s;
    s.title = ru("Фактические расходы");
    s.period = sheet::periodName(2025, 1, 6);
    s.orientation = sheet::Orientation::Landscape;
    s.add(RowKind::Title).text(ru("ФАКТИЧЕСКИЕ РАСХОДЫ"));
    s.add(RowKind::Heading).text(ru("ВСЕ УЧРЕЖДЕНИЯ"));
    s.add(RowKind::Blank);
    s.add(RowKind::Header).text(ru("Статья")).text(ru("Наименование")).text(ru("Сумма"));
    // The second argument of add is the outline level, 2 here against 1 for the total below. The
    // trailing blanks in the name are deliberate, since the test expects them gone from the cell.
    s.add(RowKind::Body, 2).text("211").text(ru("Заработная плата   ")).amount(Money(123456789));
    s.add(RowKind::Body, 2).text("212").text(ru("Прочие")).amount(Money(-1050));
    s.add(RowKind::Body, 2).text("213").text(ru("Пусто")).amountOrBlank(Money());
    // The skip leaves column 0 empty so that the amount stays in column 2 under the others.
    // 123456789 - 1050 = 123455739 kopecks, read back as 1234557.39.
    s.add(RowKind::Total, 1).skip().text(ru("ИТОГО СТАТЬЯ")).amount(Money(123456789 - 1050));
    return s;
  }

  std::filesystem::path dir;
};

TEST_F(XlsxWriterTest, CellsStylesOutlineAndPrintSetupAsOpenpyxlReadsThem) {
  auto file = dir / "a.xlsx";
  ASSERT_EQ(sheet::saveXlsx(sample(), file), std::nullopt);
  json book = readXlsx(file);
  ASSERT_FALSE(book.is_null());
  EXPECT_EQ(book["title"], "Фактические расходы 2025-01..06");
  const json& s = book["sheets"][0];
  EXPECT_EQ(s["title"], "Отчет");
  EXPECT_EQ(s["orientation"], "landscape");
  EXPECT_TRUE(s["fitToPage"].get<bool>());
  EXPECT_EQ(s["fitToWidth"], 1);
  EXPECT_EQ(s["fitToHeight"], 0);
  // The header is row 3 from zero, which is row 4 in spreadsheet numbering. It repeats on each
  // printed page, and the freeze at A5 keeps everything above the first body row in view.
  EXPECT_EQ(s["printTitleRows"], "$4:$4");
  EXPECT_EQ(s["freeze"], "A5");
  // Every column wide enough for its longest value.
  EXPECT_GE(s["widths"]["B"].get<double>(), 16.0);
  // 1234567.89 shown with grouping blanks takes 12 characters, and the 16 asked of column B is the
  // length of "Заработная плата" without its trailing blanks.
  EXPECT_GE(s["widths"]["C"].get<double>(), 12.0);

  const json& rows = s["rows"];
  // Takes zero-based row and column and gives a null json when no such cell was written, so a
  // missing cell can be told from one holding an empty value.
  auto cell = [&](int row, int col) -> json {
    for (const auto& r : rows)
      if (r["row"] == row)
        for (const auto& c : r["cells"])
          if (c["col"] == col) return c;
    return nullptr;
  };
  // Returns -1 for a row that is not there, because 0 is a real level, the one expected of the
  // title row.
  auto level = [&](int row) {
    for (const auto& r : rows)
      if (r["row"] == row) return r["level"].get<int>();
    return -1;
  };
  EXPECT_EQ(cell(0, 0)["value"], "ФАКТИЧЕСКИЕ РАСХОДЫ");
  EXPECT_TRUE(cell(0, 0)["bold"].get<bool>());
  EXPECT_TRUE(cell(3, 2)["bold"].get<bool>());
  EXPECT_EQ(cell(4, 0)["value"], "211");
  // The article code is made of digits but was added as text, and must not turn into a number on
  // the way.
  EXPECT_FALSE(cell(4, 0)["numeric"].get<bool>());
  EXPECT_EQ(cell(4, 1)["value"], "Заработная плата");  // trailing blanks dropped
  EXPECT_TRUE(cell(4, 2)["numeric"].get<bool>());
  EXPECT_DOUBLE_EQ(cell(4, 2)["value"].get<double>(), 1234567.89);
  EXPECT_EQ(cell(4, 2)["format"], "# ##0.00");
  EXPECT_FALSE(cell(4, 2)["bold"].get<bool>());
  EXPECT_DOUBLE_EQ(cell(5, 2)["value"].get<double>(), -10.50);
  EXPECT_TRUE(cell(6, 2).is_null());  // a zero left blank stays blank
  EXPECT_DOUBLE_EQ(cell(7, 2)["value"].get<double>(), 1234557.39);
  EXPECT_TRUE(cell(7, 2)["bold"].get<bool>());
  EXPECT_EQ(cell(7, 2)["format"], "# ##0.00");
  EXPECT_EQ(level(4), 2);
  EXPECT_EQ(level(7), 1);
  EXPECT_EQ(level(0), 0);
}

TEST_F(XlsxWriterTest, PortraitWithoutHeaderRowsFreezesNothing) {
  sheet::Sheet s;
  s.name = ru("Имя: [слишком] длинное для ярлыка листа книги");
  s.add(RowKind::Body).text("x").amount(Money(1));
  auto file = dir / "b.xlsx";
  ASSERT_EQ(sheet::saveXlsx(s, file), std::nullopt);
  json book = readXlsx(file);
  ASSERT_FALSE(book.is_null());
  const json& sh = book["sheets"][0];
  EXPECT_EQ(sh["orientation"], "portrait");
  EXPECT_TRUE(sh["freeze"].is_null());
  EXPECT_TRUE(sh["printTitleRows"].is_null());
  // The colon and both brackets become underscores, and the name is cut to 31 characters, the
  // longest sheet name Excel accepts. The cut counts letters, not bytes: in UTF-8 each Cyrillic
  // letter takes two.
  EXPECT_EQ(sh["title"], "Имя_ _слишком_ длинное для ярлы");
}

TEST_F(XlsxWriterTest, FailedWriteSaysSoAndLeavesNoFileBehind) {
  // A folder stands where the file should go: the rename over it fails.
  auto target = dir / "taken.xlsx";
  // The inner folder makes the target a directory that is not empty, which a rename cannot
  // replace.
  std::filesystem::create_directories(target / "inside");
  auto failure = sheet::saveXlsx(sample(), target);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(platform::fromCp866(*failure), "Не удалось записать файл taken.xlsx!");
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  std::size_t entries = 0;
  // The iterator does not descend, so the one entry expected is taken.xlsx itself. A leftover
  // temporary file beside it would make the count 2.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u) << "a half-written file was left beside the target";

  // A missing folder.
  EXPECT_TRUE(sheet::saveXlsx(sample(), dir / "no" / "such" / "c.xlsx").has_value());
}

TEST_F(XlsxWriterTest, RewriteReplacesAnExistingFileWhole) {
  auto file = dir / "d.xlsx";
  { std::ofstream(file) << "old contents"; }
  ASSERT_EQ(sheet::saveXlsx(sample(), file), std::nullopt);
  // The old text is not a valid workbook, so a successful read shows that the new file took its
  // place.
  EXPECT_FALSE(readXlsx(file).is_null());
}

struct NameCase {
  std::string title, period, expected;
};
// The cases cover a range of months (2025-01..06), a range of one month that shrinks to 2024-03, a
// slash turned into an underscore, an empty period that adds no blank before the extension, and an
// empty title that falls back to "Отчет".
class FileNameTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(FileNameTest, TitleAndPeriod) {
  sheet::Sheet s;
  s.title = ru(GetParam().title);
  s.period = GetParam().period;
  EXPECT_EQ(platform::fromCp866(s.fileName()), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    ::testing::Values(NameCase{"Фактические расходы", sheet::periodName(2025, 1, 6),
                               "Фактические расходы 2025-01..06.xlsx"},
                      NameCase{"Ведомость", sheet::periodName(2024, 3, 3), "Ведомость 2024-03.xlsx"},
                      NameCase{"ФР (по группам/расходам)", "", "ФР (по группам_расходам).xlsx"},
                      NameCase{"", "", "Отчет.xlsx"}));

TEST(SheetModel, EmptyWithoutBodyOrTotalRows) {
  sheet::Sheet s;
  s.add(RowKind::Title).text("T");
  s.add(RowKind::Header).text("H");
  // Title and header rows alone still count as empty; the first body row changes that.
  EXPECT_TRUE(s.empty());
  s.add(RowKind::Body).text("x");
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s.columns(), 1u);
  // Asking for a cell past the end of a row yields an empty cell, so rows of different lengths can
  // be read by column number.
  EXPECT_TRUE(s.rows.back().at(5).isEmpty());
}

}  // namespace
}  // namespace zatrax::test
