// The spreadsheet's way through the contract: attached by a routine, taken by the next
// viewer call, saved by the script step {"XLSX": path} as the button would.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp866.h"
#include "sheet/sheet.h"
#include "support/sheet_check.h"
#include "ui/scripted_library.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;
using platform::ru;

// Gives each test its own directory, named after the process id and the test, so tests running at
// once do not share files.
class ScriptedXlsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zatrax-sxlsx-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    report = dir / "R0000001.TXT";
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // viewer is given the file.
    std::ofstream(report) << "report\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One body row with a text cell and an amount of 250 kopecks; the workbook holds it as 2.50 and
  // sheetAmounts turns it back into 250.
  static std::shared_ptr<sheet::Sheet> oneRow() {
    auto s = std::make_shared<sheet::Sheet>();
    s->add(sheet::RowKind::Body).text(ru("Итог")).amount(platform::Money(250));
    return s;
  }

  std::filesystem::path dir, report;
  ui::ScriptedLibrary lib;
};

TEST_F(ScriptedXlsxTest, StepSavesTheSheetAndTheTranscriptSaysWhere) {
  auto target = (dir / "out.xlsx").string();
  // The step is queued and the sheet attached before the viewer is called, because that call uses
  // up both.
  lib.add(json::array({{{"XLSX", target}}}));
  lib.attachSheet(oneRow());
  lib.TXTVIEW(report);
  auto call = lib.calls("TXTVIEW").at(0);
  EXPECT_EQ(call["xlsx"], target);
  EXPECT_EQ(call["text"], "report\n");
  EXPECT_FALSE(lib.hasSteps());
  EXPECT_EQ(sheetAmounts(readXlsx(target)), std::vector<std::int64_t>{250});
  EXPECT_TRUE(lib.calls("ERRORBOX").empty());
}

TEST_F(ScriptedXlsxTest, SheetGoesWithOneViewerCallOnly) {
  lib.attachSheet(oneRow());
  lib.EDITOR(report);
  lib.TEXTEDIT(report, ru("Новости"));
  // Two viewers ran but one sheet was attached, so one is recorded. EDITOR took it without an XLSX
  // step, which is why its record has no "xlsx" key.
  ASSERT_EQ(lib.sheets().size(), 1u);
  EXPECT_FALSE(lib.calls("EDITOR").at(0).contains("xlsx"));
  // A later viewer has no sheet: a step that wants one does not fit.
  lib.add(json::array({{{"XLSX", (dir / "x.xlsx").string()}}}));
  EXPECT_THROW(lib.TXTVIEW(report), ui::ScriptError);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.xlsx"));
}

TEST_F(ScriptedXlsxTest, FailedSaveShowsTheMessageAfterTheViewer) {
  // The parent folder does not exist, so the save must fail. The transcript then holds the viewer
  // first and the message box second, and the message gives the bare file name without its path.
  lib.add(json::array({{{"XLSX", (dir / "missing" / "out.xlsx").string()}}}));
  lib.attachSheet(oneRow());
  lib.TXTVIEW(report);
  const auto& t = lib.transcript();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]["call"], "TXTVIEW");
  EXPECT_EQ(t[1]["call"], "ERRORBOX");
  EXPECT_EQ(t[1]["lines"][0], "Не удалось записать файл out.xlsx!");
}

}  // namespace
}  // namespace zatrax::test
