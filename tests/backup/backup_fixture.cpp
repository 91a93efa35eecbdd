/*
 * Drives the backup routines and looks into the archives they leave. The archives are read through
 * the external unzip program, so the result is not judged by the project's own ZIP code. Each test
 * starts with known rows in FACT.DB, and copyOn() clears the transcript so that later counts begin
 * at zero.
 */
#include "backup/backup_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "platform/dbf_table.h"

namespace fs = std::filesystem;

namespace zatrax::test {

std::string shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int rc = ::pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string shellQuoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> unzipNames(const fs::path& zip) {
  std::vector<std::string> names;
  std::istringstream in(shell("unzip -Z1 " + shellQuoted(zip) + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

std::string unzipData(const fs::path& zip, const std::string& entry) {
  return shell("unzip -p " + shellQuoted(zip) + " " + shellQuoted(entry) + " 2>/dev/null");
}

std::string randomBytes(std::size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// A write past the file size limit raises SIGXFSZ, which would end the process; with the signal
// ignored the write fails with an error instead. Only the soft limit is lowered, so it can be
// raised again afterwards.
void BackupTest::runOnAFullDisk(const std::string& routine, std::size_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  run(routine);
  ::setrlimit(RLIMIT_FSIZE, &old);
}

void BackupTest::SetUp() {
  ProgramFolderTest::SetUp();
  factHolds(dataB);
}

void BackupTest::copyOn(int y, unsigned m, unsigned d) {
  today(y, m, d);
  answer({{"ALERTBOX", 2}});  // no further copy
  run("MADEZIPHDD", 1);
  lib.clearTranscript();
}

void BackupTest::factHolds(const std::vector<Row>& rows) {
  {
    // zap() needs the table exclusively, and the block closes it before fill() works on it.
    auto t = platform::Table::open(db("FACT.DB"), platform::OpenMode::Exclusive);
    t->zap();
  }
  fill("FACT.DB", rows);
}

std::vector<std::string> BackupTest::backupDates() const {
  std::vector<std::string> out;
  for (const auto& r : read("DATEZIP.DB")) out.push_back(r.at("DATEZIP"));
  return out;
}

}  // namespace zatrax::test
