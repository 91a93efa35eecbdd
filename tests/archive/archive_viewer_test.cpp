// The archive viewer: table choice, read-only browse, information panel.
#include <gtest/gtest.h>

#include "archive/archive_support.h"

using json = nlohmann::ordered_json;

namespace zatrax::test {
namespace {

// Pads in CP866, where each letter takes one byte, so width counts characters. "ШКОЛА 1" has 7
// characters and gets 8 spaces for width 15; in UTF-8 it is 12 bytes, and padding there would add
// only 3. A text longer than width is cut.
std::string padded(const std::string& utf8, std::size_t width) {
  auto cp = platform::toCp866(utf8);
  cp.resize(width, ' ');
  return platform::fromCp866(cp);
}

// The code books are small on purpose: one entry each, and two institutions. Row 1 of factRows
// finds all its codes here, row 2 has mostly blank ones, and row 6 names an institution 3 that the
// book does not have.
class ArchiveViewerTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    fill("KOD.DB", {{{"KOD", "211"}, {"NAME", "Заработная плата"}}});
    fill("SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", "1"}}});
    fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа 1"}}, {{"NOM", "2"}, {"UCH", "Детский сад"}}});
    fill("PODKOD.DB", {{{"PODKOD", "001"}, {"NAME", "Оклады"}, {"KOD", "211"}}});
    fill("STAT.DB", {{{"STATN", "12"}, {"NAME", "Премии"}, {"PODKOD", "001"}}});
    fill("RAZDEL.DB", {{{"KOD", "07020000000111211"}, {"NAME", "Общее образование"}}});
    fill("AFACT.DB", factRows());
    fill("ALIMIT.DB", limitRows());
  }
};

// Every way of changing a row is refused and the archive keeps its bytes.
TEST_F(ArchiveViewerTest, RefusesEveryChange) {
  // Menu choice 1 opens the actual-expenditure table and 2 the plan table. Both go through the
  // same attempts.
  for (int vibor : {1, 2}) {
    const std::string table = vibor == 1 ? "AFACT.DB" : "ALIMIT.DB";
    const std::string before = readFile(db(table));
    // Without clearing, the second pass would also count the boxes and browse calls of the first.
    lib.clearTranscript();
    // Two set steps, one edit, one delete and one append make the five refusals counted below;
    // goto and close raise no box.
    answer(json::array({{{"SMENU", vibor}},
                        {{"browse", "goto"}, {"row", 2}},
                        {{"browse", "set"}, {"field", "SUMMA"}, {"value", "1"}},
                        {{"browse", "set"}, {"field", "YEAR"}, {"value", "2000"}},
                        {{"browse", "edit"}, {"field", "KOD"}},
                        {{"browse", "delete"}},
                        {{"browse", "append"}},
                        {{"browse", "close"}}}));
    run("VIEW_ARCHIV");
    // Compared as a whole file, so even a changed header or deletion flag would fail.
    EXPECT_EQ(readFile(db(table)), before) << table;
    for (const auto& step : calls("browse"))
      if (step["action"] == "set") EXPECT_EQ(step["result"], "refused");
    EXPECT_EQ(calls("ERRORBOX").size(), 5u) << "each change attempt is refused with a message";
    const auto browse = calls("MBROW");
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0]["readOnly"], true);
    EXPECT_EQ(browse[0]["recno"], 1);
  }
}

// The headers are compared exactly, including the semicolon and trailing space in some plan
// headers. The widths are not shared either: MONTH is 4 in the first table and 5 in the second,
// RAZDEL 17 and 10.
TEST_F(ArchiveViewerTest, ColumnsAndTitleOfEachTable) {
  struct Case {
    int vibor;
    const char* title;
    json columns;  // [header, field, width]
  };
  const std::vector<Case> cases = {
      {1, "Просмотр архива (База фактических расходов)",
       json::array({json::array({"Год", "YEAR", 4}), json::array({"Месяц", "MONTH", 4}),
                    json::array({"Источник финансирования", "BILL", 10}), json::array({"Учреждение", "ORG", 10}),
                    json::array({"Журнал операций", "MO", 10}), json::array({"КБК", "RAZDEL", 17}),
                    json::array({"Статья", "KOD", 10}), json::array({"Подстатья", "PODKOD", 10}),
                    json::array({"Расход учреждения по подстатье", "STATN", 10}),
                    json::array({"Сумма", "SUMMA", 12})})},
      {2, "Просмотр архива (База данных по смете, ассигнованиям (ЛБО), кассовым расходам)",
       json::array({json::array({"Год", "YEAR", 4}), json::array({"Месяц; ", "MONTH", 5}),
                    json::array({"Источник финансирования", "BILL", 10}), json::array({"Учреждение", "ORG", 10}),
                    json::array({"Журнал операций", "MO", 10}), json::array({"КБК", "RAZDEL", 10}),
                    json::array({"Статья", "KOD", 10}), json::array({"Подстатья", "PODKOD", 10}),
                    json::array({"Расход учреждения по подстатье", "STATN", 10}),
                    json::array({"Утверждено по смете", "SUMMA2", 10}),
                    json::array({"Ассигнования (ЛБО); ", "SUMMA", 10}),
                    json::array({"Кассовые расходы", "SUMMA1", 10})})},
  };
  for (const auto& c : cases) {
    lib.clearTranscript();
    answer(json::array({{{"SMENU", c.vibor}}, {{"browse", "close"}}}));
    run("VIEW_ARCHIV");
    const auto menu = calls("SMENU");
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0]["title"], "");
    EXPECT_EQ(menu[0]["list"],
              json::array({"База фактических расходов", "База данных по смете, ассигнованиям (ЛБО), кассовым расходам"}));
    const auto browse = calls("MBROW");
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0]["title"], c.title);
    // Each column is reduced to header, field and width, so that the list compares with the table
    // above in one step and its order is checked too. The action of a column is tested separately
    // and must be false.
    json columns = json::array();
    for (const auto& col : browse[0]["columns"]) {
      columns.push_back(json::array({col["header"], col["field"], col["width"]}));
      EXPECT_EQ(col["action"], false);
    }
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(browse[0]["panelLines"], 7);
    EXPECT_EQ(browse[0]["frozen"], 2);
  }
}

// The panel names the codes from the books; institutions are taken by position from
// the bare names, and codes missing from the books show their error texts.
TEST_F(ArchiveViewerTest, PanelNamesTheCodes) {
  // The panel is read at rows 1, 2 and 6: all codes known, codes left blank, and an institution
  // number beyond the end of the book.
  answer(json::array({{{"SMENU", 1}},
                      {{"browse", "panel"}},
                      {{"browse", "goto"}, {"row", 2}},
                      {{"browse", "panel"}},
                      {{"browse", "goto"}, {"row", 6}},
                      {{"browse", "panel"}},
                      {{"browse", "close"}}}));
  run("VIEW_ARCHIV");
  // Names appear in capitals and padded to a fixed width: 30 for the source, 15 for the
  // institution, 45 for the rest. The spaces are part of the expected text, so they are built with
  // padded.
  const std::string kbk = "КБК: " + padded("ОБЩЕЕ ОБРАЗОВАНИЕ", 45) + "\r\n";
  std::vector<std::string> panels;
  // The transcript also records the goto and close steps, so the panel texts are picked out and
  // keep the order in which they were asked for.
  for (const auto& step : calls("browse"))
    if (step["action"] == "panel") panels.push_back(step["text"]);
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0], "ИСТОЧНИК ФИНАНСИРОВАНИЯ: " + padded("БЮДЖЕТ", 30) + "\r\n" + padded("ШКОЛА 1", 15) + "\r\n" +
                           kbk + "СТАТЬЯ: " + padded("ЗАРАБОТНАЯ ПЛАТА", 45) + "\r\n" + "ПОДСТАТЬЯ: " +
                           padded("ОКЛАДЫ", 45) + " \r\n" + "РАСХОД УЧРЕЖДЕНИЯ: " + padded("ПРЕМИИ", 45) +
                           "        \r\n");
  // No source, no КБК, no article, sub-article or expense: the viewer's lists have no
  // missing-code entries, so each is reported.
  EXPECT_EQ(panels[1], std::string("ИСТОЧНИК ФИНАНСИРОВАНИЯ: ОШИБКА!\r\n") + padded("ДЕТСКИЙ САД", 15) + "\r\n" +
                           "КБК: НЕТ ТАКОГО КБК В СПРАВОЧНИКЕ \"БЮДЖЕТНАЯ КЛАССИФИКАЦИЯ РФ\"!\r\n" +
                           "СТАТЬЯ: НЕТ ТАКОЙ СТАТЬИ В СПРАВОЧНИКЕ \"СТАТЬИ\"!\r\n" +
                           "ПОДСТАТЬЯ: НЕТ ТАКОЙ ПОДСТАТЬИ В СПРАВОЧНИКЕ \"ПОДСТАТЬИ\"!\r\n" +
                           "РАСХОД УЧРЕЖДЕНИЯ: НЕТ ТАКОГО РАСХОДА В СПРАВОЧНИКЕ \"РАСХОДЫ УЧРЕЖДЕНИЯ\"!\r\n");
  // Institution 3 when the book holds two.
  EXPECT_EQ(panels[2].substr(0, panels[2].find("КБК")),
            "ИСТОЧНИК ФИНАНСИРОВАНИЯ: " + padded("БЮДЖЕТ", 30) + "\r\nОШИБКА!\r\n");
}

TEST_F(ArchiveViewerTest, CancelOrTableInUseShowsNothing) {
  // Answer 0 cancels the menu, and no browse window may open.
  answer(json{{"SMENU", 0}});
  run("VIEW_ARCHIV");
  EXPECT_TRUE(calls("MBROW").empty());

  // The test's own handle plays the other user and has to stay open through the second run. Even a
  // shared open is enough to keep the viewer out.
  auto held = platform::Table::open(db("ALIMIT.DB"), platform::OpenMode::Shared);
  answer(json{{"SMENU", 2}});
  run("VIEW_ARCHIV");
  EXPECT_TRUE(calls("MBROW").empty());
  const auto errors = calls("ERRORBOX");
  // The transcript is not cleared between the two runs, so a single box also proves that
  // cancelling raised no error.
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_EQ(errors[0]["lines"].size(), 2u) << errors[0].dump();
  EXPECT_EQ(errors[0]["lines"][0], "Таблица ALIMIT.DB занята другим пользователем!");
  // rfind with start 0 can match only at the beginning, which makes this a test for the prefix.
  // The rest of the line names the holder and is not compared.
  EXPECT_EQ(errors[0]["lines"][1].get<std::string>().rfind("Таблицу ALIMIT.DB держит", 0), 0u) << "and who holds it";
}

}  // namespace
}  // namespace zatrax::test
