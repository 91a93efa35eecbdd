#include <filesystem>
#include <fstream>
#include <random>

#include "app/news.h"
#include "app/startup.h"
#include "store/catalogue.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

class NewsTest : public test::ProgramFolderTest {};

struct MarkerCase {
  std::vector<std::string> markers;  // READDELT of each record, in order
  std::vector<std::string> after;
  bool fileUntouched;
};

class WriteMarkerTest : public NewsTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(WriteMarkerTest, OnlyTheLastRecordIsMarked) {
  auto c = GetParam();
  std::vector<test::Row> rows;
  for (const auto& m : c.markers) rows.push_back({{"VERSIA", "4"}, {"TEXT", "т"}, {"READDELT", m}});
  fill("WILLDELT.DB", rows);
  std::string before = test::readFile(db("WILLDELT.DB"));
  run("WRITESVEDREAD");
  std::vector<std::string> now;
  for (const auto& r : read("WILLDELT.DB")) now.push_back(r.at("READDELT"));
  EXPECT_EQ(now, c.after);
  if (c.fileUntouched) EXPECT_EQ(test::readFile(db("WILLDELT.DB")), before);
  EXPECT_TRUE(lib.transcript().empty()) << "no message in any case";
}

std::string markerCaseName(const ::testing::TestParamInfo<MarkerCase>& info) {
  static const char* const names[] = {"AlreadyMarked",       "OneUnread",         "ThreeUnread",
                                      "LastMarkedOtherwise", "LastAlreadyMarked", "NoRecords"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    Markers, WriteMarkerTest,
    ::testing::Values(MarkerCase{{"+"}, {"+"}, true}, MarkerCase{{" "}, {"+"}, false},
                      MarkerCase{{" ", " ", " "}, {"", "", "+"}, false}, MarkerCase{{"+", "-"}, {"+", "+"}, false},
                      MarkerCase{{" ", "+"}, {"", "+"}, true}, MarkerCase{{}, {}, true}),
    markerCaseName);

TEST_F(NewsTest, WithoutTheNewsTableNothingHappens) {
  fs::remove(db("WILLDELT.DB"));
  run("WRITESVEDREAD");
  EXPECT_FALSE(fs::exists(db("WILLDELT.DB")));
  EXPECT_TRUE(lib.transcript().empty());
}

TEST_F(NewsTest, StartUpCountsTheNewsUnreadByTheLastMarker) {
  struct Case {
    std::vector<std::string> markers;
    bool read;
  };
  for (const auto& c : std::vector<Case>{{{"+"}, true}, {{"+", " "}, false}, {{" ", "+"}, true}, {{}, true}}) {
    fs::remove(db("WILLDELT.DB"));
    store::createMissingTables(ctx->pathDb());
    std::vector<test::Row> rows;
    for (const auto& m : c.markers) rows.push_back({{"READDELT", m}});
    fill("WILLDELT.DB", rows);
    ctx->settings.set("SVEDREAD", ui::Value::of(true));
    app::PBEGIN(*ctx);
    EXPECT_EQ(ctx->settings.logical("SVEDREAD"), c.read) << ::testing::PrintToString(c.markers);
  }
}

TEST_F(NewsTest, ShowingTheNewsCountsThemRead) {
  fill("WILLDELT.DB", {{{"VERSIA", "Версия    4.00405"}, {"DATE", "20190724"}, {"TEXT", "Первое."}, {"READDELT", " "}},
                       {{"VERSIA", "Версия    4.00405"}, {"DATE", "20190724"}, {"TEXT", "Второе."}, {"READDELT", " "}}});
  ctx->settings.set("SVEDREAD", ui::Value::of(false));
  run("NEWSPROGRAMM");
  auto shown = calls("TEXTEDIT");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["text"].get<std::string>(),
            "Версия    4.00405   24.07.2019\n"
            "------------------------------\n"
            "  Первое.\n"
            "  Второе.\n");
  EXPECT_TRUE(ctx->settings.logical("SVEDREAD"));
  EXPECT_TRUE(tempFiles().empty());
  EXPECT_EQ(read("WILLDELT.DB").back().at("READDELT"), "") << "the marker is written only at quit";
}

TEST_F(NewsTest, NoNewsSaysSo) {
  run("NEWSPROGRAMM");
  ASSERT_EQ(calls("WIND_").size(), 1u);
  EXPECT_EQ(calls("WIND_")[0]["text"], "Сведений об изменениях нет.");
}

}  // namespace

