/*
 * Makes a generated program folder under the temporary directory for each test, runs zatrax-script
 * in it through a shell, and turns the printed lines into JSON calls that a test can pick out by
 * name. A test may run several scripts, one after another, on the same folder, so a later run
 * works on what an earlier one left. Each run overwrites the script and the error file, so the
 * error text must be read before the next run.
 */
#pragma once
// The real zatrax-script run on a generated program folder: the fixture every
// end-to-end test builds on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample_folder.h"

namespace zatrax::test {

struct ScriptRun {
  int status = -1;
  std::vector<nlohmann::ordered_json> calls;  ///< one per line of standard output
  std::string stdoutText;
};

class ScriptFolderTest : public ::testing::Test {
 protected:
  using json = nlohmann::ordered_json;

  void SetUp() override {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("zatrax-e2e-" + std::to_string(rd()) + std::to_string(rd()));
    // Seed and day are fixed so that tests can spell out expected values; only the folder name is
    // random.
    sample::Options o;
    o.seed = 7;
    o.today = std::chrono::year(2024) / 3 / 15;
    sample::writeProgramFolder(dir, o);
  }
  void TearDown() override {
    // With an error code, a removal that fails does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  /// Runs zatrax-script on `script` in the folder; every line it prints must be JSON.
  ScriptRun run(const json& script) {
    std::ofstream(dir / "script.json") << script.dump();
    std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ZATRAX_BINARY_DIR) +
                      "/src/zatrax-script' script.json 2>'" + (dir / "stderr.txt").string() + "'";
    ScriptRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.stdoutText.append(buf, n);
    int st = pclose(p);
    // pclose gives a wait status, not an exit code; -1 is also what a failed popen leaves.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    for (std::size_t pos = 0, end; pos < r.stdoutText.size(); pos = end + 1) {
      // A last line without a newline still counts, and empty lines are skipped.
      end = r.stdoutText.find('\n', pos);
      if (end == std::string::npos) end = r.stdoutText.size();
      if (end > pos) r.calls.push_back(json::parse(r.stdoutText.substr(pos, end - pos)));
    }
    return r;
  }

  std::string stderrText() const {
    std::ifstream in(dir / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static std::vector<json> named(const std::vector<json>& calls, const std::string& call) {
    std::vector<json> out;
    // The default "" makes an object without "call" a mere mismatch instead of an exception.
    for (const auto& c : calls)
      if (c.value("call", "") == call) out.push_back(c);
    return out;
  }
  static std::vector<json> named(const ScriptRun& r, const std::string& call) { return named(r.calls, call); }

  std::filesystem::path dir;
};

}  // namespace zatrax::test
