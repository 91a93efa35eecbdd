/*
 * Checks the text of the information panel, which turns the codes of the current row into names
 * from the lists. Most cases run the entry on one row, record the panel step and compare the full
 * text, covering names found, codes not in the books, codes left blank and rows too incomplete to
 * describe. Two further tests look up institutions by number in a book with a gap, and call
 * VIEW_INFO directly with lists that carry no numbers or missing-code entries. The expected texts
 * are exact, including padding and line ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "entry_fixture.h"
#include "platform/dbf_table.h"

using namespace zatrax::test;
using zatrax::platform::OpenMode;
using zatrax::platform::Table;
using zatrax::platform::toCp866;

namespace {

const std::string kBill = "ИСТОЧНИК ФИНАНСИРОВАНИЯ: ";

// Names appear in capitals and padded to their list width: 30 for the source, 15 for the
// institution and 45 for the codes. The last two lines also carry one and eight extra blanks
// before the line end, which belong to the expected text.
std::string foundPanel() {
  return kBill + padU("БЮДЖЕТ ГОРОДА", 30) + "\r\n" + padU("ШКОЛА №1", 15) + "\r\n" + "КБК: " +
         padU("ОБЩЕЕ ОБРАЗОВАНИЕ", 45) + "\r\n" + "СТАТЬЯ: " + padU("ОПЛАТА ТРУДА И НАЧИСЛЕНИЯ", 45) + "\r\n" +
         "ПОДСТАТЬЯ: " + padU("ЗАРАБОТНАЯ ПЛАТА", 45) + " \r\n" + "РАСХОД УЧРЕЖДЕНИЯ: " +
         padU("ЗАРПЛАТА ПЕДАГОГОВ", 45) + "        \r\n";
}

// Error lines are neither padded nor followed by the extra blanks of the lines with names.
std::string notFoundPanel() {
  return kBill + "ОШИБКА!\r\n" + "ОШИБКА!\r\n" +
         "КБК: НЕТ ТАКОГО КБК В СПРАВОЧНИКЕ \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\"!\r\n" +
         "СТАТЬЯ: НЕТ ТАКОЙ СТАТЬИ В СПРАВОЧНИКЕ \"СТАТЬИ\"!\r\n" +
         "ПОДСТАТЬЯ: НЕТ ТАКОЙ ПОДСТАТЬИ В СПРАВОЧНИКЕ \"ПОДСТАТЬИ\"!\r\n" +
         "РАСХОД УЧРЕЖДЕНИЯ: НЕТ ТАКОГО РАСХОДА В СПРАВОЧНИКЕ \"РАСХОДЫ УЧРЕЖДЕНИЯ\"!\r\n";
}

// A blank code finds the missing-code entry of its list and shows that entry's name. The source
// list has no such entry, so source 0 is reported as an error.
std::string missingCodesPanel() {
  return kBill + "ОШИБКА!\r\n" + padU("ШКОЛА №1", 15) + "\r\n" + "КБК: " + padU("КБК ОТСУТСТВУЕТ", 45) + "\r\n" +
         "СТАТЬЯ: " + padU("СТАТЬЯ ОТСУТСТВУЕТ", 45) + "\r\n" + "ПОДСТАТЬЯ: " + padU("ПОДСТАТЬЯ ОТСУТСТВУЕТ", 45) +
         " \r\n" + "РАСХОД УЧРЕЖДЕНИЯ: " + padU("РАСХОД УЧРЕЖДЕНИЯ ОТСУТСТВУЕТ", 45) + "        \r\n";
}

// An empty expected text also marks a row without year, month or institution, which the test uses
// to queue the deletion answer.
struct PanelCase {
  const char* what;
  Row changes;
  std::string expected;
};

class InfoPanelTest : public EntryTest, public ::testing::WithParamInterface<PanelCase> {};

// The panel is taken on row 1 before closing, so the text is that of the stored row with the
// case's changes applied.
TEST_P(InfoPanelTest, PanelTextOfTheCurrentRow) {
  Row r = row(2024, 3, 1, 1, "МО-1", "210", "211", 1, "5");
  for (const auto& [f, v] : GetParam().changes) r[f] = v;
  fill("FACT.DB", {r});
  answer({go(1), panel(), close()});
  // A row without year, month or institution goes at the end: the user agrees.
  if (GetParam().expected.empty()) answer({{"ALERTBOX", 2}});
  run("VVOD", 1);
  ASSERT_EQ(panels().size(), 1u);
  EXPECT_EQ(panels()[0], GetParam().expected);
}

// The three cases at the end show that a missing year, month or institution empties the whole
// panel, even though the other codes are valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoPanelTest,
    ::testing::Values(
        PanelCase{"found", {}, foundPanel()},
        PanelCase{"not_found",
                  {{"BILL", "7"}, {"ORG", "9"}, {"RAZDEL", "99999999999999999"}, {"KOD", "999"}, {"PODKOD", "999"},
                   {"STATN", "999"}},
                  notFoundPanel()},
        PanelCase{"missing_codes",
                  {{"BILL", "0"}, {"RAZDEL", ""}, {"KOD", ""}, {"PODKOD", ""}, {"STATN", "0"}},
                  missingCodesPanel()},
        PanelCase{"no_year", {{"YEAR", "0"}}, ""}, PanelCase{"no_month", {{"MONTH", "0"}}, ""},
        PanelCase{"no_institution", {{"ORG", "0"}}, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Returns the text between the first two line ends, where the institution stands. For
// "A\r\nBC\r\n" the ends are at 1 and 5, so two characters from position 3 are taken: "BC".
std::string secondLine(const std::string& panel) {
  auto a = panel.find("\r\n");
  // If there is no line end at all, a + 2 wraps round to 1; the search then finds nothing either,
  // and the check below returns the fallback.
  auto b = panel.find("\r\n", a + 2);
  return a == std::string::npos || b == std::string::npos ? "<none>" : panel.substr(a + 2, b - a - 2);
}

TEST_F(EntryTest, InstitutionIsFoundByItsNumberWhenTheBookHasAGap) {
  { Table::open(db("UCH.DB"), OpenMode::Exclusive)->zap(); }
  // Number 3 stands at position 2, so a lookup by position and one by number give different
  // results.
  fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа №1"}}, {{"NOM", "3"}, {"UCH", "Больница"}}});
  fill("FACT.DB", {row(2024, 3, 1, 3, "МО-1", "210", "211", 1, "5"), row(2024, 3, 1, 2, "МО-1", "210", "211", 1, "5")});
  answer({go(1), panel(), go(2), panel(), edit("ORG"), {{"SMENU", 2}}, panel(), close()});
  run("VVOD", 1);
  auto p = panels();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(secondLine(p[0]), padU("БОЛЬНИЦА", 15));
  // Institution 2 is not in the book, even though the list does have a second entry.
  EXPECT_EQ(secondLine(p[1]), "ОШИБКА!");
  EXPECT_EQ(secondLine(p[2]), padU("БОЛЬНИЦА", 15)) << "the list writes the number, not the position";
  auto rows = read("FACT.DB");
  ASSERT_EQ(rows.size(), 2u);
  // The second row held 2; choosing the second list entry wrote 3, the number of that entry.
  EXPECT_EQ(rows[0]["ORG"], "3");
  EXPECT_EQ(rows[1]["ORG"], "3");
}

// The archive viewer passes its own lists: institutions as bare names, no missing-code
// entries, and no КБК list when the book is empty.
TEST_F(EntryTest, PanelOverListsWithoutNumbersOrMissingCodeEntries) {
  // Article and expense are left without a code. As the lists below have no missing-code entry,
  // both have to be reported as errors.
  fill("FACT.DB", {row(2024, 3, 2, 2, "МО-1", "", "212", 0, "5")});
  // VIEW_INFO is given only lists, so the row it describes has to come from the table opened here.
  ctx->db.use(db("FACT.DB"), OpenMode::Exclusive);
  zatrax::ui::Lines akod{toCp866(padU("210 Оплата труда и начисления", 49))};
  zatrax::ui::Lines abill{toCp866(padU(" 2 Платные услуги", 33))};
  // The names carry no number, so institution 2 is taken as the second entry of the list.
  zatrax::ui::Lines aorg{toCp866(padU("Школа №1", 15)), toCp866(padU("Детский сад №5", 15))};
  zatrax::ui::Lines apodkod{toCp866(padU("212 Прочие выплаты", 49))};
  zatrax::ui::Lines astat{toCp866(padU("   1 Зарплата педагогов", 50))};
  std::string text = zatrax::platform::fromCp866(
      zatrax::entry::VIEW_INFO(*ctx, akod, abill, aorg, apodkod, astat, {}));
  ctx->db.closeAll();
  EXPECT_EQ(text, kBill + padU("ПЛАТНЫЕ УСЛУГИ", 30) + "\r\n" + padU("ДЕТСКИЙ САД №5", 15) + "\r\n" +
                      "СТАТЬЯ: НЕТ ТАКОЙ СТАТЬИ В СПРАВОЧНИКЕ \"СТАТЬИ\"!\r\n" + "ПОДСТАТЬЯ: " +
                      padU("ПРОЧИЕ ВЫПЛАТЫ", 45) + " \r\n" +
                      "РАСХОД УЧРЕЖДЕНИЯ: НЕТ ТАКОГО РАСХОДА В СПРАВОЧНИКЕ \"РАСХОДЫ УЧРЕЖДЕНИЯ\"!\r\n");
}

}  // namespace
