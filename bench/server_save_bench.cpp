// Saved cells on the server with several accountants saving at once, each a process of
// its own (the table gate is one per process), as the entry run saves them: the record
// held, the change and its journal entry in one transaction.
//
//     server_save_bench CONNINFO [ACCOUNTANTS [SAVES]]
//
// CONNINFO names a database that holds the program's tables (zatrax-server move-in).
// Prints the median and the 99th percentile of a save, in ms, over all accountants.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "journal/journal_table.h"
#include "platform/dbf_table.h"
#include "platform/table_gate.h"
#include "server/pg_connection.h"
#include "server/row_entry.h"
#include "server/working_copies.h"
#include "server/working_folder.h"

using namespace zatrax;
namespace fs = std::filesystem;

namespace {

// One accountant: SAVES amounts typed into records of its own, `who` apart from the others.
int accountant(const std::string& conninfo, int who, int saves, const fs::path& out) {
  server::PgConnection c(conninfo);
  server::WorkingCopies copies(c, server::WorkingFolder::forSession(conninfo, "bench" + std::to_string(who)));
  copies.prepare();
  platform::setTableGate(&copies);
  const fs::path fact = copies.folder() / "FACT.DB";
  copies.entryAtOnce(fact, true);
  std::vector<double> ms;
  {
    auto t = platform::Table::open(fact, platform::OpenMode::Exclusive);
    std::vector<std::string> journal;
    server::RowEntry rows(
        copies, *t, nullptr, [&journal] { return std::exchange(journal, {}); },
        [](const std::string& f) { return platform::Text(f); }, [](const platform::RecordView&) { return true; });
    const int summa = t->fieldOrThrow("SUMMA");
    const std::uint32_t count = t->recCount();
    for (int i = 0; i < saves; ++i) {
      const auto recno = static_cast<std::uint32_t>(1 + (static_cast<std::uint32_t>(who) * 7919u + static_cast<std::uint32_t>(i) * 31u) % count);
      t->goTo(recno);
      journal::Entry e;
      e.action = '=';
      e.table = "FACT.DB";
      e.before = std::string(t->record().data() + 1, t->recordLength() - 1);
      const auto t0 = std::chrono::steady_clock::now();
      if (rows.editing()) continue;  // held by another: an accountant goes on elsewhere
      e.after = e.before;
      journal.push_back(journal::encode(e));
      t->assignTyped(summa, std::to_string(100 + who) + "." + std::to_string(10 + i % 90));
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      rows.left();
    }
  }
  platform::setTableGate(nullptr);
  std::ofstream o(out);
  for (double v : ms) o << v << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: server_save_bench CONNINFO [ACCOUNTANTS [SAVES]]\n");
    return 2;
  }
  const std::string conninfo = argv[1];
  const int accountants = argc > 2 ? std::stoi(argv[2]) : 10;
  const int saves = argc > 3 ? std::stoi(argv[3]) : 200;
  const fs::path dir = fs::temp_directory_path() / ("zatrax-save-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<pid_t> children;
  for (int who = 0; who < accountants; ++who) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        ::_exit(accountant(conninfo, who, saves, dir / std::to_string(who)));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "accountant %d: %s\n", who, e.what());
        ::_exit(1);
      }
    }
    children.push_back(pid);
  }
  int failed = 0;
  for (pid_t p : children) {
    int st = 0;
    ::waitpid(p, &st, 0);
    failed += !(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  std::vector<double> all;
  for (int who = 0; who < accountants; ++who) {
    std::ifstream in(dir / std::to_string(who));
    for (double v; in >> v;) all.push_back(v);
  }
  fs::remove_all(dir);
  if (failed || all.empty()) {
    std::fprintf(stderr, "%d accountants failed\n", failed);
    return 1;
  }
  std::sort(all.begin(), all.end());
  const double median = all[all.size() / 2], p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  std::printf("saves %zu by %d accountants at once: median %.2f ms, 99th percentile %.2f ms\n", all.size(), accountants,
              median, p99);
  return 0;
}
