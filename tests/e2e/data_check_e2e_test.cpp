// End-to-end: the data check run by the real zatrax-script on a generated program
// folder, and the way from its list to the entry run on a record.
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
#include "platform/dbf_table.h"
#include "sample_folder.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

class DataCheckScriptTest : public zatrax::test::ScriptFolderTest {
 protected:
  // The run's calls; the run must succeed.
  std::vector<json> run(const json& script) {
    zatrax::test::ScriptRun r = ScriptFolderTest::run(script);
    EXPECT_EQ(r.status, 0) << stderrText();
    return r.calls;
  }
};

TEST_F(DataCheckScriptTest, TheSampleFolderHasNoProblems) {
  auto calls = run({{"today", "2024-03-15 10:30:00"}, {"steps", {{{"run", "PROVERKA"}}}}});
  auto shown = named(calls, "WIND_");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].at("text"), "Ошибок в данных не найдено");
  EXPECT_TRUE(named(calls, "TXTVIEW").empty());
}

TEST_F(DataCheckScriptTest, EnterInTheListOpensTheEntryRunOnThatRecord) {
  fs::path fact = dir / "DB" / "FACT.DB";
  std::uint32_t count = zatrax::platform::Table::open(fact, zatrax::platform::OpenMode::Shared)->recCount();
  ASSERT_GT(count, 10u);
  zatrax::test::fillTable(fact, {{{"YEAR", "2024"}, {"MONTH", "2"}, {"BILL", "1"}, {"ORG", "1"}, {"MO", ""},
                                  {"RAZDEL", ""}, {"KOD", "999"}, {"PODKOD", ""}, {"STATN", "0"}, {"SUMMA", "10"}}});
  auto calls = run({{"today", "2024-03-15 10:30:00"},
                    {"steps",
                     {{{"run", "PROVERKA"}},
                      {{"SMENU", 1}},
                      {{"browse", "panel"}},
                      {{"browse", "close"}},
                      {{"SMENU", 0}}}}});
  auto report = named(calls, "TXTVIEW");
  ASSERT_EQ(report.size(), 1u);
  std::string recno = std::to_string(count + 1);
  std::string head = "FACT.DB" + std::string(16 - 7 - recno.size(), ' ') + recno + " 02.2024";
  EXPECT_NE(report[0].at("text").get<std::string>().find(head), std::string::npos) << report[0].at("text");

  auto mbrow = named(calls, "MBROW");
  ASSERT_EQ(mbrow.size(), 1u);
  EXPECT_EQ(mbrow[0].at("title"), "Ввод фактических расходов");
  EXPECT_EQ(mbrow[0].at("recno"), count + 1) << "the browse opens on the listed record";
  std::string panel;
  for (const auto& c : named(calls, "browse"))
    if (c.value("action", "") == "panel") panel = c.at("text");
  EXPECT_NE(panel.find("НЕТ ТАКОЙ СТАТЬИ В СПРАВОЧНИКЕ \"СТАТЬИ\"!"), std::string::npos) << panel;

  // The check ran again after the entry run: the record is still listed, now where
  // the entry run's sort put it.
  auto lists = named(calls, "SMENU");
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[1].at("list").size(), 1u);
  EXPECT_EQ(lists[1].at("list")[0].get<std::string>().rfind("FACT.DB", 0), 0u);
  EXPECT_TRUE(fs::is_empty(dir / "TEMP"));
}

}  // namespace
