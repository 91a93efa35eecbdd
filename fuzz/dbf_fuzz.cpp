// libFuzzer target: the table header and record parser. The input is written as a
// table file, opened, read field by field, copied, sorted and packed. A damaged file
// must give DbfError and nothing else; reading must never change the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dbf_table.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace {

// A fresh folder per input, removed afterwards; memory-backed when there is such a
// place, since the engine flushes every new file.
class WorkDir {
 public:
  WorkDir() {
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / "zatrax-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) abort();
    path = tmpl;
  }
  ~WorkDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Touches every value of the current record through every reader.
std::size_t readRecord(const Table& t) {
  std::size_t sum = 0;
  RecordView r = t.record();
  for (std::size_t i = 0; i < t.layout().size(); ++i) {
    int f = static_cast<int>(i);
    const FieldDef& d = t.layout()[i];
    sum += r.raw(f).size() + r.str(f).size();
    sum += static_cast<std::size_t>(r.scaled(f, d.decimals) & 1) + static_cast<std::size_t>(r.num(f) & 1);
    sum += static_cast<std::size_t>(r.money(f).kop & 1);
    sum += r.date(f).has_value() + r.logical(f);
    sum += t.displayText(f).size();
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WorkDir work;
  const fs::path table = work.path / "F.DB";
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(table, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  std::uint32_t live = 0;
  bool opened = false;
  try {
    Table::readLayout(table);
    auto t = Table::open(table, OpenMode::Shared);
    opened = true;
    std::size_t sum = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
      sum += readRecord(*t);
      live += !t->deleted();
    }
    for (t->goBottom(); !t->bof() && !t->eof(); t->skip(-1)) sum += readRecord(*t);
    std::uint32_t seen = 0;
    t->forEach([&](const RecordView&) { ++seen; });
    check(seen == live);
    check(t->copyTo(work.path / "C.DB", [](const RecordView&) { return true; }) == live);
    std::vector<std::string> keys;
    for (const FieldDef& f : t->layout()) keys.push_back(f.name);
    t.reset();  // the sort needs the table to itself
    Table::open(table, OpenMode::Exclusive)->sortTo(work.path / "S.DB", keys);
    check(Table::open(work.path / "S.DB", OpenMode::Shared)->recCount() == live);
    if (sum == 1) check(true);  // keeps the reads from being optimised away
  } catch (const DbfError&) {
  }
  // Reading, copying and sorting never write the table.
  check(contents(table) == input);
  if (opened) {
    try {
      auto t = Table::open(table, OpenMode::Exclusive);
      t->pack();
      check(t->recCount() == live);
      t.reset();
      check(Table::open(table, OpenMode::Shared)->recCount() == live);
    } catch (const DbfError&) {
    }
  }
  return 0;
}
