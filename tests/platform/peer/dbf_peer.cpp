// A second program for the table engine's tests: holds, tries or packs a table in a
// process of its own, so that locks and crashes are seen across real processes.
//
//   dbf_peer hold TABLE exclusive|shared [RECNO]  opens (and locks record RECNO), prints
//                                                 "ready", keeps it until stdin closes
//   dbf_peer try TABLE exclusive|shared           exit 0 opened, 2 refused as locked
//   dbf_peer lockrec TABLE RECNO                  opens shared; exit 0 locked, 2 not
//   dbf_peer pack TABLE                           prints "packing", packs, prints "packed"
//   dbf_peer rewrite TABLE                        starts a rewrite of TABLE, prints "ready",
//                                                 keeps its new file until stdin closes
//   dbf_peer empty FOLDER                         removes every file of FOLDER nothing holds,
//                                                 as a start emptying TEMP does
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/dbf_table.h"
#include "platform/file_use.h"

using namespace zatrax::platform;

namespace {

OpenMode modeOf(const std::string& s) { return s == "exclusive" ? OpenMode::Exclusive : OpenMode::Shared; }

int run(int argc, char** argv) {
  if (argc < 3) return 64;
  std::string cmd = argv[1];
  std::string table = argv[2];
  if (cmd == "hold" && argc >= 4) {
    auto t = Table::open(table, modeOf(argv[3]));
    if (argc >= 5) {
      t->goTo(static_cast<std::uint32_t>(std::stoul(argv[4])));
      if (!t->lockRecord()) return 2;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  if (cmd == "try" && argc >= 4) {
    try {
      Table::open(table, modeOf(argv[3]));
      return 0;
    } catch (const DbfError& e) {
      return e.kind() == DbfError::Kind::Locked ? 2 : 3;
    }
  }
  if (cmd == "lockrec" && argc >= 4) {
    auto t = Table::open(table, OpenMode::Shared);
    t->goTo(static_cast<std::uint32_t>(std::stoul(argv[3])));
    return t->lockRecord() ? 0 : 2;
  }
  if (cmd == "pack") {
    auto t = Table::open(table, OpenMode::Exclusive);
    std::cout << "packing" << std::endl;
    t->pack();
    std::cout << "packed" << std::endl;
    return 0;
  }
  if (cmd == "rewrite") {
    auto t = Table::open(table, OpenMode::Shared);
    DbfWriter w(t->path(), t->layout());
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  if (cmd == "empty") {
    for (const auto& e : std::filesystem::directory_iterator(table))
      if (e.is_regular_file()) removeUnlessHeld(e.path());
    return 0;
  }
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << fromCp866(e.what()) << std::endl;
    return 3;
  }
}
