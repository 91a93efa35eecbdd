// The start-up choice of the program folder: started in one, the remembered one, the
// question with its last, existing and new offers, and the folders it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/command_line.h"
#include "app/folder_choice.h"
#include "platform/file_names.h"
#include "store/catalogue.h"
#include "support/program_folder.h"
#include "ui/scripted_library.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax;

namespace {

// Each test gets its own folder tree with a home folder, a set of installed files and a memory
// file. The user's answers are queued with lib.add, choose runs the real choice, and the test then
// looks at the recorded calls, the disk and the memory.
class FolderChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root = fs::temp_directory_path() / ("zatrax-choice-" + std::to_string(rd()) + std::to_string(rd()));
    home = root / "home";
    installed = root / "usr" / "share" / "zatrax";
    // Sets the path only; neither the file nor its folders exist yet, so remember has to make
    // them.
    memory = app::FolderMemory(root / "config" / "zatrax" / "zatrax.conf");
    fs::create_directories(home);
    // The installed files: every table, the news of the version, a resource file.
    fs::create_directories(installed / "DB");
    fs::create_directories(installed / "RESOURCE");
    store::createMissingTables(installed / "DB");
    test::fillTable(installed / "DB" / "WILLDELT.DB", {{{"VERSIA", "Версия    4.00405"}, {"TEXT", "Новое."}}});
    // A record that must not reach a new folder: it lets a test tell an expense table made empty
    // from one copied with its contents. The news record above is the opposite case and must
    // arrive.
    test::fillTable(installed / "DB" / "FACT.DB", {{{"SUMMA", "1.00"}}});
    std::ofstream(installed / "RESOURCE" / "readme.txt") << "resource";
  }
  void TearDown() override {
    // With the error code a failed clean-up does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Starts the choice as if the program were run from `current`; an empty `argument` stands for no
  // folder on the command line. The fixture's memory is used each time, so a second call sees what
  // the first one remembered.
  std::optional<fs::path> choose(const fs::path& current, const fs::path& argument = {}) {
    return app::chooseProgramFolder(lib, clock, {current, argument, home, installed}, memory);
  }
  // Makes the least that counts as a program folder, one with a DB folder inside; `db` lets a test
  // spell that name in other letter case.
  fs::path programFolder(const std::string& name, const std::string& db = "DB") {
    fs::create_directories(root / name / db);
    return root / name;
  }
  std::vector<json> errors() const { return lib.calls("ERRORBOX"); }
  std::vector<std::string> names(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path root;
  fs::path home;
  fs::path installed;
  ui::ScriptedLibrary lib;
  // A clock that stands still, so no expected result depends on the day of the run.
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  // A placeholder until SetUp, since the real path depends on the random root.
  app::FolderMemory memory{""};
};

TEST_F(FolderChoiceTest, StartedInAProgramFolderWorksThereAskingAndRememberingNothing) {
  const fs::path folder = programFolder("work", "db");  // DB in any letter case
  // Another folder is remembered on purpose: the start must prefer the current one and leave this
  // memory as it was.
  memory.remember(programFolder("other"));
  EXPECT_EQ(choose(folder), folder);
  EXPECT_EQ(choose(root, "work"), folder);  // zatrax FOLDER, relative to where it started
  EXPECT_TRUE(lib.transcript().empty());
  EXPECT_EQ(memory.last(), root / "other");
}

TEST_F(FolderChoiceTest, TheRememberedFolderOpensWithoutTheQuestion) {
  const fs::path last = programFolder("last");
  memory.remember(last);
  // The home folder has no DB here, so the start falls through to the remembered folder.
  EXPECT_EQ(choose(home), last);
  EXPECT_TRUE(lib.transcript().empty());
}

TEST_F(FolderChoiceTest, AGoneRememberedFolderIsToldAndAnotherExistingOneTaken) {
  memory.remember(root / "share" / "gone");
  const fs::path existing = programFolder("existing");
  // Two answers: the first tries the gone folder again and is refused, the second gives one that
  // exists. The calls therefore run error, question, error, question.
  lib.add(json::parse(R"([{"CHOOSEFOLDER": {"last": true}}, {"CHOOSEFOLDER": {"existing": ")" +
                      existing.string() + R"("}}])"));
  EXPECT_EQ(choose(home), existing);
  const auto asked = lib.calls("CHOOSEFOLDER");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0]["last"], (root / "share" / "gone").string());
  // Told before the question, and again when the user tried it once more.
  ASSERT_EQ(errors().size(), 2u);
  for (const auto& e : errors()) EXPECT_EQ(e["lines"][0], "Папка программы не найдена:");
  EXPECT_EQ(memory.last(), existing);
  // Trying a missing folder must not create it, nor its parent.
  EXPECT_FALSE(fs::exists(root / "share"));
}

TEST_F(FolderChoiceTest, ANewFolderIsLaidOutFromTheInstalledFilesAndRemembered) {
  // The path is pasted into the JSON text unescaped, so it must hold no quote or backslash.
  lib.add(json::parse(R"([{"CHOOSEFOLDER": {"new": ")" + (home / "ZATRAX24").string() + R"("}}])"));
  const auto chosen = choose(home);
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_EQ(chosen, home / "ZATRAX24");
  EXPECT_EQ(lib.calls("CHOOSEFOLDER").at(0)["proposed"], (home / "ZATRAX24").string());
  EXPECT_EQ(lib.calls("CHOOSEFOLDER").at(0)["last"], "");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(names(home), (std::vector<std::string>{"ZATRAX24"}));  // nothing else in the home folder
  // TEMP and ZIP are not among the installed files of SetUp; laying out the folder adds them.
  EXPECT_EQ(names(*chosen), (std::vector<std::string>{"DB", "RESOURCE", "TEMP", "ZIP"}));
  EXPECT_EQ(test::readFile(*chosen / "RESOURCE" / "README.TXT"), "resource");
  EXPECT_EQ(test::readTable(*chosen / "DB" / "WILLDELT.DB").at(0).at("TEXT"), "Новое.");
  EXPECT_TRUE(test::readTable(*chosen / "DB" / "FACT.DB").empty());  // expense tables start empty
  for (const auto& t : store::catalogue()) EXPECT_TRUE(platform::fileExists(*chosen / "DB" / t.file)) << t.file;
  EXPECT_NE(test::readFile(*chosen / "DB" / "ZATRAX.MHT").find("MIME-Version"), std::string::npos);
  EXPECT_EQ(memory.last(), *chosen);
  // The next start from the menu goes straight there.
  lib.clearTranscript();
  EXPECT_EQ(choose(home), *chosen);
  EXPECT_TRUE(lib.transcript().empty());
}

TEST_F(FolderChoiceTest, ATakenProposedNameGetsANumber) {
  // The folder holds something other than DB, so it can be neither opened nor laid out anew, and
  // the proposal moves on to "ZATRAX24-2".
  fs::create_directories(home / "ZATRAX24" / "papers");
  lib.add(json::parse(R"([{"CHOOSEFOLDER": null}])"));
  EXPECT_EQ(choose(home), std::nullopt);
  EXPECT_EQ(lib.calls("CHOOSEFOLDER").at(0)["proposed"], (home / "ZATRAX24-2").string());
}

TEST_F(FolderChoiceTest, AnEmptyFolderGivenIsProposedAsTheNewOneEvenWithARememberedFolder) {
  // Without the argument this folder would open with no question; the test shows that a folder
  // given on the command line goes first.
  memory.remember(programFolder("last"));
  fs::create_directories(root / "empty");
  lib.add(json::parse(R"([{"CHOOSEFOLDER": {"new": ")" + (root / "empty").string() + R"("}}])"));
  EXPECT_EQ(choose(root, "empty"), root / "empty");
  EXPECT_EQ(lib.calls("CHOOSEFOLDER").at(0)["proposed"], (root / "empty").string());
  EXPECT_TRUE(platform::fileExists(root / "empty" / "DB" / "FACT.DB"));
  EXPECT_EQ(memory.last(), root / "empty");
}

// zatrax FOLDER with a folder of other files, or a file: said before the question, which
// then proposes a new folder elsewhere.
TEST_F(FolderChoiceTest, AFolderGivenThatCannotBeOpenedIsSaidBeforeTheQuestion) {
  fs::create_directories(root / "papers");
  std::ofstream(root / "papers" / "letter.txt") << "not ours";
  // Two ways to be unusable: a folder with other files in it, and a path that is a file, which is
  // reported as not found.
  for (const auto& [given, said] : {std::pair{"papers", "Папка не пуста и не является папкой программы (в ней нет папки DB):"},
                                    std::pair{"papers/letter.txt", "Папка программы не найдена:"}}) {
    // Drops the calls of the previous round, so that calls[0] and calls[1] below belong to this
    // one.
    lib.clearTranscript();
    lib.add(json::parse(R"([{"CHOOSEFOLDER": null}])"));
    EXPECT_EQ(choose(root, given), std::nullopt);
    const json calls = lib.transcript();
    ASSERT_GE(calls.size(), 2u) << calls.dump();
    EXPECT_EQ(calls[0]["call"], "ERRORBOX") << calls.dump();
    EXPECT_EQ(calls[0]["lines"][0], said);
    EXPECT_EQ(calls[0]["lines"][1], (root / given).string());
    EXPECT_EQ(calls[1]["call"], "CHOOSEFOLDER");
    // The refused path is not offered back; the proposal is the usual one in the home folder.
    EXPECT_EQ(calls[1]["proposed"], (home / "ZATRAX24").string());
  }
  EXPECT_EQ(names(root / "papers"), (std::vector<std::string>{"letter.txt"}));
}

// A refused answer: its message, the question again (left here), nothing made or remembered.
struct RefusedCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* choice;  // "existing" or "new"
  const char* folder;  // under the test's root; "~" is the home folder
  // Compared with the first line of the error box only.
  const char* message;
};

// FolderChoiceTest is a plain fixture, so the parameter has to come from WithParamInterface.
class RefusedFolderTest : public FolderChoiceTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFolderTest, IsToldAndAskedAgain) {
  const auto& c = GetParam();
  fs::create_directories(root / "papers");
  std::ofstream(root / "papers" / "letter.txt") << "not ours";
  // Gives the home folder a known content, so that anything added to it shows in the last
  // comparison.
  std::ofstream(home / ".profile") << "";
  const fs::path folder = std::string(c.folder) == "~" ? home : root / c.folder;
  // Taken after the preparations. A "share" folder made for a missing path, or a "config" folder
  // made by remembering, would show up as a new name.
  const auto before = names(root);
  // The key is the case's own kind of answer; the null after it leaves the repeated question. One
  // error and two questions are the result.
  lib.add(json::array({json{{"CHOOSEFOLDER", json{{c.choice, folder.string()}}}}, json{{"CHOOSEFOLDER", nullptr}}}));
  EXPECT_EQ(choose(home), std::nullopt);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0]["lines"][0], c.message);
  EXPECT_EQ(lib.calls("CHOOSEFOLDER").size(), 2u);
  EXPECT_EQ(names(root), before);
  EXPECT_EQ(names(root / "papers"), (std::vector<std::string>{"letter.txt"}));
  EXPECT_EQ(names(home), (std::vector<std::string>{".profile"}));
  EXPECT_EQ(memory.last(), std::nullopt);
}

// One row for each refusal. "papers" appears twice because the same folder gets a different
// message when given as new and when given as existing.
INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolderTest,
    ::testing::Values(
        RefusedCase{"NewInAFolderOfOtherFiles", "new", "papers",
                    "Папка не пуста и не является папкой программы (в ней нет папки DB):"},
        RefusedCase{"NewInTheHomeFolder", "new", "~", "Домашняя папка не может быть папкой программы:"},
        RefusedCase{"NewUnderAMissingFolder", "new", "share/gone/ZATRAX24", "Нет папки, в которой создается новая:"},
        RefusedCase{"ExistingWithoutDb", "existing", "papers",
                    "Папка не является папкой программы (в ней нет папки DB):"},
        RefusedCase{"ExistingThatIsGone", "existing", "share/gone", "Папка программы не найдена:"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(FolderChoiceTest, ANewFolderWithoutInstalledFilesIsRefused) {
  lib.add(json::parse(R"([{"CHOOSEFOLDER": {"new": ")" + (home / "ZATRAX24").string() + R"("}}, {"CHOOSEFOLDER": null}])"));
  // Called directly, since choose passes the installed folder each time and here there must be
  // none.
  EXPECT_EQ(app::chooseProgramFolder(lib, clock, {home, {}, home, std::nullopt}, memory), std::nullopt);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0]["lines"][0], "Не найдены файлы программы для новой папки (/usr/share/zatrax).");
  EXPECT_FALSE(fs::exists(home / "ZATRAX24"));
}

TEST_F(FolderChoiceTest, LeavingTheQuestionMakesNothing) {
  lib.add(json::parse(R"([{"CHOOSEFOLDER": null}])"));
  EXPECT_EQ(choose(home), std::nullopt);
  EXPECT_TRUE(fs::is_empty(home));
  // Even the memory file is not created when no folder was chosen.
  EXPECT_FALSE(fs::exists(memory.file()));
}

// Goes through the memory's states in turn: no file yet, a first folder, a second that replaces
// it, and a file with foreign contents, which reads as nothing remembered instead of failing.
TEST(FolderMemory, KeepsOneFolderAndReadsNothingFromAnUnrelatedFile) {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("zatrax-memory-" + std::to_string(rd()));
  app::FolderMemory memory(dir / "zatrax" / "zatrax.conf");
  EXPECT_EQ(memory.last(), std::nullopt);
  ASSERT_TRUE(memory.remember("/srv/Бухгалтерия/ZATRAX24"));
  ASSERT_TRUE(memory.remember("/srv/share/ZATRAX25"));
  EXPECT_EQ(memory.last(), fs::path("/srv/share/ZATRAX25"));
  // Opening the stream truncates the file, so no trace of the remembered folder stays in it.
  std::ofstream(memory.file()) << "[General]\nsomething=else\n";
  EXPECT_EQ(memory.last(), std::nullopt);
  fs::remove_all(dir);
}

// Arguments and what must be read from them; an empty `folder` means none was given, an empty
// `error` that the arguments were accepted.
struct ArgsCase {
  std::vector<std::string> args;
  std::string folder;
  bool help;
  bool version;
  std::string error;
};

class CommandLineTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTest, Reads) {
  const auto& c = GetParam();
  const auto cl = app::parseCommandLine(c.args);
  EXPECT_EQ(cl.folder, fs::path(c.folder));
  EXPECT_EQ(cl.help, c.help);
  EXPECT_EQ(cl.version, c.version);
  EXPECT_EQ(cl.error, c.error);
}

// "--" ends the options, which is how "-папка" can be a folder. With two folders the first is kept
// and the error names the second. With no naming function the cases are numbered from 0.
INSTANTIATE_TEST_SUITE_P(
    Args, CommandLineTest,
    ::testing::Values(ArgsCase{{}, "", false, false, ""}, ArgsCase{{"/srv/ZATRAX24"}, "/srv/ZATRAX24", false, false, ""},
                      ArgsCase{{"--help"}, "", true, false, ""}, ArgsCase{{"-v"}, "", false, true, ""},
                      ArgsCase{{"--", "-папка"}, "-папка", false, false, ""},
                      ArgsCase{{"--folder"}, "", false, false, "Неизвестный параметр: --folder"},
                      ArgsCase{{"a", "b"}, "a", false, false, "Указано больше одной папки: b"}));

}  // namespace

namespace {

// A home folder holding a DB folder is still no program folder: started there, or
// pointed at as an existing folder, the program asks and says why.
TEST_F(FolderChoiceTest, AHomeFolderHoldingDbIsNeverTheProgramFolder) {
  // Lower-case "db" is enough for a program folder elsewhere, so only its being the home folder
  // can rule this one out.
  fs::create_directories(home / "db");
  const fs::path existing = programFolder("existing");
  lib.add(json::parse(R"([{"CHOOSEFOLDER": {"existing": ")" + home.string() + R"("}}, {"CHOOSEFOLDER": {"existing": ")" +
                      existing.string() + R"("}}])"));
  EXPECT_EQ(choose(home), existing);
  ASSERT_EQ(lib.calls("CHOOSEFOLDER").size(), 2u) << "the home folder was taken without the question";
  // Starting in the home folder leads to the question without an error; the single error comes
  // from choosing it as an existing folder.
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0]["lines"][0], "Домашняя папка не может быть папкой программы:");
}

}  // namespace
