// Find and filter in the read-only archive viewer: the same steps as in the entry run.
#include <gtest/gtest.h>

#include "archive/archive_support.h"

using json = nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// The rows are found by their position in factRows and limitRows, so the record numbers and totals
// below depend on the order there.
class ArchiveFindTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа 1"}}, {{"NOM", "2"}, {"UCH", "Детский сад"}}});
    fill("MO.DB", {{{"MO", "МО-1"}}, {{"MO", "ЗАК/ЗП"}}});
    fill("AFACT.DB", factRows());
    fill("ALIMIT.DB", limitRows());
  }
};

TEST_F(ArchiveFindTest, FindsAndFiltersWithoutChangingTheArchive) {
  const std::string before = readFile(db("AFACT.DB"));
  answer(json::parse(R"([{"SMENU": 1},
    {"browse": "find", "text": "зак/зп"},
    {"browse": "filter", "conditions": [{"field": "ORG", "value": "1"}, {"field": "YEAR", "from": "2023", "to": "2023"}]},
    {"browse": "findnext"},
    {"browse": "append"},
    {"browse": "unfilter"},
    {"browse": "close"}])"));
  run("VIEW_ARCHIV");
  // The search ignores case: "зак/зп" finds "ЗАК/ЗП" in record 3. That record also passes the
  // filter, so the cursor stays on it.
  EXPECT_EQ(browseSteps("find").at(0).at("recno"), 3);
  // Records 1, 3, 4 and 5 pass: 1234.56 + 999999999.99 + 10 + 20 = 1000001264.55. Record 3 is the
  // only match, so findnext wraps round to it.
  EXPECT_EQ(browseSteps("filter").at(0).at("status"), "Отобрано: 4 из 7, сумма: 1 000 001 264,55");
  EXPECT_EQ(browseSteps("filter").at(0).at("recno"), 3);
  EXPECT_EQ(browseSteps("findnext").at(0).at("note"), "Поиск продолжен с начала");
  EXPECT_EQ(calls("ERRORBOX").size(), 1u) << "no row is added to the archive under a filter either";
  EXPECT_EQ(readFile(db("AFACT.DB")), before);
  const auto mbrow = calls("MBROW").at(0);
  EXPECT_EQ(mbrow.at("readOnly"), true);
}

TEST_F(ArchiveFindTest, PlanAmountsAreTotalledEachUnderItsHeading) {
  answer(json::parse(R"([{"SMENU": 2},
    {"browse": "filter", "conditions": [{"field": "ORG", "value": "1"}, {"field": "MONTH", "from": "5"}]},
    {"browse": "close"}])"));
  run("VIEW_ARCHIV");
  // MONTH has no upper bound and YEAR no condition, so months 5 and 12 of 2023 and month 5 of 2022
  // pass. The second column gives 500.50 + 3 = 503.50, the third 0.07 + 4 = 4.07.
  EXPECT_EQ(browseSteps("filter").at(0).at("status"),
            "Отобрано: 3 из 4, сумма: Утверждено по смете 1 000 000,01; Ассигнования (ЛБО); 503,50; "
            "Кассовые расходы 4,07");
}

}  // namespace
}  // namespace zatrax::test
