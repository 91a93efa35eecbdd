// End-to-end: the real zatrax-script program run on a generated program folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample_folder.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

struct RunResult {
  int status = -1;
  std::vector<json> calls;
  std::string stdoutText;
};

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("zatrax-e2e-" + std::to_string(rd()) + std::to_string(rd()));
    zatrax::sample::Options o;
    o.seed = 7;
    o.today = std::chrono::year(2024) / 3 / 15;
    zatrax::sample::writeProgramFolder(dir, o);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  RunResult run(const json& script) {
    fs::path file = dir / "script.json";
    std::ofstream(file) << script.dump();
    std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ZATRAX_BINARY_DIR) +
                      "/src/zatrax-script' script.json 2>'" + (dir / "stderr.txt").string() + "'";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.stdoutText.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::size_t pos = 0;
    while (pos < r.stdoutText.size()) {
      std::size_t end = r.stdoutText.find('\n', pos);
      if (end == std::string::npos) end = r.stdoutText.size();
      std::string line = r.stdoutText.substr(pos, end - pos);
      if (!line.empty()) r.calls.push_back(json::parse(line));  // every line must be JSON
      pos = end + 1;
    }
    return r;
  }

  std::string stderrText() const {
    std::ifstream in(dir / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<json> named(const RunResult& r, const std::string& call) {
    std::vector<json> out;
    for (const auto& c : r.calls)
      if (c.value("call", "") == call) out.push_back(c);
    return out;
  }

  fs::path dir;
};

TEST_F(ScriptRunnerTest, EveryLineIsOneCallAndTheRunEndsWithStatusZero) {
  auto r = run({{"today", "2024-03-15 10:30:00"},
                {"steps",
                 {{{"run", "PRINT_FACTR"}},
                  {{"XGET", {"2024", "1", "3"}}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"run", "DATEZIPCONTROL"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  for (const auto& c : r.calls) EXPECT_TRUE(c.contains("call")) << c.dump();
  auto shown = named(r, "TXTVIEW");
  ASSERT_EQ(shown.size(), 1u) << r.stdoutText;
  std::string text = shown[0]["text"];
  EXPECT_NE(text.find("ФАКТИЧЕСКИЕ РАСХОДЫ"), std::string::npos);
  EXPECT_NE(text.find("ЯНВАРЬ - МАРТ 2024 г."), std::string::npos);
  EXPECT_NE(text.find("15.03.2024  10:30:00"), std::string::npos);
  // The report's work files are gone.
  EXPECT_TRUE(fs::is_empty(dir / "TEMP"));
}

TEST_F(ScriptRunnerTest, StatementVariantTwoPrintsTheWideForm) {
  auto r = run({{"today", "2024-03-15 10:30:00"},
                {"steps",
                 {{{"run", "PRINT_VEDAN"}, {"arg", 2}},
                  {{"XGET", {"2024", "1", "3"}}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}},
                  {{"XMENU", "all"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  auto shown = named(r, "TXTVIEW");
  ASSERT_EQ(shown.size(), 1u);
  std::string text = shown[0]["text"];
  EXPECT_NE(text.find("ВЕДОМОСТЬ АНАЛИТИЧЕСКОГО УЧЕТА АССИГНОВАНИЙ (ЛИМИТОВ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ), ФАКТИЧЕСКИХ"),
            std::string::npos);
  EXPECT_NE(text.find(std::string(224, '-')), std::string::npos);
}

TEST_F(ScriptRunnerTest, EntryRunLeavesTheSortedCopy) {
  auto r = run({{"steps", {{{"run", "VVOD"}, {"arg", 1}}, {{"browse", "close"}}}}});
  ASSERT_EQ(r.status, 0) << stderrText();
  ASSERT_EQ(named(r, "MBROW").size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "DB" / "FACT.DBK"));
}

struct Broken {
  const char* name;
  json steps;
  const char* mentions;
};

TEST_F(ScriptRunnerTest, AStepThatDoesNotFitEndsWithStatusOne) {
  for (const auto& c : {Broken{"wrong answer", {{{"run", "PRINT_FACTR"}}, {{"SMENU", 1}}}, "XGET"},
                        Broken{"left over", {{{"run", "DATEZIPCONTROL"}}, {{"ALERTBOX", 1}}}, "ALERTBOX"},
                        Broken{"unknown routine", {{{"run", "NO_SUCH"}}}, "NO_SUCH"},
                        Broken{"script ends inside a dialog", {{{"run", "PRINT_FACTR"}}}, "XGET"}}) {
    auto r = run({{"today", "2024-03-15 10:30:00"}, {"steps", c.steps}});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(stderrText().find(c.mentions), std::string::npos) << c.name << ": " << stderrText();
  }
}

bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += len;
  }
  return true;
}

TEST_F(ScriptRunnerTest, TheProgramsOwnMessagesReachStandardErrorAsUtf8) {
  // A data folder that is no folder: the tables cannot be made at start, and the
  // engine's message (CP866 inside the program) ends the run.
  fs::remove_all(dir / "DB");
  std::ofstream(dir / "DB") << "not a folder";
  auto r = run({{"steps", json::array()}});
  EXPECT_EQ(r.status, 1);
  const std::string err = stderrText();
  EXPECT_TRUE(validUtf8(err)) << "standard error is not UTF-8";
  EXPECT_NE(err.find("Ошибка создания таблицы"), std::string::npos) << err;
}

}  // namespace
