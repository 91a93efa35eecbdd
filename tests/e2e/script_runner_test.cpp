// End-to-end: the real zatrax-script program run on a generated program folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/script_folder_fixture.h"
#include "platform/utf8.h"
#include "sample_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

using RunResult = zatrax::test::ScriptRun;
using ScriptRunnerTest = zatrax::test::ScriptFolderTest;

TEST_F(ScriptRunnerTest, EveryLineIsOneCallAndTheRunEndsWithStatusZero) {
  // Steps are used up in order: a "run" step starts a routine, and the steps after it answer the
  // dialogs that routine opens. Here XGET gives the year and the first and last month, which is
  // why the heading below reads January to March 2024.
  auto r = run({{"today", "2024-03-15 10:30:00"},
                {"steps",
                 {{{"run", "PRINT_FACTR"}},
                  {{"XGET", {"2024", "1", "3"}}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"run", "DATEZIPCONTROL"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  for (const auto& c : r.calls) EXPECT_TRUE(c.contains("call")) << c.dump();
  auto shown = named(r, "TXTVIEW");
  // The size is asserted before the first element is read, since indexing an empty vector is
  // undefined.
  ASSERT_EQ(shown.size(), 1u) << r.stdoutText;
  std::string text = shown[0]["text"];
  EXPECT_NE(text.find("ФАКТИЧЕСКИЕ РАСХОДЫ"), std::string::npos);
  EXPECT_NE(text.find("ЯНВАРЬ - МАРТ 2024 г."), std::string::npos);
  // The stamp is the script's "today", not the clock, so the test can compare it exactly.
  EXPECT_NE(text.find("15.03.2024  10:30:00"), std::string::npos);
  // The report's work files are gone.
  EXPECT_TRUE(fs::is_empty(dir / "TEMP"));
}

TEST_F(ScriptRunnerTest, StatementVariantTwoPrintsTheWideForm) {
  auto r = run({{"today", "2024-03-15 10:30:00"},
                {"steps",
                 {{{"run", "PRINT_VEDAN"}, {"arg", 2}},
                  {{"XGET", {"2024", "1", "3"}}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  auto shown = named(r, "TXTVIEW");
  ASSERT_EQ(shown.size(), 1u);
  std::string text = shown[0]["text"];
  EXPECT_NE(text.find("ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ), ФАКТИЧЕСКИХ"),
            std::string::npos);
  // The search also matches a longer rule, so this sets a least width for the form, not an exact
  // one.
  EXPECT_NE(text.find(std::string(224, '-')), std::string::npos);
}

TEST_F(ScriptRunnerTest, EntryRunLeavesTheSortedCopy) {
  // No "today" is given because neither check depends on the date. The close step ends the browse,
  // which is recorded as one MBROW call.
  auto r = run({{"steps", {{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  ASSERT_EQ(named(r, "MBROW").size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "DB" / "FACT.DBK"));
}

// One script that must fail, with a text that standard error has to contain.
struct Broken {
  const char* name;
  json steps;
  const char* mentions;
};

TEST_F(ScriptRunnerTest, AStepThatDoesNotFitEndsWithStatusOne) {
  // The first case answers XGET with SMENU, and the second has a step nobody asks for. The text
  // looked for is the awaited dialog when an answer is wrong or absent, the unused step when one
  // is left over, and the routine's name when it is unknown.
  for (const auto& c : {Broken{"wrong answer", {{{"run", "PRINT_FACTR"}}, {{"SMENU", 1}}}, "XGET"},
                        Broken{"left over", {{{"run", "DATEZIPCONTROL"}}, {{"ALERTBOX", 1}}}, "ALERTBOX"},
                        Broken{"unknown routine", {{{"run", "NO_SUCH"}}}, "NO_SUCH"},
                        Broken{"script ends inside a dialog", {{{"run", "PRINT_FACTR"}}}, "XGET"}}) {
    auto r = run({{"today", "2024-03-15 10:30:00"}, {"steps", c.steps}});
    // EXPECT instead of ASSERT lets the remaining cases run after one fails; the case name in the
    // message tells them apart.
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(stderrText().find(c.mentions), std::string::npos) << c.name << ": " << stderrText();
  }
}

TEST_F(ScriptRunnerTest, TheProgramsOwnMessagesReachStandardErrorAsUtf8) {
  // A data folder that is no folder: the tables cannot be made at start, and the
  // engine's message (CP866 inside the program) ends the run.
  fs::remove_all(dir / "DB");
  // The folder must be gone first, as a file cannot be opened for writing under a directory's
  // name. The temporary stream closes at the end of the statement, so the file is complete before
  // the run starts.
  std::ofstream(dir / "DB") << "not a folder";
  // With no steps at all, the failure can only come from the program's start.
  auto r = run({{"steps", json::array()}});
  EXPECT_EQ(r.status, 1);
  const std::string err = stderrText();
  EXPECT_TRUE(zatrax::platform::isValidUtf8(err)) << "standard error is not UTF-8";
  EXPECT_NE(err.find("Ошибка создания таблицы"), std::string::npos) << err;
}

}  // namespace
