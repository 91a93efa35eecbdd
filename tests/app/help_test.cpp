/*
 * Checks how the routine SALHLP finds and opens the help file in DB, at which section it opens,
 * and whether the guide agrees with the program. The first tests run SALHLP through a scripted
 * library and read back its HELPVIEW and ERRORBOX calls. The window tests use two libraries of
 * their own: one runs SALHLP from inside a dialog, the other notes ctx.helpSection as a window
 * opens. The guide tests run no routine; they search the built page, the Markdown chapters and the
 * string literals of src/ for what the others mention.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "app/help.h"
#include "app/routines.h"
#include "app/startup.h"
#include "helpfile/help_file.h"
#include "platform/web_archive.h"
#include "ui/help_places.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

// Returns an empty string when the archive has no page, so a caller must check for that before
// searching it.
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

// ArchiveBeforePage writes the page first, so the archive cannot win merely by being written
// earlier.
INSTANTIATE_TEST_SUITE_P(Files, HelpFileChoice,
                         ::testing::Values(FileCase{"WebArchive", {"ZATRAX.mht"}, "ZATRAX.mht"},
                                           FileCase{"AnyCase", {"zatrax.MHT"}, "zatrax.MHT"},
                                           FileCase{"HtmlPage", {"ZATRAX.htm"}, "ZATRAX.htm"},
                                           FileCase{"ArchiveBeforePage", {"ZATRAX.HTML", "ZATRAX.MHT"}, "ZATRAX.MHT"}),
                         [](const auto& i) { return std::string(i.param.name); });

// The single part of this archive is a PNG, so there is a file to open but no page in it to show.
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
  // Null until the test has prepared the folder. While it is null f1() does nothing, so dialogs of
  // app::prepare would add no sections.
  ui::Context* ctx = nullptr;
  std::vector<std::string> sections;
  // Runs SALHLP nested in the dialog call, then notes the section of the latest HELPVIEW. "-"
  // stands for help that never opened, which keeps it apart from "", the beginning of the guide.
  void f1() {
    if (!ctx) return;
    app::runRoutine(*ctx, "SALHLP", 0);
    auto shown = calls("HELPVIEW");
    sections.push_back(shown.empty() ? "-" : shown.back()["section"].get<std::string>());
  }
  // Presses F1 before the box is passed on to the scripted library. SALHLP itself reports a
  // missing help file through ERRORBOX, so without that file this would call itself without end.
  void ERRORBOX(const ui::Lines& lines) override {
    f1();
    ScriptedLibrary::ERRORBOX(lines);
  }
  void WIND_(const ui::Text& text) override {
    f1();
    ScriptedLibrary::WIND_(text);
  }
  // The comma operator runs f1() first and then yields 0, the answer of a cancelled dialog; the
  // script is not asked.
  int ALERTBOX(const ui::Text&, const ui::Lines&, const std::vector<ui::Text>&) override { return f1(), 0; }
  int SMENU(const ui::Lines&, const ui::Text&, int, const ui::Text&) override { return f1(), 0; }
  std::optional<std::vector<ui::Text>> XGET(const ui::Text&, const ui::Text&, const std::vector<ui::FormField>&,
                                            const ui::FormCheck&) override {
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

// The first recorded section is the one compared, because a routine may show further windows after
// it. The inner block ends the context before its folder is removed.
TEST_P(HelpFromAWindow, OpensAtTheSectionOfThatWindow) {
  F1Library lib;
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  fs::path dir = fs::temp_directory_path() / ("zatrax-f1-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  {
    ui::Context ctx(lib, clock, dir);
    app::prepare(ctx);
    std::ofstream(ctx.pathDb() / "ZATRAX.mht", std::ios::binary) << helpfile::helpFile();
    // Set after prepare() and after the help file is in place, because from here on the dialogs
    // press F1.
    lib.ctx = &ctx;
    ASSERT_TRUE(app::runRoutine(ctx, GetParam().routine, GetParam().arg));
    ASSERT_FALSE(lib.sections.empty()) << "the routine showed no window";
    EXPECT_EQ(lib.sections.front(), GetParam().section);
    EXPECT_EQ(ctx.helpSection, "") << "back on the main menu";
    lib.f1();
    EXPECT_EQ(lib.sections.back(), "");
    // The context dies at the end of this block while lib lives on.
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

// A routine run from inside another (the data check's entry run, the backup screen's
// buttons): help opens at the section of the window in front, and the section of the
// outer routine comes back with its window.
class SectionRecorder : public ui::ScriptedLibrary {
 public:
  ui::Context* ctx = nullptr;
  std::vector<std::string> sections;  // the help section at each dialog and browse
  // Notes the section as the window opens, then lets the script answer, so that the routine goes
  // on into its inner windows. BUTMENU is not overridden, hence a button screen adds no entry.
  int SMENU(const ui::Lines& list, const ui::Text& title, int start, const ui::Text& header) override {
    sections.push_back(ctx->helpSection);
    return ScriptedLibrary::SMENU(list, title, start, header);
  }
  void ERRORBOX(const ui::Lines& lines) override {
    sections.push_back(ctx->helpSection);
    ScriptedLibrary::ERRORBOX(lines);
  }
  void MBROW(platform::Table& table, const ui::BrowseSpec& spec) override {
    sections.push_back(ctx->helpSection);
    ScriptedLibrary::MBROW(table, spec);
  }
};

// Each case gets its own library, folder and script. For PROVERKA the section is "proverka" at the
// list, "vvod-fact" in the entry run started from the first record, and "proverka" again when the
// list returns.
TEST(HelpFromAnInnerWindow, OpensAtTheSectionOfTheWindowInFront) {
  struct Case {
    const char* routine;
    json steps;
    std::vector<std::string> sections;
  };
  const std::vector<Case> cases = {
      // The list of records, the entry run on the first, the list again.
      {"PROVERKA",
       json::array({{{"SMENU", 1}}, {{"browse", "close"}}, {{"SMENU", 0}}}),
       {"proverka", "vvod-fact", "proverka"}},
      // Making a copy (its question declined), then restoring (no copies yet: the list
      // offers only a copy elsewhere, and is cancelled).
      {"CREATEZIP", json::array({{{"BUTMENU", {1, 2}}}, {{"SMENU", 2}}, {{"SMENU", 0}}}),
       {"kopii-sozdanie", "kopii-vosstanovlenie", "kopii-vosstanovlenie"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    SectionRecorder lib;
    ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
    fs::path dir = fs::temp_directory_path() / ("zatrax-f1-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    {
      ui::Context ctx(lib, clock, dir);
      app::prepare(ctx);
      lib.ctx = &ctx;
      // Books enough for the entry run, and one record with an unknown institution.
      const fs::path db = ctx.pathDb();
      test::fillTable(db / "UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа"}}});
      test::fillTable(db / "SCET.DB", {{{"NUMBER", "1"}, {"NAME", "Бюджет"}, {"KODVID", "1"}}});
      test::fillTable(db / "MO.DB", {{{"MO", "МО-1"}}});
      test::fillTable(db / "KOD.DB", {{{"KOD", "210"}, {"NAME", "Оплата труда"}}});
      test::fillTable(db / "PODKOD.DB", {{{"PODKOD", "211"}, {"NAME", "Зарплата"}, {"KOD", "210"}}});
      test::fillTable(db / "STAT.DB", {{{"STATN", "1"}, {"NAME", "Педагоги"}, {"PODKOD", "211"}}});
      // ORG is 9 while UCH.DB holds only number 1, which gives PROVERKA a record to list. The
      // other codes match the tables filled above.
      test::fillTable(db / "FACT.DB", {{{"YEAR", "2024"}, {"MONTH", "3"}, {"BILL", "1"}, {"ORG", "9"}, {"MO", "МО-1"},
                                        {"KOD", "210"}, {"PODKOD", "211"}, {"STATN", "1"}, {"SUMMA", "1"}}});
      lib.add(c.steps);
      ASSERT_TRUE(app::runRoutine(ctx, c.routine, 0));
      EXPECT_EQ(lib.sections, c.sections);
      EXPECT_EQ(ctx.helpSection, "");
    }
    fs::remove_all(dir);
  }
}

// A section counts as present when the page has an anchor tag spelled exactly like the string
// built here. The second half asks helpSection() about each menu item, and an empty answer fails.
TEST(HelpGuide, EverySectionHelpOpensAtIsInTheBuiltGuide) {
  std::string page = builtPage();
  ASSERT_FALSE(page.empty()) << "the built help file has no page";
  for (const auto& p : ui::helpPlaces())
    EXPECT_NE(page.find(std::string("<a name=\"") + p.section + "\">"), std::string::npos)
        << p.routine << " opens help at #" << p.section << ", which the guide lacks";
  // Every routine of the menus has its own section.
  for (const auto& menu : app::menuTable())
    for (const auto& item : menu.items)
      EXPECT_FALSE(ui::helpSection(item.routine, item.arg).empty()) << item.text << " has no section of its own";
}

// Joins the chapters in whatever order the directory gives them, which is enough for plain
// searching. README.md is left out, so a menu name found only there does not count.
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

// ---------------------------------------------------------------- quotes of the guide

// The program's own texts: the string literals of src/ as UTF-8. Literals with only
// blanks or comments between are joined as the compiler joins them, the others of a
// file by a blank (the lines of one message stand next to each other); runs of blanks
// count as one.
std::string literalsOf(const std::string& s) {
  std::string out;
  // True while nothing but blanks and comments has followed the last literal.
  bool adjacent = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*')) {
      i = s[i + 1] == '/' ? s.find('\n', i) : s.find("*/", i + 2) + 1;
      if (i == std::string::npos || i == 0) break;
    } else if (c == '\'') {
      // Character literals are skipped whole, so that '"' does not open a string.
      for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
      adjacent = false;
    } else if (c == '"') {
      std::string lit;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          // Three escapes become control characters. Any other escaped character stands for
          // itself, so \" adds a quote mark and does not end the literal.
          const char e = s[++i];
          lit += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
          lit += s[i];
        }
      }
      // "ab" "cd" adds " abcd", while "ab", "cd" adds " ab cd", because the comma has cleared
      // adjacent.
      out += adjacent ? lit : " " + lit;
      adjacent = true;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      adjacent = false;
    }
  }
  return out;
}

// Collapses runs of spaces and trims both ends: "  a   b " becomes "a b". Tabs and line breaks
// stay.
std::string oneBlank(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

std::string programTexts() {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(ZATRAX_TEST_DATA) / ".." / "src"))
    if (e.path().extension() == ".cpp" || e.path().extension() == ".h")
      all += literalsOf(test::readFile(e.path())) + "\n";
  return oneBlank(all);
}

struct Quote {
  std::string chapter;
  std::string text;
};

// What the guide quotes as the program's: every «...» (inner «» kept) and the "..."
// right after a form of the word "сообщение". Code blocks are report samples.
std::vector<Quote> guideQuotes() {
  // Kept as strings because « and » take two bytes each in UTF-8. The message word lacks its
  // ending so that its different forms match.
  const std::string open = "«", close = "»", message = "сообщени";
  std::vector<Quote> out;
  for (const auto& e : fs::directory_iterator(fs::path(ZATRAX_TEST_DATA) / ".." / "docs" / "guide")) {
    if (e.path().extension() != ".md" || e.path().filename() == "README.md") continue;
    std::istringstream lines(test::readFile(e.path()));
    std::string text, line;
    bool code = false;
    while (std::getline(lines, line)) {
      if (line.rfind("```", 0) == 0) code = !code;
      if (code || line.rfind("```", 0) == 0) continue;
      std::size_t from = line.find_first_not_of(' ');
      if (from != std::string::npos && line[from] == '>') ++from;  // a note
      // Lines are joined by a blank, so a quote broken over two lines of Markdown is found as one.
      text += " " + (from == std::string::npos ? std::string() : line.substr(from));
    }
    const std::string chapter = e.path().filename().string();
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
      // Counts nested quotes: for «a «b» c» the depth goes 1, 2, 1, 0 and the text kept is a «b»
      // c.
      int depth = 0;
      std::size_t end = at;
      for (; end < text.size(); ++end) {
        if (text.compare(end, open.size(), open) == 0) ++depth;
        if (text.compare(end, close.size(), close) == 0 && --depth == 0) break;
      }
      // Without a closing », end has reached the end of the text and the quote takes the rest of
      // the chapter.
      out.push_back({chapter, text.substr(at + open.size(), end - at - open.size())});
      // Goes on after the outer quote, so that its inner quotes are not taken again on their own.
      if (depth == 0) at = end;
    }
    for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) {
      // q is the blank after the whole word. The match counts only if a quote mark follows at
      // once, so the quoted text starts at q + 2.
      std::size_t q = text.find(' ', at);
      if (q == std::string::npos || q + 1 >= text.size() || text[q + 1] != '"') continue;
      std::size_t end = text.find('"', q + 2);
      if (end != std::string::npos) out.push_back({chapter, text.substr(q + 2, end - q - 2)});
    }
  }
  return out;
}

// The parts of a quote that must be the program's word for word: what stands between
// "..." (what the program fills in) and the placeholders N and ДД.ММ.ГГГГ.
std::vector<std::string> fixedParts(const std::string& quote) {
  const std::vector<std::string> gaps = {"...", "…", "ДД.ММ.ГГГГ", "ДД-ММ-ГГГГ", "N"};
  // Bytes from 0x80 up count as letters, because in UTF-8 they belong to characters such as the
  // Cyrillic ones.
  auto letter = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < quote.size();) {
    auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const std::string& g) {
      if (quote.compare(i, g.size(), g) != 0) return false;
      if (g != "N") return true;
      // N is a gap only when it stands alone: in "Статья N отсутствует" it splits the text, in
      // "NEW_DIR" it stays.
      return (i == 0 || !letter(static_cast<unsigned char>(quote[i - 1]))) &&
             (i + 1 == quote.size() || !letter(static_cast<unsigned char>(quote[i + 1])));
    });
    if (gap == gaps.end()) {
      parts.back() += quote[i++];
    } else {
      parts.emplace_back();
      i += gap->size();
    }
  }
  std::vector<std::string> out;
  // Drops the blanks around a gap and the empty pieces, such as the one left when a quote ends
  // with "...".
  for (const auto& p : parts)
    if (std::string t = oneBlank(p); !t.empty()) out.push_back(t);
  return out;
}

// Each part is sought by itself, so neither the order of the parts nor the distance between them
// is checked. A quote with no fixed part passes.
bool programSays(const std::string& texts, const std::string& quote) {
  for (const auto& part : fixedParts(quote))
    if (texts.find(part) == std::string::npos) return false;
  return true;
}

TEST(HelpGuide, QuotesOnlyTextsOfTheProgram) {
  const std::string texts = programTexts();
  // The lines of one message, and a message with its gaps, are found; a text the
  // program lacks is not.
  ASSERT_TRUE(programSays(texts, "Вы уже более 5 дней не создавали резервную копию данных программы!"));
  ASSERT_TRUE(programSays(texts, "Статья N отсутствует в справочнике \"Статьи\"!"));
  ASSERT_FALSE(programSays(texts, "Таблица ... занята другим рабочим местом!"));
  const auto quotes = guideQuotes();
  // An empty list would go through the loop below without a single check.
  ASSERT_GT(quotes.size(), 100u) << "the guide's quotes were not found";
  for (const auto& q : quotes)
    EXPECT_TRUE(programSays(texts, q.text)) << q.chapter << " quotes «" << q.text << "», which the program never says";
}

}  // namespace
