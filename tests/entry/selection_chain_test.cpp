/*
 * Runs the entry routine VVOD against scripted answers and checks which lists it offers, where
 * each list starts, and what is left in the table. A script pairs an edit of a cell with the
 * answer to the dialog that edit should open, so an edit without a pair is one expected to open
 * nothing. Argument 1 works on FACT.DB and argument 2 on LIMIT.DB, and both share the remembered
 * list positions. Each check reads the recorded calls or the table after the run has closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_fixture.h"

using namespace zatrax::test;

namespace {

class SelectionChainTest : public EntryTest {
 protected:
  // One complete row on record 1: article 210, sub-article 211, item 1, no journal.
  void SetUp() override {
    EntryTest::SetUp();
    fill("FACT.DB", {row(2024, 3, 1, 1, "", "210", "211", 1, "5")});
  }
  // The count check is not fatal, so an empty table has to give an empty Row here instead of
  // indexing past the end.
  Row only(const std::string& table = "FACT.DB") {
    auto rows = read(table);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? Row{} : rows[0];
  }
  // One element per list shown, in order of opening. Comparing the whole vector therefore checks
  // the number of lists as well as their starting positions.
  std::vector<int> starts() const {
    std::vector<int> out;
    for (const auto& c : calls("SMENU")) out.push_back(c.at("start").get<int>());
    return out;
  }
};

TEST_F(SelectionChainTest, ListsAreNarrowedByTheRowsCodesAndNothingCascades) {
  // Nine edits but seven list answers: PODKOD opens nothing under article 290 and nothing under
  // the blank article.
  answer({go(1),
          edit("PODKOD"), {{"SMENU", 1}},
          edit("STATN"), {{"SMENU", 2}},
          edit("KOD"), {{"SMENU", 2}},    // 220: sub-article and item stay as they are
          panel(),
          edit("PODKOD"), {{"SMENU", 1}},  // 221
          edit("STATN"), {{"SMENU", 2}},   // the missing-code entry: item 0
          edit("KOD"), {{"SMENU", 3}},     // 290 has no sub-articles
          edit("PODKOD"),                  // nothing offered
          edit("KOD"), {{"SMENU", 4}},     // "Статья отсутствует": blank article
          edit("PODKOD"),                  // no sub-article has a blank article
          close()});
  run("VVOD", 1);

  auto smenu = calls("SMENU");
  ASSERT_EQ(smenu.size(), 7u);
  EXPECT_EQ(smenu[0].at("list"), json::array({padU("211 Заработная плата", 49), padU("212 Прочие выплаты", 49),
                                               padU("    Подстатья отсутствует", 49)}));
  EXPECT_EQ(smenu[1].at("list"),
            json::array({padU("   1 Зарплата педагогов", 50), padU("   2 Зарплата прочего персонала", 50),
                         padU("   0 Расход учреждения отсутствует", 50)}));
  EXPECT_EQ(smenu[3].at("list"), json::array({padU("221 Услуги связи", 49), padU("    Подстатья отсутствует", 49)}));
  EXPECT_EQ(smenu[4].at("list"), json::array({padU("  10 Телефон", 50), padU("   0 Расход учреждения отсутствует", 50)}));
  // Each column remembers its own last pick. PODKOD goes 0 then 1, STATN 0 then 2, and KOD 0, 2,
  // 3, although the lists in between had different contents.
  EXPECT_EQ(starts(), (std::vector<int>{0, 0, 0, 1, 2, 2, 3}));

  // After the article changed to 220 the old sub-article and item keep their names.
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_NE(panels()[0].find("ПОДСТАТЬЯ: " + upperU(padU("Заработная плата", 45)) + " \r\n"), std::string::npos);
  EXPECT_NE(panels()[0].find("РАСХОД УЧРЕЖДЕНИЯ: " + upperU(padU("Зарплата прочего персонала", 45))),
            std::string::npos);

  // The article was changed three times, yet the sub-article and item keep the values last picked
  // for them: 221, and 0 from the missing-code entry.
  Row r = only();
  EXPECT_EQ(r["KOD"], "");
  EXPECT_EQ(r["PODKOD"], "221");
  EXPECT_EQ(r["STATN"], "0");
}

TEST_F(SelectionChainTest, PositionsAreRememberedAcrossRunsAndModesAndCancelResetsThem) {
  answer({go(1),
          edit("BILL"), {{"SMENU", 2}},
          edit("BILL"), {{"SMENU", 0}},  // cancelled: the cell keeps 2
          edit("BILL"), {{"SMENU", 1}},  // starts at the library's default again
          edit("ORG"), {{"SMENU", 2}},
          edit("YEAR"), {{"GOD", 0}},
          edit("MONTH"), {{"MES", 0}},
          close()});
  run("VVOD", 1);
  // BILL opens at 0, then at 2 after the pick of 2, then at 0 again because the cancel dropped the
  // position. The last 0 is the first opening of ORG.
  EXPECT_EQ(starts(), (std::vector<int>{0, 2, 0, 0}));
  Row r = only();
  EXPECT_EQ(r["BILL"], "1");
  EXPECT_EQ(r["ORG"], "2");
  EXPECT_EQ(r["YEAR"], "2024");
  EXPECT_EQ(r["MONTH"], "3");

  // The plan entry run starts its lists where the expenditure run left them.
  lib.clearTranscript();
  Row plan = row(2024, 1, 1, 1, "МО-1", "210", "211", 1, "0");
  fill("LIMIT.DB", {plan});
  answer({go(1), edit("BILL"), {{"SMENU", 2}}, edit("ORG"), {{"SMENU", 0}}, edit("PODKOD"), {{"SMENU", 2}}, close()});
  run("VVOD", 2);
  // BILL starts at 1 and ORG at 2, the last picks of the run before. Cancelling ORG leaves its
  // cell at 1.
  EXPECT_EQ(starts(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(only("LIMIT.DB")["BILL"], "2");
  EXPECT_EQ(only("LIMIT.DB")["ORG"], "1");
  EXPECT_EQ(only("LIMIT.DB")["PODKOD"], "212");

  lib.clearTranscript();
  answer({go(1), edit("BILL"), {{"SMENU", 1}}, edit("ORG"), {{"SMENU", 1}}, edit("PODKOD"), {{"SMENU", 1}}, close()});
  run("VVOD", 1);
  // ORG is back at 0 because it was cancelled in the plan run, while BILL and PODKOD carry over
  // their pick of 2.
  EXPECT_EQ(starts(), (std::vector<int>{2, 0, 2}));
}

TEST_F(SelectionChainTest, JournalIsChosenOnlyWhileBlankAndKbkTakesItsSeventeenCharacters) {
  answer({go(1),
          edit("MO"), {{"SMENU", 2}},
          edit("MO"),  // filled now: no list
          edit("RAZDEL"), {{"SMENU", 2}},
          panel(),
          edit("RAZDEL"), {{"SMENU", 1}},
          close()});
  run("VVOD", 1);
  // Four edits give three lists: the second edit of MO opens none, but RAZDEL offers its list
  // again although it was already answered.
  EXPECT_EQ(calls("SMENU").size(), 3u);
  Row r = only();
  EXPECT_EQ(r["MO"], "МО-2");
  EXPECT_EQ(r["RAZDEL"], kRazdel);
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_NE(panels()[0].find("КБК: " + upperU(padU("КБК отсутствует", 45)) + "\r\n"), std::string::npos);
}

TEST_F(SelectionChainTest, YearThatDoesNotFitIsRefusedWithAMessage) {
  // The run goes on after the refused year, so the month typed next is still stored.
  answer({go(1), edit("YEAR"), {{"GOD", 12345}}, edit("MONTH"), {{"MES", 12}}, close()});
  run("VVOD", 1);
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  Row r = only();
  EXPECT_EQ(r["YEAR"], "2024");
  EXPECT_EQ(r["MONTH"], "12");
}

}  // namespace
