#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/help.h"
#include "app/routines.h"
#include "app/startup.h"
#include "helpfile/help_file.h"
#include "platform/web_archive.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

std::string builtPage() {
  platform::WebArchive a = platform::readWebArchive(helpfile::helpFile());
  return a.page() ? a.page()->body : std::string();
}

class HelpTest : public test::ProgramFolderTest {
 protected:
  void write(const std::string& name, std::string_view bytes) {
    std::ofstream(db(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(HelpTest, WithoutItsFileSaysSo) {
  run("SALHLP");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"], json({"Нет файла справки ..\\DB\\ZATRAX.MHT!"}));
  EXPECT_TRUE(calls("HELPVIEW").empty());
  EXPECT_TRUE(calls("WINAPIOPEN").empty()) << "no desktop viewer is needed";
}

struct FileCase {
  const char* name;
  std::vector<std::string> files;  // written into DB, in this order
  std::string shown;
};

class HelpFileChoice : public HelpTest, public ::testing::WithParamInterface<FileCase> {};

// The help file opens in the program's own window, whatever the case of its name; an
// HTML page in DB serves when there is no web archive.
TEST_P(HelpFileChoice, OpensInTheHelpWindow) {
  for (const auto& f : GetParam().files)
    write(f, f.ends_with("htm") || f.ends_with("html") ? std::string("<html><body><h1>x</h1></body></html>")
                                                       : std::string(helpfile::helpFile()));
  run("SALHLP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  ASSERT_EQ(calls("HELPVIEW").size(), 1u);
  EXPECT_EQ(calls("HELPVIEW")[0]["file"], GetParam().shown);
  EXPECT_EQ(calls("HELPVIEW")[0]["section"], "") << "from the main menu: the beginning";
  EXPECT_EQ(calls("HELPVIEW")[0]["shown"], true);
}

INSTANTIATE_TEST_SUITE_P(Files, HelpFileChoice,
                         ::testing::Values(FileCase{"WebArchive", {"ZATRAX.mht"}, "ZATRAX.mht"},
                                           FileCase{"AnyCase", {"zatrax.MHT"}, "zatrax.MHT"},
                                           FileCase{"HtmlPage", {"ZATRAX.htm"}, "ZATRAX.htm"},
                                           FileCase{"ArchiveBeforePage", {"ZATRAX.HTML", "ZATRAX.MHT"}, "ZATRAX.MHT"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HelpTest, AFileWithoutAPageSaysWhy) {
  write("ZATRAX.mht",
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
        "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n--B--\r\n");
  run("SALHLP");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u);
  EXPECT_EQ(calls("ERRORBOX")[0]["lines"][0], "Не удалось показать файл справки ..\\DB\\ZATRAX.mht:");
}

// F1 pressed in a window of a routine: the library runs help while the routine waits
// in its dialog. This library presses F1 in every dialog and then cancels it.
class F1Library : public ui::ScriptedLibrary {
 public:
  ui::Context* ctx = nullptr;
  std::vector<std::string> sections;
  void f1() {
    if (!ctx) return;
    app::runRoutine(*ctx, "SALHLP", 0);
    auto shown = calls("HELPVIEW");
    sections.push_back(shown.empty() ? "-" : shown.back()["section"].get<std::string>());
  }
  void ERRORBOX(const ui::Lines& lines) override {
    f1();
    ScriptedLibrary::ERRORBOX(lines);
  }
  void WIND_(const ui::Text& text) override {
    f1();
    ScriptedLibrary::WIND_(text);
  }
  int ALERTBOX(const ui::Text&, const ui::Lines&, const std::vector<ui::Text>&) override { return f1(), 0; }
  int SMENU(const ui::Lines&, const ui::Text&, int) override { return f1(), 0; }
  std::optional<std::vector<ui::Text>> XGET(const ui::Text&, const ui::Text&,
                                            const std::vector<ui::FormField>&) override {
    return f1(), std::nullopt;
  }
  void BUTMENU(const std::vector<ui::Button>&, const ui::Text&) override { f1(); }
};

struct F1Case {
  const char* name;
  const char* routine;
  int arg;
  const char* section;
};

class HelpFromAWindow : public ::testing::TestWithParam<F1Case> {};

TEST_P(HelpFromAWindow, OpensAtTheSectionOfThatWindow) {
  F1Library lib;
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  fs::path dir = fs::temp_directory_path() / ("zatrax-f1-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  {
    ui::Context ctx(lib, clock, dir);
    app::prepare(ctx);
    std::ofstream(ctx.pathDb() / "ZATRAX.mht", std::ios::binary) << helpfile::helpFile();
    lib.ctx = &ctx;
    ASSERT_TRUE(app::runRoutine(ctx, GetParam().routine, GetParam().arg));
    ASSERT_FALSE(lib.sections.empty()) << "the routine showed no window";
    EXPECT_EQ(lib.sections.front(), GetParam().section);
    EXPECT_EQ(ctx.helpSection, "") << "back on the main menu";
    lib.f1();
    EXPECT_EQ(lib.sections.back(), "");
    lib.ctx = nullptr;
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HelpFromAWindow,
    ::testing::Values(F1Case{"FactEntry", "VVOD", 1, "vvod-fact"}, F1Case{"PlanEntry", "VVOD", 2, "vvod-plan"},
                      F1Case{"ActualReport", "PRINT_FACTR", 0, "otchet-factr"},
                      F1Case{"ByJournals", "PRINT_FACTRMO", 0, "otchet-factrmo"},
                      F1Case{"Statement", "PRINT_VEDAN", 1, "otchet-vedan"},
                      F1Case{"StatementWithCash", "PRINT_VEDAN", 2, "otchet-vedan2"},
                      F1Case{"StatementSettings", "S__VEDOM", 0, "spr-vedom"},
                      F1Case{"IntoArchive", "D_IN_ARCHIV", 0, "arhiv-perenos"},
                      F1Case{"FromArchive", "D_FROM_ARCHIV", 0, "arhiv-izvlech"},
                      F1Case{"ArchiveViewer", "VIEW_ARCHIV", 0, "arhiv-prosmotr"},
                      F1Case{"NewFolder", "NEW_DIR", 0, "novaya-papka"},
                      F1Case{"Backups", "CREATEZIP", 0, "kopii"},
                      F1Case{"ChangeNews", "NEWSPROGRAMM", 0, "izmeneniya"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(HelpGuide, EverySectionHelpOpensAtIsInTheBuiltGuide) {
  std::string page = builtPage();
  ASSERT_FALSE(page.empty()) << "the built help file has no page";
  for (const auto& p : app::helpPlaces())
    EXPECT_NE(page.find(std::string("<a name=\"") + p.section + "\">"), std::string::npos)
        << p.routine << " opens help at #" << p.section << ", which the guide lacks";
  // Every routine of the menus has its own section.
  for (const auto& menu : app::menuTable())
    for (const auto& item : menu.items)
      EXPECT_FALSE(app::helpSection(item.routine, item.arg).empty()) << item.text << " has no section of its own";
}

std::string guideSource() {
  std::string all;
  for (const auto& e : fs::directory_iterator(fs::path(ZATRAX_TEST_DATA) / ".." / "docs" / "guide"))
    if (e.path().extension() == ".md" && e.path().filename() != "README.md") all += test::readFile(e.path()) + "\n";
  return all;
}

TEST(HelpGuide, NamesEveryMenuItemOfTheProgram) {
  std::string guide = guideSource();
  ASSERT_GT(guide.size(), 10000u);
  for (const auto& menu : app::menuTable()) {
    EXPECT_NE(guide.find(std::string("«") + menu.title + "»"), std::string::npos) << "menu " << menu.title;
    for (const auto& item : menu.items)
      EXPECT_NE(guide.find(std::string("«") + item.text + "»"), std::string::npos)
          << "menu " << menu.title << ", item " << item.text;
  }
}

}  // namespace
