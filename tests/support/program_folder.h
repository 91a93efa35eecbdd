#pragma once
// A fresh temporary program folder with every table created empty, a scripted
// library and a fixed clock: the fixture every behaviour test builds on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/context.h"
#include "support/server_database.h"
#include "ui/scripted_library.h"

namespace zatrax::test {

/// A record as field name -> value, UTF-8 text (numbers as text, e.g. "12.50").
using Row = std::map<std::string, std::string>;

/// Appends rows to a table (values converted to CP866; numbers parsed).
void fillTable(const std::filesystem::path& table, const std::vector<Row>& rows);
/// Every record of a table, each field's value in UTF-8 with trailing blanks removed
/// (numbers trimmed), deleted records included with "_DELETED" = "*".
std::vector<Row> readTable(const std::filesystem::path& table);
/// Reads a whole file as bytes.
std::string readFile(const std::filesystem::path& file);

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Queues scripted answers (one step or an array of steps).
  void answer(const nlohmann::ordered_json& steps) { lib.add(steps); }
  /// Runs a routine by name; the script must then be used up.
  void run(const std::string& routine, int arg = 0);
  std::filesystem::path db(const std::string& file) const { return ctx->pathDb() / file; }
  void fill(const std::string& file, const std::vector<Row>& rows) { fillTable(db(file), rows); }
  std::vector<Row> read(const std::string& file) const { return readTable(db(file)); }
  /// The recorded calls with this name.
  std::vector<nlohmann::ordered_json> calls(const std::string& name) const { return lib.calls(name); }
  /// The recorded browse steps of one action ("find", "filter", "status" ...), in order.
  std::vector<nlohmann::ordered_json> browseSteps(const std::string& action) const;
  /// Files left in TEMP.
  std::vector<std::string> tempFiles() const;

  std::filesystem::path dir;
  ui::ScriptedLibrary lib;
  ui::FixedClock clock{ui::DateTime{std::chrono::year(2024) / 3 / 15, 10, 30, 0}};
  std::unique_ptr<ui::Context> ctx;

 private:
  static bool onServer();
  void moveOntoServer();
  std::unique_ptr<TestDatabase> server_;
};

}  // namespace zatrax::test
