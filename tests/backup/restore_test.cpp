// Restoring a copy: the list, the fences, the automatic copy, and archives that must not
// touch the data.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "backup/backup_fixture.h"
#include "backup/restore_code.h"
#include "journal/journal_table.h"
#include "platform/disk_tools.h"
#include "platform/zip_archive.h"
#include "platform/peer_process.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace zatrax::test {
namespace {

const std::vector<std::string> kWarning = {"Все данные в программе будут уничтожены и заменены на",
                                           "данные, которые хранятся в архивной копии от 20.01.2010.", "",
                                           "Будьте внимательны!"};

class RestoreTest : public BackupTest {
 protected:
  /// The answers of a restore of the n-th copy confirmed all the way (with the code when
  /// one is asked), the archive accepted, the automatic copy's "Сохранить как" declined.
  static ordered_json allTheWay(int choice, std::optional<long> code) {
    ordered_json s = ordered_json::array({{{"SMENU", choice}}});
    if (code) {
      s.push_back({{"ALERTBOX", 2}});
      s.push_back({{"MGET", std::to_string(*code)}});
      s.push_back({{"ALERTBOX", 2}});
    }
    s.push_back({{"ALERTBOX", 2}});
    s.push_back({{"ALERTBOX", 2}});
    s.push_back({{"TESTANDSHOWARCHIVE", true}});
    s.push_back({{"ALERTBOX", 2}});  // no further copy of the roll-back copy
    return s;
  }
  long todaysCode() const { return backup::restoreCode(*ctx); }
  /// The restore's warnings: the ALERTBOX calls but the question of a further copy.
  std::vector<ordered_json> warnings() const {
    std::vector<ordered_json> out;
    for (const auto& b : calls("ALERTBOX"))
      if (b["title"] != "Сохранить как") out.push_back(b);
    return out;
  }
  /// The roll-back copy made at 12:00:00 (the fixture's time of day) of that day.
  std::filesystem::path rollBack(const std::string& day, const std::string& time = "120000") const {
    return archive("OTKAT-" + time + "-" + day);
  }
  /// Copy with data A on 20.01.2010, data B by 01.02.2010 (today).
  void copyOfAThenB() {
    factHolds(dataA);
    copyOn(2010, 1, 20);
    factHolds(dataB);
    today(2010, 2, 1);
  }
  bool workFoldersLeft() const {
    for (const auto& n : platform::listFolder(ctx->pathDb()))
      if (n.rfind("~", 0) == 0) return true;
    return !tempFiles().empty();
  }
};

TEST_F(RestoreTest, CopiesAreListedAsTextWithTheDateOfTheirName) {
  for (const char* name : {"05-01-2010", "01-02-2010", "old-copy", "NODATE"}) fs::create_directories(copyFolder(name));
  std::ofstream(ctx->pathZip() / "notes-2010.txt") << "a file with a hyphen";
  answer({{"SMENU", 0}});
  run("REZIP");
  auto menu = calls("SMENU");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0]["title"], "Имеющиеся архивные копии");
  EXPECT_EQ(menu[0]["list"], ordered_json::array({"Архивная копия от 01.02.2010", "Архивная копия от 05.01.2010",
                                                  "Архивная копия от   .  .    ", "Архивная копия от   .  .    ",
                                                  "Другая копия..."}));
}

TEST_F(RestoreTest, RollBackCopiesAreListedAsSuch) {
  for (const char* name : {"01-02-2010", "OTKAT-093015-01-02-2010", "OTKAT-1230-01-02-2010"})
    fs::create_directories(copyFolder(name));
  answer({{"SMENU", 0}});
  run("REZIP");
  auto menu = calls("SMENU");
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0]["list"], ordered_json::array({"Архивная копия от 01.02.2010",
                                                  "Копия перед восстановлением (09:30:15) от 01.02.2010",
                                                  "Архивная копия от 01.02.2010", "Другая копия..."}));
}

TEST_F(RestoreTest, NoCopiesIsSaidAndACopyElsewhereCanStillBeChosen) {
  answer({{"SMENU", 0}});
  run("REZIP");
  auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"], ordered_json::array({"Ни одной архивной копии данных не было создано!"}));
  EXPECT_EQ(calls("SMENU").at(0)["list"], ordered_json::array({"Другая копия..."}));
}

// "Другая копия...": a copy saved anywhere, checked and restored like the others, dated
// by its name.
TEST_F(RestoreTest, CopySavedElsewhereIsChosenThroughTheFileDialog) {
  copyOfAThenB();
  std::string bytesA = unzipData(archive("20-01-2010"), "FACT.DB");
  fs::create_directories(dir / "FLASH");
  fs::copy_file(archive("20-01-2010"), dir / "FLASH" / "ZATRAX_20-01-2010.ZIP");
  fs::remove_all(copyFolder("20-01-2010"));
  ordered_json steps = allTheWay(1, std::nullopt);
  steps.insert(steps.begin() + 1, ordered_json{{"GETFILENAME", (dir / "FLASH" / "ZATRAX_20-01-2010.ZIP").string()}});
  answer(steps);
  run("REZIP");
  auto open = calls("GETFILENAME");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]["mode"], "open");
  ASSERT_EQ(calls("ERRORBOX").size(), 1u) << "only: no copy under ZIP";
  EXPECT_EQ(calls("TESTANDSHOWARCHIVE").size(), 1u);
  EXPECT_EQ(warnings().at(0)["title"], "Восстановление данных: Архивная копия от 20.01.2010");
  EXPECT_EQ(factBytes(), bytesA);
  EXPECT_TRUE(fs::exists(dir / "FLASH" / "ZATRAX_20-01-2010.ZIP"));
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(RestoreTest, CopyElsewhereThatIsNoFileChangesNothing) {
  copyOfAThenB();
  std::string before = factBytes();
  for (const ordered_json& chosen : {ordered_json(nullptr), ordered_json((dir / "NO SUCH.ZIP").string())}) {
    lib.clearTranscript();
    answer(ordered_json::array({{{"SMENU", 2}}, {{"GETFILENAME", chosen}}}));
    run("REZIP");
    EXPECT_EQ(calls("ERRORBOX").size(), chosen.is_null() ? 0u : 1u);
    EXPECT_TRUE(calls("ALERTBOX").empty());
    EXPECT_EQ(factBytes(), before);
  }
}

TEST_F(RestoreTest, CompleteRestoreBringsBackTheCopyAndKeepsTodaysCopyOfTheCurrentData) {
  copyOfAThenB();
  std::string bytesA = unzipData(archive("20-01-2010"), "FACT.DB");
  std::string bytesB = factBytes();
  answer(allTheWay(1, std::nullopt));
  run("REZIP");

  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_TRUE(calls("MGET").empty()) << "a copy of 12 days needs no code";
  auto boxes = warnings();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]["title"], "Восстановление данных: Архивная копия от 20.01.2010");
  EXPECT_EQ(boxes[1]["title"], "Последнее предупреждение");
  for (const auto& b : boxes) {
    EXPECT_EQ(b["lines"], ordered_json(kWarning));
    EXPECT_EQ(b["buttons"], ordered_json::array({"Не восстанавливать данные", "Восстановить данные"}));
  }
  EXPECT_EQ(calls("WARNING").size(), 2u);
  auto info = calls("MADEINFORM");
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0]["lines"], ordered_json::array({"Сейчас будет сделана архивная копия программы",
                                                   "на жестком диске на сегодняшний день для", "возможности отката!",
                                                   "Если восстановленные данные вас не устроят -",
                                                   "можно будет восстановить прежние данные", "с сегодняшней копии!"}));
  auto shown = calls("TESTANDSHOWARCHIVE");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["zip"], "ZATRAX.ZIP");
  std::vector<std::string> names;
  for (const auto& e : shown[0]["entries"]) names.push_back(e["name"]);
  EXPECT_EQ(names, unzipNames(archive("20-01-2010")));
  EXPECT_EQ(shown[0]["entries"][0]["modified"].get<std::string>().size(), 19u);

  EXPECT_EQ(factBytes(), bytesA);
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
  EXPECT_EQ(unzipData(rollBack("01-02-2010"), "FACT.DB"), bytesB) << "the roll-back copy holds the data before";
  EXPECT_FALSE(fs::exists(copyFolder("01-02-2010"))) << "the roll-back copy is no copy of the day";
  EXPECT_EQ(backupDates(), std::vector<std::string>{"01.02.2010"}) << "the last copy is today's";
  // The end says what was restored, from where, and where the way back is.
  EXPECT_EQ(info[3]["lines"],
            ordered_json::array({"Данные программы восстановлены из архивной копии от 20.01.2010:",
                                 archive("20-01-2010").string(), "", "Копия прежних данных (для отката) сохранена в",
                                 rollBack("01-02-2010").string(),
                                 "В списке восстановления она называется \"Копия перед восстановлением (12:00:00) от "
                                 "01.02.2010\"."}));
  EXPECT_FALSE(workFoldersLeft());
}

// Restoring today's copy leaves that copy as it was: the roll-back copy has a name of
// its own.
TEST_F(RestoreTest, RestoringTodaysCopyKeepsIt) {
  factHolds(dataA);
  copyOn(2010, 2, 1);
  std::string todays = readFile(archive("01-02-2010"));
  std::string bytesA = factBytes();
  factHolds(dataB);
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(factBytes(), bytesA);
  EXPECT_EQ(readFile(archive("01-02-2010")), todays) << "the chosen copy was replaced";
  EXPECT_TRUE(fs::exists(rollBack("01-02-2010")));
}

TEST_F(RestoreTest, RestoringTheRollBackCopyUndoesARestore) {
  copyOfAThenB();
  std::string bytesB = factBytes();
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  ASSERT_NE(factBytes(), bytesB);
  lib.clearTranscript();
  // The roll-back copy (listed after 20-01-2010) holds B; the second restore's own
  // roll-back copy, made in the same second, takes the next one.
  answer(allTheWay(2, std::nullopt));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(factBytes(), bytesB);
  EXPECT_TRUE(fs::exists(rollBack("01-02-2010")));
  EXPECT_TRUE(fs::exists(rollBack("01-02-2010", "120001")));
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(RestoreTest, CodeIsAskedForCopiesOlderThanTwentyDays) {
  struct Case {
    int y;
    unsigned m, d;
    bool code;
  };
  factHolds(dataA);
  copyOn(2010, 1, 20);
  for (const Case& c : {Case{2010, 2, 9, false}, Case{2010, 2, 10, true}}) {
    lib.clearTranscript();
    today(c.y, c.m, c.d);
    // Only the copy of 20.01.2010 is listed: the automatic copies of earlier rounds go.
    for (const auto& name : platform::listFolder(ctx->pathZip()))
      if (name != "20-01-2010") fs::remove_all(copyFolder(name));
    answer(allTheWay(1, c.code ? std::optional<long>(todaysCode()) : std::nullopt));
    run("REZIP");
    EXPECT_TRUE(calls("ERRORBOX").empty());
    auto asked = calls("MGET");
    ASSERT_EQ(asked.size(), c.code ? 1u : 0u) << c.d;
    if (!c.code) continue;
    EXPECT_EQ(asked[0]["prompt"], "Пароль для восстановления данных:");
    EXPECT_EQ(asked[0]["value"], "0");
    EXPECT_EQ(asked[0]["picture"], "999999");
    auto boxes = warnings();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0]["lines"], ordered_json::array({"Внимание! Опасная ситуация!", "",
                                                      "Рекомендуется обратиться к разработчику!", "",
                                                      "Скорее всего данные слишком \"стары\" и могут оказаться",
                                                      "несовместимы с программой!"}));
    EXPECT_EQ(boxes[1]["lines"],
              ordered_json::array({"Внимание! Опасная ситуация!", "", "Рекомендуется обратиться к разработчику!", "",
                                   "Восстановление слишком \"старых\" данных может привести",
                                   "к тому, что программа перестанет работать!", "",
                                   "Восстановление данных может применяться только",
                                   "в чрезвычайных обстоятельствах, когда другим",
                                   "методом решить проблему не удается!"}));
    EXPECT_EQ(boxes[0]["title"], "Восстановление данных: Архивная копия от 20.01.2010");
  }
}

TEST_F(RestoreTest, WrongCodeChangesNothing) {
  copyOfAThenB();
  today(2010, 3, 1);
  std::string before = factBytes();
  long wrong = todaysCode() == 123456 ? 654321 : 123456;
  for (const std::string& typed : {std::to_string(wrong), std::string(""), std::string("12a")}) {
    lib.clearTranscript();
    answer(ordered_json::array({{{"SMENU", 1}}, {{"ALERTBOX", 2}}, {{"MGET", typed}}}));
    run("REZIP");
    auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 1u) << typed;
    EXPECT_EQ(errors[0]["lines"], ordered_json::array({"Обратитесь к разработчику!"}));
    EXPECT_EQ(factBytes(), before);
    EXPECT_FALSE(fs::exists(copyFolder("01-03-2010")));
  }
}

TEST_F(RestoreTest, TheCodeFollowsTheKeySetting) {
  copyOfAThenB();
  today(2010, 3, 1);
  ctx->settings.set("REZIPKEY", ui::Value::of(12345.0));
  long code = backup::restoreCode(std::chrono::year(2010) / 3 / 1, 12345);
  ASSERT_NE(code, backup::restoreCode(std::chrono::year(2010) / 3 / 1, 739391));
  answer(allTheWay(1, code));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
}

TEST(RestoreCode, SixDigitsAsTheSupportServiceComputesThem) {
  // 20100201 * 739391 = 14861907717591; mod 900000 = 717591; + 100000.
  EXPECT_EQ(backup::restoreCode(std::chrono::year(2010) / 2 / 1, 739391), 817591);
  EXPECT_NE(backup::restoreCode(std::chrono::year(2010) / 2 / 2, 739391), 817591);
}

TEST_F(RestoreTest, EveryRefusalChangesNothing) {
  copyOfAThenB();
  today(2010, 3, 1);  // 40 days: the code is asked
  long code = todaysCode();
  std::string before = factBytes();
  const std::vector<ordered_json> refusals = {
      {{{"SMENU", 0}}},
      {{{"SMENU", 1}}, {{"ALERTBOX", 1}}},
      {{{"SMENU", 1}}, {{"ALERTBOX", 0}}},
      {{{"SMENU", 1}}, {{"ALERTBOX", 2}}, {{"MGET", nullptr}}},
      {{{"SMENU", 1}}, {{"ALERTBOX", 2}}, {{"MGET", std::to_string(code)}}, {{"ALERTBOX", 1}}},
      {{{"SMENU", 1}}, {{"ALERTBOX", 2}}, {{"MGET", std::to_string(code)}}, {{"ALERTBOX", 2}}, {{"ALERTBOX", 1}}},
      {{{"SMENU", 1}},
       {{"ALERTBOX", 2}},
       {{"MGET", std::to_string(code)}},
       {{"ALERTBOX", 2}},
       {{"ALERTBOX", 2}},
       {{"ALERTBOX", 1}}},
  };
  for (const auto& steps : refusals) {
    lib.clearTranscript();
    answer(steps);
    run("REZIP");
    EXPECT_EQ(factBytes(), before) << steps.dump();
    EXPECT_FALSE(fs::exists(copyFolder("01-03-2010"))) << steps.dump();
    EXPECT_TRUE(calls("ERRORBOX").empty()) << steps.dump();
  }
  // Stopping at the archive check: it comes before the automatic copy, which is not made.
  lib.clearTranscript();
  ordered_json steps = allTheWay(1, code);
  steps.erase(steps.end() - 1);
  steps.back() = {{"TESTANDSHOWARCHIVE", false}};
  answer(steps);
  run("REZIP");
  EXPECT_EQ(factBytes(), before);
  EXPECT_FALSE(fs::exists(rollBack("01-03-2010"))) << "a restore stopped made a roll-back copy";
  EXPECT_FALSE(workFoldersLeft());
}

// Archives that must not be restored: the answers up to the automatic copy, then the
// refusal, with no file of the data folder or outside it written.
struct Crafted {
  const char* label;
  std::vector<std::string> entries;  // each stored with small data
};

class CraftedArchiveTest : public RestoreTest, public ::testing::WithParamInterface<Crafted> {};

TEST_P(CraftedArchiveTest, IsRefusedWithNothingWritten) {
  copyOfAThenB();
  std::string before = factBytes();
  fs::path source = dir / "payload";
  std::ofstream(source) << "payload";
  std::vector<platform::ZipMember> members;
  for (const auto& e : GetParam().entries) members.push_back({source, e});
  fs::remove(archive("20-01-2010"));
  platform::createZip(archive("20-01-2010"), members);

  // Refused as soon as the copy is chosen, before any question.
  answer({{{"SMENU", 1}}});
  run("REZIP");
  auto errors = calls("ERRORBOX");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["lines"][0], "Архивная копия содержит недопустимый файл:");
  EXPECT_TRUE(calls("ALERTBOX").empty());
  EXPECT_FALSE(fs::exists(rollBack("01-02-2010")));
  EXPECT_TRUE(calls("TESTANDSHOWARCHIVE").empty());
  EXPECT_EQ(factBytes(), before);
  for (const char* outside : {"EVIL.DB", "ETC"}) EXPECT_FALSE(fs::exists(dir / outside)) << outside;
  EXPECT_FALSE(fs::exists(dir.parent_path() / "EVIL.DB"));
  EXPECT_FALSE(fs::exists(db("EVIL.DB")));
  EXPECT_FALSE(workFoldersLeft());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CraftedArchiveTest,
    ::testing::Values(Crafted{"traversal", {"FACT.DB", "../EVIL.DB"}},
                      Crafted{"deep_traversal", {"FACT.DB", "DB/../../EVIL.DB"}},
                      Crafted{"backslash_traversal", {"FACT.DB", "..\\EVIL.DB"}},
                      Crafted{"absolute", {"FACT.DB", "/tmp/EVIL.DB"}},
                      Crafted{"drive", {"FACT.DB", "C:/ETC/EVIL.DB"}},
                      Crafted{"not_data", {"FACT.DB", "ZATRAX.EXE"}},
                      Crafted{"same_file_twice", {"A/FACT.DB", "B/fact.db"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RestoreTest, CopyFromAnOlderInstallationWithFolderPathsRestoresIntoTheDataFolder) {
  copyOfAThenB();
  std::string bytesA = unzipData(archive("20-01-2010"), "FACT.DB");
  fs::path old = dir / "old";
  fs::create_directories(old / "PROG" / "ACC" / "DB");
  std::ofstream(old / "PROG" / "ACC" / "DB" / "FACT.DB", std::ios::binary) << bytesA;
  std::ofstream(old / "PROG" / "ACC" / "DB" / "ERR.LOG") << "old log";
  fs::remove(archive("20-01-2010"));
  int status = -1;
  shell("cd " + shellQuoted(old) + " && zip -qr " + shellQuoted(archive("20-01-2010")) + " PROG", &status);
  ASSERT_EQ(status, 0);

  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(factBytes(), bytesA);
  EXPECT_EQ(readFile(db("ERR.LOG")), "old log");
  EXPECT_FALSE(fs::exists(db("PROG")));
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(RestoreTest, DamagedArchiveChangesNothingAndSaysSo) {
  struct Case {
    const char* label;
    bool truncate;  // else a byte of the first entry's data is changed
    const char* message;
    bool shown;
  };
  for (const Case& c : {Case{"truncated", true, "Архивная копия повреждена или не читается!", false},
                        Case{"changed byte", false, "Ошибка извлечения данных из архивной копии!", true}}) {
    SCOPED_TRACE(c.label);
    fs::remove_all(ctx->pathZip());
    fs::create_directories(ctx->pathZip());
    copyOfAThenB();
    std::string before = factBytes();
    std::string zip = readFile(archive("20-01-2010"));
    if (c.truncate) {
      zip.resize(zip.size() / 2);
    } else {
      // Local header of the first entry: sizes at 18, name and extra lengths at 26 and 28.
      auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8; };
      std::size_t packed = u16(18) | static_cast<std::size_t>(u16(20)) << 16;
      std::size_t data = 30 + static_cast<std::size_t>(u16(26)) + static_cast<std::size_t>(u16(28));
      ASSERT_GT(packed, 4u);
      zip[data + packed / 2] = static_cast<char>(zip[data + packed / 2] ^ 0x5A);
    }
    std::ofstream(archive("20-01-2010"), std::ios::binary | std::ios::trunc) << zip;

    // A copy that cannot be read is refused as soon as it is chosen; one whose data are
    // damaged once extracted, after its contents were shown. Either way before the
    // automatic copy.
    ordered_json steps = allTheWay(1, std::nullopt);
    steps.erase(steps.end() - 1);
    if (!c.shown) steps = ordered_json::array({{{"SMENU", 1}}});
    lib.clearTranscript();
    answer(steps);
    run("REZIP");
    auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["lines"][0], c.message);
    EXPECT_EQ(errors[0]["lines"].back().get<std::string>().find("Данные программы не изменены.") != std::string::npos,
              true);
    EXPECT_EQ(factBytes(), before);
    EXPECT_FALSE(fs::exists(rollBack("01-02-2010"))) << "a refused restore made a roll-back copy";
    EXPECT_FALSE(workFoldersLeft());
  }
}

// The restore promises a copy of today's data to go back to; when that copy cannot be
// made, nothing is restored.
TEST_F(RestoreTest, FailedRollBackCopyStopsTheRestoreBeforeAnythingIsReplaced) {
  struct Case {
    const char* label;
    bool todaysOwn;  // the copy being restored is today's, and must stay as it was
  };
  for (const Case& c : {Case{"day folder cannot be made", false}, Case{"disk full, today's copy chosen", true}}) {
    SCOPED_TRACE(c.label);
    fs::remove_all(ctx->pathZip());
    fs::create_directories(ctx->pathZip());
    fs::remove(db("BIG.DBF"));
    copyOfAThenB();
    int choice = 1;
    if (c.todaysOwn) {
      copyOn(2010, 2, 1);  // holds B; listed first
      // Too big for the file size allowed below: today's new copy cannot be written.
      std::ofstream(db("BIG.DBF"), std::ios::binary) << randomBytes(512 * 1024);
      factHolds(dataA);
    } else {
      // Files where the roll-back copy's folder must go, for every second of the minute
      // (a folder that cannot be written, even for root); listed after 20-01-2010.
      for (int s = 0; s < 60; ++s) {
        char name[40];
        std::snprintf(name, sizeof name, "OTKAT-1200%02d-01-02-2010", s);
        std::ofstream(copyFolder(name)) << "not a folder";
      }
    }
    const std::string fact = factBytes();
    const std::string todays = c.todaysOwn ? readFile(archive("01-02-2010")) : std::string();
    const auto datesBefore = backupDates();
    lib.clearTranscript();
    answer({{{"SMENU", choice}}, {{"ALERTBOX", 2}}, {{"ALERTBOX", 2}}, {{"TESTANDSHOWARCHIVE", true}}});
    if (c.todaysOwn) runOnAFullDisk("REZIP", 128 * 1024);
    else run("REZIP");
    auto errors = calls("ERRORBOX");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["lines"], ordered_json::array({"Ошибка создания архива!"}));
    EXPECT_EQ(errors[1]["lines"],
              ordered_json::array({"Восстановление невозможно: не удалось сделать архивную копию",
                                   "сегодняшних данных для возможности отката.",
                                   "Освободите место на диске или проверьте папку ZIP и повторите.",
                                   "Данные программы не изменены."}));
    EXPECT_EQ(calls("TESTANDSHOWARCHIVE").size(), 1u) << "the archive is shown before the automatic copy";
    EXPECT_EQ(factBytes(), fact);
    EXPECT_EQ(backupDates(), datesBefore);
    if (c.todaysOwn) EXPECT_EQ(readFile(archive("01-02-2010")), todays) << "the earlier copy of today stands";
    EXPECT_FALSE(workFoldersLeft());
  }
}

}  // namespace
}  // namespace zatrax::test

namespace zatrax::test {
namespace {

// ---------------------------------------------------------------- shared program folder

struct HolderCase {
  const char* label;
  std::vector<std::string> tables;  // held by another workstation
  const char* mode;
  std::string named;                // as the message names them
  std::vector<std::string> heldInOrder;
};

class RestoreWhileInUseTest : public RestoreTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(RestoreWhileInUseTest, IsRefusedNamingTheTablesAndReplacesNothing) {
  copyOfAThenB();
  fill("LIMIT.DB", {{{"YEAR", "2010"}, {"MONTH", "2"}, {"ORG", "1"}, {"SUMMA1", "5.00"}}});
  std::string fact = factBytes(), limit = readFile(db("LIMIT.DB"));
  std::vector<std::unique_ptr<PeerProcess>> holders;
  for (const auto& t : GetParam().tables) {
    holders.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"hold", db(t).string(), GetParam().mode}));
    ASSERT_EQ(holders.back()->readLine(), "ready");
  }
  // Told as soon as the copy is chosen: no warning, no automatic copy before it.
  answer({{{"SMENU", 1}}, {{"ALERTBOX", 1}}});  // "OK", not the list
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  auto boxes = calls("ALERTBOX");
  ASSERT_EQ(boxes.size(), 1u) << "warnings came before the refusal";
  EXPECT_FALSE(fs::exists(rollBack("01-02-2010")));
  ordered_json expected = ordered_json::array({"Восстановление невозможно: с данными работают другие рабочие станции.",
                                               "Заняты: " + GetParam().named + ".",
                                               "Все рабочие станции (кроме вашей) должны выйти из программы",
                                               "и не работать с ней во время восстановления данных!",
                                               "Данные программы не изменены."});
  // The holders are not copies of this program.
  for (const auto& t : GetParam().heldInOrder) expected.push_back("Таблицу " + t + " держит другая программа.");
  EXPECT_EQ(boxes.back()["lines"], expected);
  EXPECT_EQ(boxes.back()["buttons"], ordered_json::array({"OK", "Показать, кто работает"}));
  EXPECT_EQ(boxes.back()["title"], "Ошибка");
  EXPECT_EQ(boxes.back().value("icon", ""), "error") << "an error shows the error icon, not a question";
  EXPECT_EQ(factBytes(), fact);
  EXPECT_EQ(readFile(db("LIMIT.DB")), limit);
  EXPECT_FALSE(workFoldersLeft());
  for (auto& h : holders) EXPECT_EQ(h->wait(), 0) << "the other workstation's table stayed usable";

  // Once every other workstation has left, the same copy restores (still listed first:
  // the roll-back copy comes after the day copies).
  lib.clearTranscript();
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
}

INSTANTIATE_TEST_SUITE_P(
    Holders, RestoreWhileInUseTest,
    ::testing::Values(HolderCase{"FactShared", {"FACT.DB"}, "shared", "FACT.DB", {"FACT.DB"}},
                      HolderCase{"FactExclusive", {"FACT.DB"}, "exclusive", "FACT.DB", {"FACT.DB"}},
                      HolderCase{"TwoTables", {"LIMIT.DB", "FACT.DB"}, "shared", "FACT.DB, LIMIT.DB",
                                 {"FACT.DB", "LIMIT.DB"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RestoreTest, LeftoversOfInterruptedRewritesNeverTravelWithACopy) {
  factHolds(dataA);
  // A pack killed midway, of this version and of the earlier naming.
  std::ofstream(db(".~FACT_DB~Ab12Cd"), std::ios::binary) << "half a table";
  std::ofstream(db(".FACT.DB.Xy34Zw"), std::ios::binary) << "half a table";
  copyOn(2010, 1, 20);
  for (const auto& name : unzipNames(archive("20-01-2010"))) EXPECT_NE(name.front(), '.') << name;
  EXPECT_FALSE(unzipNames(archive("20-01-2010")).empty());

  // A copy made before leftovers were kept out still restores; the leftover stays out.
  fs::path old = dir / "old";
  fs::create_directories(old);
  fs::copy_file(db("FACT.DB"), old / "FACT.DB");
  std::ofstream(old / ".FACT.DB.Qq11Rr", std::ios::binary) << "half a table";
  fs::remove(archive("20-01-2010"));
  platform::createZip(archive("20-01-2010"), {{old / "FACT.DB", "FACT.DB"}, {old / ".FACT.DB.Qq11Rr", ".FACT.DB.Qq11Rr"}});
  factHolds(dataB);
  today(2010, 2, 1);
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  EXPECT_TRUE(calls("ERRORBOX").empty());
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
  EXPECT_FALSE(fs::exists(db(".FACT.DB.Qq11Rr")));
}

}  // namespace
}  // namespace zatrax::test

namespace zatrax::test {
namespace {

// The change journal through a restore: nothing recorded since the copy is lost, and the
// restore itself is the last entry.
TEST_F(RestoreTest, KeepsTheJournalsLaterEntriesAfterTheRestoredOnes) {
  auto note = [&](const std::string& text) {
    journal::Entry e;
    e.action = 'V';
    e.note = text;
    ctx->journal->record(e);
  };
  factHolds(dataA);
  note("before the copy");
  copyOn(2010, 1, 20);
  note("after the copy");
  factHolds(dataB);
  today(2010, 2, 1);
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  ASSERT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front().dump();
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());

  const auto entries = journal::readAll(db(journal::kJournalFile));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].note, "before the copy");
  EXPECT_EQ(entries[1].note, "after the copy");
  EXPECT_EQ(entries[2].action, 'R');
  EXPECT_EQ(entries[2].routine, "REZIP");
  const std::string r = platform::fromCp866(entries[2].note);
  EXPECT_EQ(r.rfind("Копия от 20.01.2010, заменены: ", 0), 0u) << r;
  EXPECT_NE(r.find("FACT.DB"), std::string::npos) << r;
  EXPECT_FALSE(workFoldersLeft());
}

}  // namespace
}  // namespace zatrax::test

namespace zatrax::test {
namespace {

class RestoreJournalTest : public RestoreTest {
 protected:
  void note(const std::string& text) {
    journal::Entry e;
    e.action = 'V';
    e.note = text;
    ctx->journal->record(e);
  }
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (const auto& e : journal::readAll(db(journal::kJournalFile)))
      out.push_back(e.action == 'R' ? std::string("R") : platform::fromCp866(e.note));
    return out;
  }
};

// A present journal that cannot be read never stops a restore: it is set aside, and the
// copy's journal goes on.
TEST_F(RestoreJournalTest, ADamagedJournalIsSetAsideAndTheRestoreGoesOn) {
  factHolds(dataA);
  note("before the copy");
  copyOn(2010, 1, 20);
  factHolds(dataB);
  today(2010, 2, 1);
  { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  ASSERT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front().dump();
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
  EXPECT_EQ(readFile(db("IZMEN_20100201.DB")), "not a table");
  EXPECT_EQ(notes(), (std::vector<std::string>{"before the copy", "Прежний журнал отложен в файл IZMEN_20100201.DB", "R"}));
}

// A copy made before the journal was begun holds no IZMEN.DB: the present journal is
// then only written to, and one that cannot take the restore's entry is set aside too.
class RestoreWithoutCopiedJournalTest : public RestoreJournalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoreWithoutCopiedJournalTest, SetsTheBrokenJournalAsideAndGoesOn) {
  const bool unwritable = GetParam();
  // Root writes through a file's modes; only a user's run can show the unwritable case.
  if (unwritable && ::geteuid() == 0) GTEST_SKIP() << "root writes to a read-only file";
  factHolds(dataA);
  fs::remove(db(journal::kJournalFile));
  copyOn(2010, 1, 20);
  ASSERT_FALSE(unzipNames(archive("20-01-2010")).empty());
  for (const auto& n : unzipNames(archive("20-01-2010"))) ASSERT_FALSE(journal::isJournalFile(n)) << n;
  factHolds(dataB);
  today(2010, 2, 1);
  note("kept aside");
  const std::string old = readFile(db(journal::kJournalFile));
  if (unwritable) fs::permissions(db(journal::kJournalFile), fs::perms::owner_read | fs::perms::group_read);
  else { std::ofstream(db(journal::kJournalFile), std::ios::binary | std::ios::trunc) << "not a table"; }
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  ASSERT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front().dump();
  EXPECT_EQ(read("FACT.DB").size(), dataA.size());
  EXPECT_EQ(readFile(db("IZMEN_20100201.DB")), unwritable ? old : "not a table");
  EXPECT_EQ(notes(), (std::vector<std::string>{"Прежний журнал отложен в файл IZMEN_20100201.DB", "R"}));
}

INSTANTIATE_TEST_SUITE_P(Journal, RestoreWithoutCopiedJournalTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "unwritable" : "damaged"); });

// A journal of another history than the copy's: every entry the copy lacks is kept, those
// of the same second as its last one among them.
TEST_F(RestoreJournalTest, KeepsEveryEntryOfAnotherHistoryTheCopyLacks) {
  today(2010, 1, 20);
  factHolds(dataA);
  note("in the copy");
  copyOn(2010, 1, 20);
  fs::remove(db(journal::kJournalFile));
  note("here, the same second");
  factHolds(dataB);
  answer(allTheWay(1, std::nullopt));
  run("REZIP");
  ASSERT_TRUE(calls("ERRORBOX").empty()) << calls("ERRORBOX").front().dump();
  EXPECT_EQ(notes(), (std::vector<std::string>{"in the copy", "here, the same second", "R"}));
}

}  // namespace
}  // namespace zatrax::test
