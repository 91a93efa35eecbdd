// The reports' pass over FACT.DB split into runs read side by side: the text is the
// one a single pass makes, also where the first key met decides which code a message
// names, and with some journals chosen (the all-journal totals summed beside).
#include <gtest/gtest.h>

#include "platform/scan_parts.h"
#include "report_fixture.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

json answers(const json& journals, int menus = 4) {
  json a = json::array({{{"XGET", {"2024", "1", "3"}}}});
  for (int i = 0; i < menus; ++i) a.push_back({{"XMENU", i == 2 ? journals : json("all")}});
  return a;
}

struct RunsCase {
  std::string name;
  std::string report;
  std::string viewer;  // the viewer call that shows it
  json answers;
  bool unknownArticles = false;  // two articles missing from the book, the later one first in code order
  bool plans = false;            // LIMIT.DB filled as well
  friend void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }
};

class ReportRuns : public ReportTest, public ::testing::WithParamInterface<RunsCase> {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    fillBooks();
    usualFacts(*this);
    if (GetParam().unknownArticles)
      addRows("FACT.DB", {fact(2024, 2, 1, 1, "Касса", kKbk1, "998", "211", 1, "1.00"),
                          fact(2024, 3, 1, 1, "Касса", kKbk1, "997", "211", 1, "2.00")});
    if (GetParam().plans) {
      std::vector<Row> rows;
      for (int month : {1, 2, 3, 3, 5})
        rows.push_back({{"YEAR", "2024"}, {"MONTH", std::to_string(month)}, {"BILL", "1"}, {"ORG", month == 2 ? "2" : "1"},
                        {"MO", "Касса"}, {"RAZDEL", month == 5 ? kKbk2 : kKbk1}, {"KOD", month == 3 ? "220" : "210"},
                        {"PODKOD", "211"}, {"STATN", "1"}, {"SUMMA2", std::to_string(month * 100) + ".00"},
                        {"SUMMA", std::to_string(month * 90) + ".00"}, {"SUMMA1", std::to_string(month * 80) + ".50"}});
      addRows("LIMIT.DB", rows);
    }
  }
  void TearDown() override {
    platform::setScanPartsForTesting(0, 0);
    ReportTest::TearDown();
  }
  // What the report showed: its text, or its messages when it ended with one.
  std::string shown(std::size_t run) {
    const auto c = calls(GetParam().viewer);
    if (run < c.size()) return c[run].value("text", "");
    const auto e = errors();
    return run < e.size() ? "ERRORBOX " + e[run] : "nothing shown";
  }
};

TEST_P(ReportRuns, SplitPassShowsWhatOnePassShows) {
  const RunsCase& c = GetParam();
  answer(c.answers);
  run(c.report);
  const std::string whole = shown(0);
  ASSERT_NE(whole, "nothing shown");
  // One record per run and three threads: every run boundary falls between two records.
  platform::setScanPartsForTesting(1, 3);
  answer(c.answers);
  run(c.report);
  EXPECT_EQ(shown(1), whole);
  platform::setScanPartsForTesting(4, 2);
  answer(c.answers);
  run(c.report);
  EXPECT_EQ(shown(2), whole);
  if (c.unknownArticles) EXPECT_NE(whole.find("998"), std::string::npos) << whole;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRuns,
    ::testing::Values(RunsCase{"Factr", "PRINT_FACTR", "TXTVIEW", answers("all")},
                      RunsCase{"FactrSomeJournals", "PRINT_FACTR", "TXTVIEW", answers(json::array({1}))},
                      RunsCase{"FactrFirstMissingArticle", "PRINT_FACTR", "TXTVIEW", answers("all"), true},
                      RunsCase{"Factrer", "PRINT_FACTRER", "EDITOR", answers("all")},
                      RunsCase{"FactrerSomeJournals", "PRINT_FACTRER", "EDITOR", answers(json::array({1}))},
                      RunsCase{"Factri", "PRINT_FACTRI", "TEXTEDIT", answers("all")},
                      RunsCase{"FactriSomeJournals", "PRINT_FACTRI", "TEXTEDIT", answers(json::array({2}))},
                      RunsCase{"Factrmo", "PRINT_FACTRMO", "TXTVIEW", answers("all", 3)},
                      RunsCase{"Factg", "PRINT_FACTG", "TXTVIEW", answers("all")},
                      RunsCase{"FactgSomeJournals", "PRINT_FACTG", "TXTVIEW", answers(json::array({1}))},
                      RunsCase{"Ispoln", "PRINT_ISPOLN", "TXTVIEW", answers("all", 3), false, true},
                      RunsCase{"IspolnFirstMissingArticle", "PRINT_ISPOLN", "TXTVIEW", answers("all", 3), true, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zatrax::test
