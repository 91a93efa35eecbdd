/*
 * Gives each test a disposable program folder and turns table records into UTF-8 maps and back.
 * SetUp creates the folder and a context over it; in server mode it then moves the tables into a
 * fresh database and builds a second context over the same folder. After that, run drives one
 * routine against the scripted library and checks that neither queued answers nor open tables
 * remain. TearDown closes the tables first, then releases the context, the database and the
 * folder.
 */
#include "support/program_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "app/routines.h"
#include "app/startup.h"
#include "platform/dbf_table.h"
#include "server/moves.h"
#include "server/pg_connection.h"
#include "support/server_database.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::test {

void fillTable(const fs::path& table, const std::vector<Row>& rows) {
  auto t = Table::open(table, OpenMode::Exclusive);
  for (const auto& row : rows) {
    t->appendBlank();
    // A row may name just some of the fields; the others stay as appendBlank left them.
    for (const auto& [field, value] : row) t->setStr(t->fieldOrThrow(field), toCp866(value));
  }
}

std::vector<Row> readTable(const fs::path& table) {
  auto t = Table::open(table, OpenMode::Shared);
  std::vector<Row> out;
  for (std::uint32_t i = 1; i <= t->recCount(); ++i) {
    t->goTo(i);
    Row row;
    for (std::size_t f = 0; f < t->layout().size(); ++f)
      row[t->layout()[f].name] = fromCp866(t->displayText(static_cast<int>(f)));
    // The key is absent from records that are not deleted, so comparing whole rows also compares
    // their deletion state.
    if (t->deleted()) row["_DELETED"] = "*";
    out.push_back(std::move(row));
  }
  return out;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ProgramFolderTest::SetUp() {
  std::random_device rd;
  dir = fs::temp_directory_path() / ("zatrax-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  // What the routines remember for the user (the folder of the last copy on a flash
  // drive) stays with the test, away from the real home folder.
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  ctx = std::make_unique<ui::Context>(lib, clock, dir);
  app::prepare(*ctx);
  if (onServer()) moveOntoServer();
}

// ZATRAX_TEST_STORE=server: the suite runs again with the folder's tables on the tests'
// server, the routines working on its working copies as a user's copy of the program does.
bool ProgramFolderTest::onServer() {
  const char* store = std::getenv("ZATRAX_TEST_STORE");
  return store && std::string(store) == "server";
}

void ProgramFolderTest::moveOntoServer() {
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  server_ = std::make_unique<TestDatabase>();
  {
    server::PgConnection c(server_->conninfo());
    server::moveIn(c, dir, server_->conninfo());
  }
  // Destroys the old context first: plain assignment would build the new one while the old one
  // still existed over the same folder.
  ctx.reset();
  ctx = std::make_unique<ui::Context>(lib, clock, dir);
  app::prepare(*ctx);
  // Drops the calls recorded during setup, so a test counts just its own.
  lib.clearTranscript();
}

void ProgramFolderTest::TearDown() {
  ctx->db.closeAll();
  ctx.reset();
  // Does nothing when the tables stayed in the folder, as server_ is then empty.
  server_.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void ProgramFolderTest::run(const std::string& routine, int arg) {
  ASSERT_TRUE(app::runRoutine(*ctx, routine, arg)) << "no routine " << routine;
  EXPECT_FALSE(lib.hasSteps()) << "steps left over: " << lib.peek().dump();
  EXPECT_TRUE(ctx->db.empty()) << routine << " left a table open";
}

std::vector<nlohmann::ordered_json> ProgramFolderTest::browseSteps(const std::string& action) const {
  std::vector<nlohmann::ordered_json> out;
  for (const auto& c : lib.calls("browse"))
    if (c.value("action", "") == action) out.push_back(c);
  return out;
}

std::vector<std::string> ProgramFolderTest::tempFiles() const {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (fs::directory_iterator it(ctx->pathTmp(), ec), end; !ec && it != end; it.increment(ec))
    out.push_back(it->path().filename().string());
  return out;
}

}  // namespace zatrax::test
