#pragma once
// The sample program folder of the server's end-to-end tests: the same records every
// run (seed 7, 15.03.2024), as a folder and moved onto a test database.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sample_folder.h"
#include "server/moves.h"
#include "server/pg_connection.h"
#include "support/server_database.h"

namespace zatrax::test {

inline void writeSampleFolder(const std::filesystem::path& dir) {
  sample::Options o;
  o.seed = 7;
  o.today = std::chrono::year(2024) / 3 / 15;
  sample::writeProgramFolder(dir, o);
}

/// Moves `dir` onto `db`, SERVER.CFG then holding `configLine`; the working copies kept
/// between starts go into `cache`, which goes with the test.
inline void moveSampleOntoServer(const std::filesystem::path& dir, const TestDatabase& db,
                                 const std::string& configLine, const std::filesystem::path& cache) {
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  server::PgConnection c(db.conninfo());
  server::moveIn(c, dir, configLine);
}

}  // namespace zatrax::test
