// The new program folder: dialogs, folders, copy rules, emptied tables, refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>

#include "helpfile/help_file.h"
#include "newfolder/copy_rules.h"
#include "newfolder/install_places.h"
#include "newfolder/installed_files.h"
#include "newfolder/newfolder.h"
#include "newfolder/system_mounts.h"
#include "platform/dbf_table.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace zatrax::platform;

namespace zatrax::test {
namespace {

// Creates the parent folders first, so tests can name deep paths directly. The stream is a
// temporary that closes at the end of the statement, so the content can be read back as soon as
// the function returns. Binary mode keeps the bytes as given.
void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Lists only the files directly in the folder, without going into subfolders. A set makes
// comparisons independent of the order in which the directory is read, and a mismatch covers extra
// files as well as lacking ones.
std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out.insert(e.path().filename().string());
  return out;
}

std::set<std::string> foldersIn(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_directory()) out.insert(e.path().filename().string());
  return out;
}

// Prepares a program folder holding files to be copied, left behind, renamed and emptied, and a
// separate place to install into. A test scripts the answers with answer(), calls runNewDir(),
// then checks the files on disk and the dialogs recorded by the test library.
class NewDirTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    // Must come first: dir, db() and ctx belong to the base fixture and are used in the lines that
    // follow.
    ProgramFolderTest::SetUp();
    // The root lies beside the program folder, not inside it, so a new folder is never part of
    // what is being copied.
    root = dir.string() + "-newdir";
    base = root / "base";
    fs::create_directories(base);
    options.executable = root / "bin" / "zatrax";
    writeFile(options.executable, "the program itself");
    // The owner's execute bit is set here so that the copy can be checked for having kept it.
    fs::permissions(options.executable, fs::perms::owner_all);
    options.candidates = {base};

    // The last two names, readme.txt and lib.so, match no program rule and must stay behind. The
    // mixed case of the others shows that matching ignores case and that copies get capital
    // letters.
    for (const char* f : {"helper.dll", "run.cmd", "setup.exe.bak", "script.js", "static.LIB", "readme.txt", "lib.so"})
      writeFile(dir / f, f);
    fs::create_directories(dir / "plugins.dll");  // a folder: never copied
    writeFile(dir / "plugins.dll" / "inner.dll", "inner");

    // Every expense table gets one record, so an empty table in the new folder proves that it was
    // emptied and did not merely start empty.
    fill("FACT.DB", {{{"YEAR", "2023"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "10"}}});
    fill("LIMIT.DB", {{{"YEAR", "2023"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "20"}}});
    fill("AFACT.DB", {{{"YEAR", "2020"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "30"}}});
    fill("ALIMIT.DB", {{{"YEAR", "2020"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA1", "40"}}});
    fill("KOD.DB", {{{"KOD", "211"}, {"NAME", "Заработная плата"}}});
    fill("UCH.DB", {{{"NOM", "1"}, {"UCH", "Школа"}}});
    fs::copy_file(db("FACT.DB"), db("FACT.DBK"));
    // Spelled in mixed case on purpose: the rule that leaves the sorted copies of the expense
    // tables behind must recognise it all the same.
    fs::copy_file(db("LIMIT.DB"), db("Limit.dbk"));
    fs::copy_file(db("KOD.DB"), db("KOD.DBK"));
    writeFile(db("ZATRAX.mht"), "help");
    writeFile(db("report.htm"), "page");
    writeFile(db("notes.txt"), "not data");
    writeFile(db("work.log"), "log");
    writeFile(dir / "RESOURCE" / "logo.png", "png");
    writeFile(dir / "RESOURCE" / "Шаблон.txt", "template");
  }
  // The error_code form keeps a failed removal from throwing out of the teardown and hiding the
  // result of the test.
  void TearDown() override {
    ProgramFolderTest::TearDown();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Scripts a full, confirmed run. ALERTBOX 2 picks "Создать новую папку", XGET fills in the
  // place, the folder name and the year, and SMENU 1 confirms. The cases that stop early use
  // ALERTBOX 1, a null XGET or SMENU 2 instead.
  json install(const std::string& name, const std::string& year = "2025") {
    return json::array({{{"ALERTBOX", 2}}, {{"XGET", {base.string(), name, year}}}, {{"SMENU", 1}}});
  }
  // Adds two checks to each run. Steps left over mean that the procedure ended sooner than the
  // script expected, and a table left open would keep a file in use after the procedure has
  // returned.
  void runNewDir() {
    newfolder::NEW_DIR(*ctx, options);
    EXPECT_FALSE(lib.hasSteps()) << "steps left over: " << lib.peek().dump();
    EXPECT_TRUE(ctx->db.empty()) << "a table left open";
  }
  std::uint32_t records(const fs::path& table) { return Table::open(table, OpenMode::Shared)->recCount(); }

  // A working target (an expense record in FACT.DB) taken again: refused, the record kept.
  void expectSecondInstallationRefused(const fs::path& target) {
    // The record makes the target a folder in use, so emptying the tables again would lose data
    // and change the bytes compared at the end.
    fillTable(target / "DB" / "FACT.DB", {{{"YEAR", "2025"}, {"MONTH", "1"}, {"ORG", "1"}, {"SUMMA", "1"}}});
    const std::string work = readFile(target / "DB" / "FACT.DB");
    // Forgets the dialogs of the first run, so that the counts below, and those the caller makes
    // afterwards, cover only the second one.
    lib.clearTranscript();
    // The full script is given although the run is refused, and runNewDir() requires all of it to
    // be used. The refusal therefore comes after the confirmation, not before it.
    answer(install(target.filename().string()));
    runNewDir();
    const auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["lines"], json::array({"ИНСТАЛЛЯЦИЯ УЖЕ ПРОВОДИЛАСЬ РАНЕЕ!", "ОБРАТИТЕСЬ К РАЗРАБОТЧИКУ!"}));
    EXPECT_EQ(readFile(target / "DB" / "FACT.DB"), work);
  }

  fs::path root, base;
  newfolder::NewDirOptions options;
};

TEST_F(NewDirTest, MakesTheNewFolderByTheCopyRules) {
  const std::string sourceFact = readFile(db("FACT.DB"));
  answer(install("ZATRAX25"));
  runNewDir();
  const fs::path target = base / "ZATRAX25";

  EXPECT_EQ(foldersIn(target), (std::set<std::string>{"DB", "RESOURCE", "TEMP"}));
  // The program keeps its own name, while the other files are renamed in capitals. The folder
  // plugins.dll and the file inside it are absent, since a matching name does not make a folder a
  // program file.
  EXPECT_EQ(filesIn(target),
            (std::set<std::string>{"zatrax", "HELPER.DLL", "RUN.CMD", "SETUP.EXE.BAK", "SCRIPT.JS", "STATIC.LIB"}));
  EXPECT_EQ(readFile(target / "zatrax"), "the program itself");
  EXPECT_TRUE((fs::status(target / "zatrax").permissions() & fs::perms::owner_exec) != fs::perms::none);

  // The expected set is computed from the source folder because that folder also holds tables the
  // fixture did not name here. Each name goes through the same renaming as the copy, so
  // "report.htm" is expected as "REPORT.HTM".
  std::set<std::string> data;
  for (const auto& name : filesIn(ctx->pathDb()))
    // Hidden files (this copy's announcement) never travel to a new folder.
    // The change journal stays too: a new year starts an empty one.
    // The sorted copies of the expense tables stay: they hold last year's records.
    if (name != "notes.txt" && name != "work.log" && name.front() != '.' && name != "IZMEN.DB" &&
        name != "FACT.DBK" && name != "Limit.dbk")
      data.insert(newfolder::destinationName(name));
  EXPECT_EQ(filesIn(target / "DB"), data);
  // The computed set is checked in turn: were these names missing from the source, the comparison
  // above could pass without having tested them.
  EXPECT_TRUE(data.count("KOD.DBK") && data.count("ZATRAX.MHT") && data.count("REPORT.HTM"));
  EXPECT_FALSE(fs::exists(target / "DB" / "FACT.DBK"));
  EXPECT_FALSE(fs::exists(target / "DB" / "LIMIT.DBK"));
  EXPECT_TRUE(fs::exists(db("FACT.DBK")) && fs::exists(db("Limit.dbk")));
  EXPECT_TRUE(fs::exists(db("IZMEN.DB")));
  EXPECT_FALSE(fs::exists(target / "DB" / "IZMEN.DB"));
  // Everything in RESOURCE is copied whatever its extension, so even a .txt file goes there,
  // unlike in the other folders. Cyrillic names are put in capitals too.
  EXPECT_EQ(filesIn(target / "RESOURCE"), (std::set<std::string>{"LOGO.PNG", "ШАБЛОН.TXT"}));
  EXPECT_TRUE(filesIn(target / "TEMP").empty());

  // The four expense tables start empty with their layouts; the reference books and
  // their sorted copies come as they are.
  for (const char* t : {"FACT.DB", "LIMIT.DB", "AFACT.DB", "ALIMIT.DB"}) {
    EXPECT_EQ(records(target / "DB" / t), 0u) << t;
    // Zero records would also fit a table made with no fields; comparing the number of fields with
    // the source shows that the layout survived the emptying.
    EXPECT_EQ(Table::readLayout(target / "DB" / t).size(), Table::readLayout(db(t)).size()) << t;
  }
  EXPECT_EQ(readFile(target / "DB" / "KOD.DBK"), readFile(db("KOD.DBK")));
  EXPECT_EQ(readFile(target / "DB" / "KOD.DB"), readFile(db("KOD.DB")));
  EXPECT_EQ(readFile(target / "DB" / "UCH.DB"), readFile(db("UCH.DB")));
  // The help file is the guide of this program, not the one the old folder had.
  EXPECT_EQ(readFile(target / "DB" / "ZATRAX.MHT"), std::string(helpfile::helpFile()));
  EXPECT_EQ(readFile(db("ZATRAX.mht")), "help");
  // The running program's own tables are not touched.
  EXPECT_EQ(readFile(db("FACT.DB")), sourceFact);

  const auto windows = calls("WIND_T");
  // The first window announces the target and the second reports success. Runs that stop after the
  // confirmation show only the first, which is why other tests count one.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]["lines"], json::array({"Установка программы в каталог:", target.string()}));
  EXPECT_EQ(windows[1]["lines"], json::array({"КОПИРОВАНИЕ ФАЙЛОВ ПРОГРАММЫ ПРОШЛО УСПЕШНО!", "",
                                              "НОВАЯ ПАПКА - " + target.string() + "."}));
  EXPECT_TRUE(calls("ERRORBOX").empty());
  // Every wait message shown is hidden again.
  const auto process = calls("PROCESS");
  ASSERT_FALSE(process.empty());
  // A PROCESS call with false takes the message away, so the last call must be such a one.
  EXPECT_EQ(process.back()["text"], false);
  EXPECT_EQ(process[2]["text"], "СОЗДАНИЕ ПАПОК..." + target.string());
}

TEST_F(NewDirTest, DialogTexts) {
  // A null XGET cancels the form. Both dialogs have been shown by then, so their texts can be
  // checked without installing anything.
  answer(json::array({{{"ALERTBOX", 2}}, {{"XGET", nullptr}}}));
  runNewDir();
  const auto box = calls("ALERTBOX");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0]["title"], "Создание новой папки программы");
  EXPECT_EQ(box[0]["lines"], json::array({"Перед началом данной процедуры нужно обязательно снять",
                                          "копию Ваших данных.", "",
                                          "Этот пункт меню используется только в том случае, если",
                                          "нужно изменить справочники программы."}));
  EXPECT_EQ(box[0]["buttons"], json::array({"Отказаться от создания новой папки", "Создать новую папку"}));
  const auto form = calls("XGET");
  ASSERT_EQ(form.size(), 1u);
  EXPECT_EQ(form[0]["title"], "Создание новой папки программы");
  EXPECT_EQ(form[0]["subtitle"], "ВОЗМОЖНЫЕ МЕСТА: " + base.string());
  // The two path fields are offered with 60 blanks after their value, and the comparison needs
  // those blanks exactly. The year has none, being limited by its picture of four digits.
  const std::string blanks(60, ' ');
  EXPECT_EQ(form[0]["fields"],
            json::array({{{"label", "МЕСТО УСТАНОВКИ:"}, {"value", fs::canonical(dir).parent_path().string() + blanks},
                          {"picture", ""}},
                         {{"label", "ПАПКА УСТАНОВКИ:"}, {"value", "ZATRAX24" + blanks}, {"picture", ""}},
                         {{"label", "ПЛАНИРУЕМЫЙ ГОД РАБОТЫ:"}, {"value", "2024"}, {"picture", "9999"}}}));
  EXPECT_EQ(calls("PROCESS").front()["text"], "ОПРЕДЕЛЕНИЕ МЕСТ УСТАНОВКИ...");
}

// Refusals and a wrong year: nothing is created.
struct StopCase {
  const char* name;
  json steps;  // after the base folder is known; "BASE" stands for it
  const char* error;
};

// The fixture already derives from the framework's Test class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class NewDirStopTest : public NewDirTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(NewDirStopTest, CreatesNothing) {
  const StopCase& c = GetParam();
  std::string text = c.steps.dump();
  // The cases are built before SetUp has chosen a folder, so the real path is put in here, on the
  // JSON as text. Each search starts again from the beginning, so the path itself must not contain
  // BASE in capitals, or the loop would not end.
  for (auto at = text.find("BASE"); at != std::string::npos; at = text.find("BASE")) text.replace(at, 4, base.string());
  answer(json::parse(text));
  runNewDir();
  EXPECT_TRUE(fs::is_empty(base));
  const auto errors = calls("ERRORBOX");
  // A case with no error text must end quietly: giving up or not confirming is the user's choice
  // and brings up no ERRORBOX.
  if (*c.error) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["lines"], json::array({c.error}));
  } else {
    EXPECT_TRUE(errors.empty());
  }
}

// The three cases with a wrong year script no SMENU step, because the year is judged before the
// confirmation is asked for. 2004 is refused while the next test installs with 2005, so these two
// mark the lower limit. A blank year gets the same message as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewDirStopTest,
    ::testing::Values(StopCase{"Refused", json::array({{{"ALERTBOX", 1}}}), ""},
                      StopCase{"FormCancelled", json::array({{{"ALERTBOX", 2}}, {{"XGET", nullptr}}}), ""},
                      StopCase{"NotConfirmed",
                               json::array({{{"ALERTBOX", 2}}, {{"XGET", {"BASE", "NEW", "2025"}}}, {{"SMENU", 2}}}), ""},
                      StopCase{"Year2004", json::array({{{"ALERTBOX", 2}}, {{"XGET", {"BASE", "NEW", "2004"}}}}),
                               "Неверен год!"},
                      StopCase{"YearZero", json::array({{{"ALERTBOX", 2}}, {{"XGET", {"BASE", "NEW", "0"}}}}),
                               "Неверен год!"},
                      StopCase{"YearBlank", json::array({{{"ALERTBOX", 2}}, {{"XGET", {"BASE", "NEW", "    "}}}}),
                               "Неверен год!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewDirTest, SecondInstallationIntoTheSameFolderIsRefused) {
  // 2005 is the year just above the refused 2004, so this first run also shows that the limit
  // itself is accepted.
  answer(install("ZATRAX25", "2005"));
  runNewDir();
  const fs::path target = base / "ZATRAX25";
  ASSERT_TRUE(calls("ERRORBOX").empty());
  expectSecondInstallationRefused(target);
  // The transcript was cleared before the second run, so the one window is its announcement of the
  // target. A successful run would have added another.
  EXPECT_TRUE(calls("WIND_T").size() == 1u) << "no success window";
}

// An installed program (PREFIX/bin beside PREFIX/share/zatrax) serves every folder from
// there: the new folder gets no copy of it, and with no executable to mark the folder,
// its tables are what refuse a second installation over it.
TEST_F(NewDirTest, AnInstalledProgramIsNotCopiedAndItsFolderIsNotInstalledOverTwice) {
  const fs::path prefix = root / "usr";
  // Replaces the program set up by the fixture, which has no share folder beside its bin and is
  // therefore copied like any file.
  options.executable = prefix / "bin" / "zatrax";
  writeFile(options.executable, "the installed program");
  // This folder beside bin is what makes the program count as installed; without it the executable
  // would be copied to the target.
  fs::create_directories(prefix / "share" / "zatrax" / "DB");
  answer(install("ZATRAX25"));
  runNewDir();
  const fs::path target = base / "ZATRAX25";
  ASSERT_TRUE(calls("ERRORBOX").empty());
  // The same list as in a usual installation except for the program itself: the other program
  // files still come from the old folder.
  EXPECT_EQ(filesIn(target), (std::set<std::string>{"HELPER.DLL", "RUN.CMD", "SETUP.EXE.BAK", "SCRIPT.JS", "STATIC.LIB"}));
  EXPECT_EQ(records(target / "DB" / "FACT.DB"), 0u);
  EXPECT_EQ(readFile(target / "DB" / "KOD.DB"), readFile(db("KOD.DB")));
  expectSecondInstallationRefused(target);
}

TEST(NewDirInstalled, AProgramRunsInstalledFromABinFolderBesideItsFiles) {
  // The process number keeps two runs of the tests at the same time from using one folder.
  const fs::path root = fs::temp_directory_path() / ("zatrax-installed-" + std::to_string(::getpid()));
  fs::create_directories(root / "usr" / "share" / "zatrax" / "DB");
  fs::create_directories(root / "opt" / "bin");
  fs::create_directories(root / "build" / "src" / "share" / "zatrax" / "DB");
  fs::create_directories(root / "links");
  for (const char* exe : {"usr/bin/zatrax", "opt/bin/zatrax", "build/src/mossui/zatrax"})
    writeFile(root / exe, "program");
  // No share folder lies beside links, so the expected true can come only from following the link
  // to the real program in usr/bin.
  fs::create_symlink(root / "usr" / "bin" / "zatrax", root / "links" / "zatrax");
  struct Case {
    const char* executable;
    bool installed;
  };
  for (const Case& c : {Case{"usr/bin/zatrax", true}, Case{"links/zatrax", true},  // a link to it
                        Case{"opt/bin/zatrax", false},  // no installed files beside it
                        Case{"build/src/mossui/zatrax", false}})  // a build finds its files, yet is no installation
    EXPECT_EQ(newfolder::runsInstalled(root / c.executable), c.installed) << c.executable;
  fs::remove_all(root);
}

// The running program's own folder is an installation too, whatever the executable's
// name: copying into it would end by emptying its tables.
TEST_F(NewDirTest, OwnProgramFolderIsRefused) {
  const std::string fact = readFile(db("FACT.DB"));
  // The place and the name are split from the canonical path of the program folder, so that
  // together they lead back to that very folder. The full confirmation is scripted because the
  // refusal comes after it.
  answer(json::array({{{"ALERTBOX", 2}},
                      {{"XGET", {fs::canonical(dir).parent_path().string(), dir.filename().string(), "2025"}}},
                      {{"SMENU", 1}}}));
  runNewDir();
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"][0], "ИНСТАЛЛЯЦИЯ УЖЕ ПРОВОДИЛАСЬ РАНЕЕ!");
  EXPECT_EQ(readFile(db("FACT.DB")), fact);
  // No program file has arrived, so the refusal came before the copying began, not after a part of
  // it.
  EXPECT_FALSE(fs::exists(dir / "zatrax"));
}

TEST_F(NewDirTest, FolderThatCannotBeMadeIsReported) {
  // The place itself does not exist. Only the new folder may be created in a place, so the run
  // must fail instead of making the whole path, as the check on the absent folder confirms.
  answer(json::array({{{"ALERTBOX", 2}}, {{"XGET", {(root / "absent").string(), "NEW", "2025"}}}, {{"SMENU", 1}}}));
  runNewDir();
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"], json::array({"ОШИБКА СОЗДАНИЯ ПАПКИ " + (root / "absent" / "NEW").string()}));
  EXPECT_FALSE(fs::exists(root / "absent"));
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
}

// A file that cannot be copied stops the run: what was copied stays, nothing is undone,
// and the tables are not emptied.
TEST_F(NewDirTest, CopyFailureStopsWithoutRollback) {
  const fs::path target = base / "ZATRAX25";
  // A folder that already bears the name of the table cannot be overwritten by a file, which makes
  // the copy fail at a known point, in the middle of the DB files.
  fs::create_directories(target / "DB" / "KOD.DB");  // a folder where the table must go
  answer(install("ZATRAX25"));
  runNewDir();
  const auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"], json::array({"ОШИБКА СОЗДАНИЯ " + (target / "DB" / "KOD.DB").string()}));
  EXPECT_TRUE(fs::exists(target / "zatrax"));
  // This record and the checks around it show the order of the steps: program files first, then DB
  // with FACT.DB before KOD.DB, then RESOURCE, and the emptying of tables only after all copying
  // has succeeded.
  EXPECT_EQ(records(target / "DB" / "FACT.DB"), 1u) << "copied before the failure and not emptied";
  EXPECT_FALSE(fs::exists(target / "RESOURCE" / "LOGO.PNG"));
  // Only the announcement was shown; the success window must not follow a failed copy.
  EXPECT_EQ(calls("WIND_T").size(), 1u);
  EXPECT_EQ(calls("PROCESS").back()["text"], false);
}

TEST_F(NewDirTest, HiddenFilesAndRewriteLeftoversStayBehind) {
  // Names are chosen so that the leading dot alone decides. ".hidden.dll" contains .dll and
  // ".FACT.DB.Xy34Zw" contains .DB, so both would fit a copy rule if the dot were not looked at.
  writeFile(db(".~FACT_DB~Ab12Cd"), "half a table");
  writeFile(db(".FACT.DB.Xy34Zw"), "half a table of the earlier naming");
  writeFile(dir / ".hidden.dll", "not the program's");
  writeFile(dir / "RESOURCE" / ".directory", "desktop settings");
  answer(install("ZATRAX25"));
  runNewDir();
  EXPECT_TRUE(calls("ERRORBOX").empty());
  const fs::path target = base / "ZATRAX25";
  for (const fs::path& folder : {target, target / "DB", target / "RESOURCE"})
    for (const auto& name : filesIn(folder)) EXPECT_NE(name.front(), '.') << folder / name;
  // Without this, the loop above would also pass on a run that had copied nothing.
  EXPECT_TRUE(fs::exists(target / "DB" / "FACT.DB"));
}

TEST(NewDirPlaces, WritableFoldersAreListedAndNothingIsCreated) {
  const fs::path root = fs::temp_directory_path() / ("zatrax-places-" + std::to_string(::getpid()));
  fs::create_directories(root / "free");
  fs::create_directories(root / "taken");
  // This file must come through unchanged: asking whether a place can be written to may not touch
  // what is already there.
  writeFile(root / "taken" / "proba.db", "someone's own file");
  const auto usable = newfolder::usablePlaces({root / "free", root / "absent", root / "taken"});
  // The folder that does not exist is dropped, and the others keep the order in which they were
  // given.
  EXPECT_EQ(usable, (std::vector<fs::path>{root / "free", root / "taken"}));
  EXPECT_TRUE(fs::is_empty(root / "free")) << "nothing is created in a place";
  EXPECT_EQ(readFile(root / "taken" / "proba.db"), "someone's own file");
  // The subtitle joins the places with a comma and a space and is in CP866, so the expected text
  // is converted before comparing.
  EXPECT_EQ(newfolder::placesSubtitle(usable),
            toCp866("ВОЗМОЖНЫЕ МЕСТА: " + (root / "free").string() + ", " + (root / "taken").string()));
  fs::remove_all(root);
}

TEST(NewDirPlaces, TheSystemsOwnMountsAreNotPlaces) {
  // In each line the fifth field is the mount point, and the file system type follows the lone
  // dash. The optional fields before the dash vary from none (the ram disk) to two (/mnt/layer),
  // so the type cannot be found by counting from the left.
  const std::string mountinfo =
      "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
      "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "61 25 8:17 / /media/ivan/FLASH\\040DISK rw shared:30 - vfat /dev/sdb1 rw\n"
      "62 25 7:3 / /snap/core/17 ro shared:31 - squashfs /dev/loop3 ro\n"
      "63 25 0:50 / /mnt/ram\\040disk rw - tmpfs tmpfs rw\n"
      "64 25 0:51 / /mnt/share rw - cifs //server/share rw\n"
      "65 25 0:52 / /mnt/c rw,noatime - 9p C:\\134 rw\n"
      "66 25 0:53 / /mnt/layer rw shared:40 master:2 - overlay overlay rw\n";
  // proc, squashfs, tmpfs and overlay are the system's own, while ext4, vfat, cifs and 9p can hold
  // a user's folder and are not returned. \040 is the octal code of a space, so the third path
  // must come out as "/mnt/ram disk". The order is that of the lines.
  EXPECT_EQ(newfolder::systemMountPoints(mountinfo),
            (std::vector<fs::path>{"/proc", "/snap/core/17", "/mnt/ram disk", "/mnt/layer"}));
  // Whatever this machine mounts for itself is not offered.
  const auto system = newfolder::systemMountPoints();
  // Runs against the real mounts of the machine, so it asserts only that the two lists share no
  // folder, whatever they hold.
  for (const fs::path& place : newfolder::usualPlaces(fs::temp_directory_path()))
    EXPECT_EQ(std::find(system.begin(), system.end(), place), system.end()) << place;
}

class NewDirPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is added to the process number, so each test has a folder of its own even
    // when several run at once.
    root = fs::temp_directory_path() / ("zatrax-places-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const char* f : {"home", "flash", "share", "cdrom"}) fs::create_directories(root / f);
    // Others may pass through the root without listing it. The permission test needs this, since
    // it looks at the subfolders as another user.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(root / "cdrom", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(NewDirPlacesTest, AReadOnlyMountIsLeftOut) {
  newfolder::PlaceProbe probe = newfolder::systemProbe();
  const fs::path cdrom = root / "cdrom";
  // The original check is copied out before the member is replaced, so the new function can pass
  // every other path on to it. Only cdrom is declared read-only; a real read-only mount would need
  // administrator rights.
  auto system = probe.readOnly;
  probe.readOnly = [cdrom, system](const fs::path& p) { return p == cdrom || system(p); };
  EXPECT_EQ(newfolder::usablePlaces({root / "home", cdrom, root / "flash"}, probe),
            (std::vector<fs::path>{root / "home", root / "flash"}));
}

TEST_F(NewDirPlacesTest, AFolderWithoutWritePermissionIsLeftOut) {
  // Open to everyone, because the folder belongs to the user running the tests while the check may
  // run as another. With narrower bits both folders would be refused and the comparison would
  // fail.
  fs::permissions(root / "home", fs::perms::all);
  fs::permissions(root / "cdrom", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::vector<fs::path> candidates = {root / "home", root / "cdrom"};
  const std::vector<fs::path> expected = {root / "home"};
  // An ordinary user is bound by the permission bits, so the check can run directly in this
  // process.
  if (::geteuid() != 0) {
    EXPECT_EQ(newfolder::usablePlaces(candidates), expected);
    return;
  }
  // The permission bits do not bind the administrator: ask as an ordinary user would.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed before the user, because after giving up user 0 the process may no
    // longer change its group. If either call fails, the chain stops and the child reports failure
    // instead of checking as the administrator. The child leaves through _exit, so it does not run
    // the parent's exit handlers or go on with further tests.
    bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && newfolder::usablePlaces(candidates) == expected;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED is asked first, since the exit status has a meaning only for a child that ended by
  // itself and was not killed by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder without write permission was listed";
}

TEST_F(NewDirPlacesTest, ADeadMountDoesNotHoldTheListBack) {
  // A network share that never answers, until the test ends.
  struct Dead {
    // The mutex guards both flags. released is set by the test to let the probe go on, and
    // finished is set by the probe just before it returns.
    std::mutex m;
    std::condition_variable cv;
    bool released = false, finished = false;
  };
  // Shared ownership keeps the mutex and the flags alive for as long as the probe function needs
  // them, even past the call that started it.
  auto dead = std::make_shared<Dead>();
  const fs::path share = root / "share";
  newfolder::PlaceProbe probe = newfolder::systemProbe();
  auto system = probe.writable;
  // Blocks for the share only and asks the real check about the other paths. It answers true in
  // the end, so the share can be missing from the list only because its answer came too late.
  probe.writable = [dead, share, system](const fs::path& p) {
    if (p != share) return system(p);
    std::unique_lock lock(dead->m);
    dead->cv.wait(lock, [&] { return dead->released; });
    dead->finished = true;
    dead->cv.notify_all();
    return true;
  };
  // After 200 ms without an answer a place is given up. The share never answers within the limit,
  // while the folders before and after it must still be listed.
  probe.limit = std::chrono::milliseconds(200);
  EXPECT_EQ(newfolder::usablePlaces({root / "home", share, root / "flash"}, probe),
            (std::vector<fs::path>{root / "home", root / "flash"}));
  // Lets the blocked probe go and waits until it has finished, so that no call is still held when
  // the fixture removes the folders. wait() gives the mutex up while sleeping, and the probe needs
  // it to go on.
  std::unique_lock lock(dead->m);
  dead->released = true;
  dead->cv.notify_all();
  dead->cv.wait(lock, [&] { return dead->finished; });
}

TEST(NewDirCopyRules, NamesByContainment) {
  struct Case {
    const char* name;
    bool program;
    bool data;
    const char* destination;
  };
  // A name is judged by an extension found anywhere in it. "setup.EXE.bak" is a program file
  // because it contains .exe, and "a.json" because .js is part of .json; likewise "page.html" is
  // data through .htm. Case is ignored, outer blanks are trimmed, and the destination is the
  // trimmed name in capitals, Cyrillic included.
  const Case cases[] = {
      {"zatrax.exe", true, false, "ZATRAX.EXE"},  {"setup.EXE.bak", true, false, "SETUP.EXE.BAK"},
      {"Qt6Core.dll", true, false, "QT6CORE.DLL"}, {"start.cmd", true, false, "START.CMD"},
      {"a.json", true, false, "A.JSON"},          {"libzip.so", false, false, "LIBZIP.SO"},
      {"Fact.dbk", false, true, "FACT.DBK"},      {"zatrax.mht", false, true, "ZATRAX.MHT"},
      {"page.html", false, true, "PAGE.HTML"},    {" spaced.db ", false, true, "SPACED.DB"},
      {"Шаблон.txt", false, false, "ШАБЛОН.TXT"}, {"readme", false, false, "README"},
  };
  // Here the whole name must match, after trimming and regardless of case, and not just a part of
  // it. "FACT.DBK.BAK" is therefore no sorted copy, and "KOD.DBK" belongs to a reference book that
  // does travel to the new folder.
  for (const char* name : {"FACT.DBK", "fact.dbk", " Limit.DBK "}) EXPECT_TRUE(newfolder::isExpenseSortedCopy(name)) << name;
  for (const char* name : {"FACT.DB", "KOD.DBK", "FACT.DBK.BAK"})
    EXPECT_FALSE(newfolder::isExpenseSortedCopy(name)) << name;
  for (const auto& c : cases) {
    EXPECT_EQ(newfolder::isProgramFile(c.name), c.program) << c.name;
    EXPECT_EQ(newfolder::isDataFile(c.name), c.data) << c.name;
    EXPECT_EQ(newfolder::destinationName(c.name), c.destination) << c.name;
  }
}

}  // namespace
}  // namespace zatrax::test
