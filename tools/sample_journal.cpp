/*
 * Makes journal entries out of records read back from FACT.DB and UCH.DB, so both must be filled
 * first. A stored record serves as the state after a change, and a copy with one field overwritten
 * as the state before it. The entries are collected from oldest to newest and appended in one
 * call.
 */
#include "sample_journal.h"

#include "journal/journal_table.h"
#include "platform/cp866.h"
#include "platform/dbf_table.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace zatrax::platform;

namespace zatrax::sample {
namespace {

// Record `n` of a table as field bytes, and where a field lies in them.
struct Image {
  // Holds the record without its leading deletion mark, so a field's offset indexes it directly.
  std::string bytes;
  Layout layout;
  // Keeps the image length unchanged: "100.00" in a numeric field of width 10 gets four spaces in
  // front. A field name not in the layout changes nothing.
  void put(const std::string& field, const std::string& value) {
    for (const auto& f : layout)
      if (f.name == field) {
        // Cutting to the field width first keeps the padding counts below from going negative.
        std::string v = value.substr(0, static_cast<std::size_t>(f.length));
        // Numbers stand right-aligned, texts left-aligned, as the engine writes them.
        if (f.type == 'N') v.insert(0, static_cast<std::size_t>(f.length) - v.size(), ' ');
        else v.append(static_cast<std::size_t>(f.length) - v.size(), ' ');
        bytes.replace(static_cast<std::size_t>(f.offset), v.size(), v);
      }
  }
};

// Records count from 1. The bytes and layout are copied into the Image, so they outlast the table
// opened here.
Image record(const fs::path& table, std::uint32_t n) {
  auto t = Table::open(table, OpenMode::Shared);
  t->goTo(n);
  return {std::string(t->record().data() + 1, t->recordLength() - 1), t->layout()};
}

// Only trailing spaces go; leading ones hold the fields at their offsets.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void writeSampleJournal(const fs::path& db, year_month_day today) {
  journal::ensureJournal(db);
  auto entry = [&](int daysAgo, const char* time, const char* user, const char* host, const char* routine, char action,
                   const char* table) {
    journal::Entry e;
    e.date = year_month_day(sys_days(today) - days(daysAgo));
    e.time = time;
    e.user = toCp866(user);
    e.host = host;
    e.routine = routine;
    e.action = action;
    e.table = table;
    return e;
  };
  std::vector<journal::Entry> entries;
  // The correction uses record 1 and the addition record 2, so with fewer than two records both
  // are skipped.
  if (Table::open(db / "FACT.DB", OpenMode::Shared)->recCount() >= 2) {
    const Image first = record(db / "FACT.DB", 1);
    Image was = first;
    was.put("SUMMA", "100.00");
    auto corrected = entry(3, "09:15:04", "Иванова Н. П.", "BUH-1", "VVOD", '=', "FACT.DB");
    corrected.before = trimmed(was.bytes);
    corrected.after = trimmed(first.bytes);
    entries.push_back(corrected);
    auto added = entry(2, "11:02:41", "Петрова А. С.", "BUH-2", "VVOD", '+', "FACT.DB");
    added.after = trimmed(record(db / "FACT.DB", 2).bytes);
    entries.push_back(added);
  }
  if (Table::open(db / "UCH.DB", OpenMode::Shared)->recCount() >= 1) {
    const Image uch = record(db / "UCH.DB", 1);
    Image was = uch;
    was.put("UCH", toCp866("Школа"));
    auto renamed = entry(1, "16:40:12", "Иванова Н. П.", "BUH-1", "S__UCH", '=', "UCH.DB");
    renamed.before = trimmed(was.bytes);
    renamed.after = trimmed(uch.bytes);
    entries.push_back(renamed);
  }
  journal::appendEntries(db, entries);
}

}  // namespace zatrax::sample
