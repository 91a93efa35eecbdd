// What each book shows in its browse, a table held by another workstation, and the
// activity-type check of the sources.
#include <filesystem>
#include <map>

#include "book_test.h"
#include "platform/dbf_table.h"
#include "platform/file_names.h"

namespace zatrax::test {
namespace {

using json = nlohmann::ordered_json;

// Runs each book against prepared tables and checks the transcript of library calls: the layout
// passed to MBROW, the silence of a book whose table is held, missing or of another structure, and
// the messages about sources without an activity type. The parameterized tests take a routine and
// its expectations from a constant table, while the single tests build their own rows. Where a
// book must change nothing, the table's bytes are read before and after the run and compared
// whole.
struct Column {
  const char* header;
  const char* field;
  int width;
  // Compared with the "action" flag of the column in the MBROW call: true for a coded column that
  // opens a menu.
  bool chooser;
};

// The layout one routine must hand to MBROW. Columns are compared in order, so moving one in a
// book fails its case.
struct BrowseCase {
  const char* routine;
  const char* title;
  std::vector<Column> columns;
  // 0 for the books without coded columns and 2 for those with them, even when a panel's text
  // fills just one line.
  int panelLines;
  std::string hint;
};

class BrowseLayoutTest : public BookTest, public ::testing::WithParamInterface<BrowseCase> {};

// The only step queued is the closing one, so what is checked is the browse as it opens.
TEST_P(BrowseLayoutTest, TitleColumnsAndPanel) {
  const BrowseCase& c = GetParam();
  answer({{{"browse", "close"}}});
  run(c.routine);
  auto browses = calls("MBROW");
  // Stops the test here, because the next line indexes the first browse.
  ASSERT_EQ(browses.size(), 1u);
  const json& b = browses[0];
  EXPECT_EQ(b["title"], c.title);
  json expected = json::array();
  // Builds the whole array first, so that one comparison covers the number of columns, their order
  // and all four properties.
  for (const auto& col : c.columns)
    expected.push_back({{"header", col.header}, {"field", col.field}, {"width", col.width}, {"action", col.chooser}});
  EXPECT_EQ(b["columns"], expected);
  EXPECT_EQ(b["panelLines"], c.panelLines);
  EXPECT_EQ(b["hint"], c.hint);
  EXPECT_EQ(b["readOnly"], false);
}

const BrowseCase kBrowses[] = {
    {"S__UCH", "Учреждения", {{"Номер", "NOM", 7, false}, {"Наименование", "UCH", 40, false}}, 0, ""},
    {"S__ISTFIN",
     "Источники финансирования",
     {{"Номер", "NUMBER", 5, false}, {"Наименование", "NAME", 40, false}, {"Код вида деятельности", "KODVID", 15, true}},
     2,
     ""},
    {"S__MO", "Журналы операций", {{"Наименование ж/о", "MO", 17, false}}, 0, ""},
    {"S__RAZDEL",
     "Бюджетная классификация РФ",
     {{"КБК", "KOD", 20, false}, {"Наименование", "NAME", 40, false}},
     0,
     "ФКР: раздел (2 знака), подраздел (2 знака), целевая статья (7 знаков), вид расхода (3 знака) ЭКР: группа (3 "
     "знака). Первая запись всегда пустая."},
    {"S__KOD", "Статьи", {{"Статья", "KOD", 15, false}, {"Наименование", "NAME", 45, false}}, 0, ""},
    {"S__PODKOD",
     "Подстатьи",
     {{"Подстатья", "PODKOD", 10, false}, {"Наименование", "NAME", 45, false}, {"Статья", "KOD", 10, true}},
     2,
     ""},
    {"S__STAT",
     "Расходы учреждения по подстатьям и группам",
     {{"Расход учреждения по подстатье", "STATN", 7, false},
      {"Наименование", "NAME", 35, false},
      {"Подстатья", "PODKOD", 7, true},
      {"Группа", "GRUP", 5, true}},
     2,
     ""},
    {"S__GRUP", "Группы расходов учреждения", {{"Номер", "NUMBER", 5, false}, {"Наименование", "NAME", 17, false}}, 0,
     ""},
};

// Skips the three characters "S__" of the routine, so "S__UCH" gives the test name "UCH". A
// routine listed twice would give two equal names, which the test library rejects.
INSTANTIATE_TEST_SUITE_P(Books, BrowseLayoutTest, ::testing::ValuesIn(kBrowses),
                         [](const auto& info) { return info.param.routine + 3; });

// The window comes first in the transcript and MBROW second; the order of the two entries is the
// point of the test.
TEST_F(BookTest, KbkBookShowsItsInformationWindowBeforeTheBrowse) {
  answer({{{"browse", "close"}}});
  run("S__RAZDEL");
  ASSERT_GE(lib.transcript().size(), 2u);
  EXPECT_EQ(lib.transcript()[0]["call"], "WIND_T");
  EXPECT_EQ(lib.transcript()[0]["lines"],
            json({"Справочник \"Бюджетная классификация РФ\" может включать в себя:",
                  "- функциональную классификацию расходов бюджетов РФ,",
                  "- экономическую классификацию расходов бюджетов РФ."}));
  EXPECT_EQ(lib.transcript()[1]["call"], "MBROW");
}

// --- a table another workstation holds

struct LockedCase {
  const char* routine;
  const char* file;
};

// One case per book. The parameter brings the routine and the one table that is held while it
// runs.
class LockedTableTest : public BookTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedTableTest, BookReturnsAtOnceAndChangesNothing) {
  const LockedCase& c = GetParam();
  // Rows every rule would remove or re-sort, so that any work done would show.
  std::map<std::string, std::vector<Row>> rows = {
      {"UCH.DB", {{{"NOM", "0"}}, {{"NOM", "1"}}}},
      {"SCET.DB", {{{"NUMBER", "5"}}, {{"NUMBER", "0"}}}},
      {"MO.DB", {{{"MO", ""}}, {{"MO", "ЗАК/ЗП"}}}},
      {"RAZDEL.DB", {{}, {{"KOD", "0901"}}}},
      {"KOD.DB", {{{"KOD", "310"}}, {}, {{"KOD", "211"}}}},
      {"PODKOD.DB", {{{"PODKOD", "310"}}, {}, {{"PODKOD", "211"}}}},
      {"STAT.DB", {{{"STATN", "9"}}, {}, {{"STATN", "1"}}}},
      {"GRUP.DB", {{{"NUMBER", "0"}}, {{"NUMBER", "1"}}}},
      {"VEDOMOST.DB", {{{"KOD1", "0503127"}}, {{"KOD1", "второй"}}}},
  };
  // `at` throws for a file without prepared rows, so a book added to `kLocked` needs its entry in
  // the map too.
  fill(c.file, rows.at(c.file));
  // Taken before the other handle opens the table. The bytes cover the header and deleted rows as
  // well, which a comparison of records could miss.
  const std::string before = readFile(db(c.file));
  {
    // The exclusive handle lives until the end of this block, so the table is held for the whole
    // run and free again when it is read below.
    auto other = platform::Table::open(db(c.file), platform::OpenMode::Exclusive);
    run(c.routine);
  }
  EXPECT_EQ(readFile(db(c.file)), before);
  EXPECT_TRUE(calls("MBROW").empty());
  EXPECT_TRUE(calls("XGET").empty());
  EXPECT_EQ(calls("ERRORBOX").size(), 1u) << "only the opening call's message";
  // A .DBK is the sorted copy of a re-sort; finding one would mean that the closing pass ran
  // without the table. The extension is compared in upper case, so the case of the file name does
  // not matter.
  for (const auto& e : std::filesystem::directory_iterator(ctx->pathDb()))
    EXPECT_NE(platform::upperAscii(e.path().extension().string()), ".DBK") << e.path();
}

const LockedCase kLocked[] = {{"S__UCH", "UCH.DB"},       {"S__ISTFIN", "SCET.DB"}, {"S__MO", "MO.DB"},
                              {"S__RAZDEL", "RAZDEL.DB"}, {"S__KOD", "KOD.DB"},     {"S__PODKOD", "PODKOD.DB"},
                              {"S__STAT", "STAT.DB"},     {"S__GRUP", "GRUP.DB"},   {"S__VEDOM", "VEDOMOST.DB"}};

INSTANTIATE_TEST_SUITE_P(Books, LockedTableTest, ::testing::ValuesIn(kLocked),
                         [](const auto& info) { return info.param.routine + 3; });

// A missing table is like a held one: the opening call's message, nothing else.
TEST_F(BookTest, MissingTableEndsTheBookWithOneMessage) {
  std::filesystem::remove(db("GRUP.DB"));
  run("S__GRUP");
  EXPECT_TRUE(calls("MBROW").empty());
  EXPECT_EQ(calls("ERRORBOX").size(), 1u);
  // The book must not create the table it failed to open.
  EXPECT_FALSE(std::filesystem::exists(db("GRUP.DB")));
}

// A table of another structure ends the book with a message before the browse opens.
TEST_F(BookTest, TableWithoutAFieldOfTheBookIsNotBrowsed) {
  // Leaves out GRUP, a field the browse of S__STAT shows as a column.
  platform::Table::create(db("STAT.DB"), {platform::numField("STATN", 4), platform::charField("NAME", 45),
                                          platform::charField("PODKOD", 3)});
  // Number 0 with no name is a record the closing pass would remove, so the byte comparison below
  // also shows that the pass did not run.
  fill("STAT.DB", {{{"STATN", "0"}}});
  const std::string before = readFile(db("STAT.DB"));
  run("S__STAT");
  EXPECT_TRUE(calls("MBROW").empty());
  ASSERT_EQ(errorTexts().size(), 1u);
  // The message has to name the field that is absent; the rest of its wording is left open.
  EXPECT_NE(errorTexts()[0].find("GRUP"), std::string::npos) << errorTexts()[0];
  EXPECT_EQ(readFile(db("STAT.DB")), before);
}

// --- sources without an activity type

TEST_F(BookTest, EverySourceWithoutActivityTypeIsReportedInRecordOrderAfterClosing) {
  // Type 0 and an unset type both count as absent. Source 3 has a type, and source 0 is removed at
  // closing, so neither is reported; that leaves 7 and 12.
  fill("SCET.DB", {{{"NUMBER", "7"}, {"NAME", "Бюджет"}, {"KODVID", "0"}},
                   {{"NUMBER", "3"}, {"NAME", "Платные"}, {"KODVID", "2"}},
                   {{"NUMBER", "0"}, {"NAME", "Удаляется"}, {"KODVID", "0"}},
                   {{"NUMBER", "12"}, {"NAME", "Субсидии"}}});
  answer({{{"browse", "close"}}});
  run("S__ISTFIN");
  // The number is padded to two places, hence the two blanks before 7 and the single one before
  // 12.
  EXPECT_EQ(errorTexts(), (std::vector<std::string>{"Проверьте вид деятельности у источника  7!",
                                                    "Проверьте вид деятельности у источника 12!"}));
  // "browse" is the closing step, so both messages come after it and none while the browse is
  // open.
  EXPECT_EQ(callNames(), (std::vector<std::string>{"MBROW", "browse", "ERRORBOX", "ERRORBOX"}));
  // The check changes nothing.
  auto rows = read("SCET.DB");
  // Four rows less the one numbered 0. Source 12 therefore stands at index 2 below, and its unset
  // type stays blank instead of turning into 0.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["KODVID"], "0");
  EXPECT_EQ(rows[2]["KODVID"], "");
}

}  // namespace
}  // namespace zatrax::test
