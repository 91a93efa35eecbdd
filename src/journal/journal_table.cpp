#include "journal/journal_table.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/cp866.h"
#include "platform/dbf_table.h"
#include "platform/file_link.h"
#include "platform/file_names.h"
#include "platform/table_gate.h"

namespace fs = std::filesystem;
using namespace zatrax::platform;

namespace zatrax::journal {
namespace {

constexpr std::size_t kImage = 254, kImageRest = 100;

std::string fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.append(width - s.size(), ' ');
  return s;
}

std::string trimmedRight(std::string_view s) { return platform::trimRight(s, std::string_view(" \0", 2)); }

std::string dateBytes(std::chrono::year_month_day d) {
  if (!d.ok()) return "        ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// A table of any other layout under the journal's name is never written to nor read as one.
void requireJournalLayout(const Layout& have, const fs::path& file) {
  const Layout& want = journalLayout();
  bool same = have.size() == want.size();
  for (std::size_t i = 0; same && i < want.size(); ++i)
    same = have[i].name == want[i].name && have[i].type == want[i].type && have[i].length == want[i].length;
  if (!same)
    throw DbfError(DbfError::Kind::Damaged,
                   ru("Таблица ") + kJournalFile + ru(" не является журналом изменений программы!"), file);
}

}  // namespace

const Layout& journalLayout() {
  static const Layout l = [] {
    Layout x{dateField("DATE"),           charField("TIME", 8),        charField("USERNAME", 30),
             charField("HOST", 30),       charField("ROUTINE", 12),    charField("ACTION", 1),
             charField("TABLENAME", 12),  charField("BEFORE", kImage), charField("AFTER", kImage),
             charField("BEFOREX", kImageRest), charField("AFTERX", kImageRest), charField("NOTE", 100)};
    int offset = 0;
    for (auto& f : x) {
      f.offset = offset;
      offset += f.length;
    }
    return x;
  }();
  return l;
}

std::size_t maxImage() { return kImage + kImageRest; }

bool isJournalFile(const std::string& name) { return upperAscii(name) == kJournalFile; }

std::string encode(const Entry& e) {
  if (e.before.size() > maxImage() || e.after.size() > maxImage())
    throw std::length_error("record image too long for the journal");
  const std::string before = fit(e.before, maxImage()), after = fit(e.after, maxImage());
  std::string r;
  r += dateBytes(e.date);
  r += fit(e.time, 8);
  r += fit(e.user, 30);
  r += fit(e.host, 30);
  r += fit(e.routine, 12);
  r += e.action;
  r += fit(e.table, 12);
  r += before.substr(0, kImage);
  r += after.substr(0, kImage);
  r += before.substr(kImage);
  r += after.substr(kImage);
  r += fit(e.note, 100);
  return r;
}

Entry decode(std::string_view record) {
  const Layout& l = journalLayout();
  std::string rec(record);
  std::size_t need = 0;
  for (const auto& f : l) need += static_cast<std::size_t>(f.length);
  rec.resize(need, ' ');
  auto field = [&](int i) { return std::string_view(rec).substr(static_cast<std::size_t>(l[i].offset), l[i].length); };
  Entry e;
  const auto d = field(0);
  int y = 0;
  unsigned m = 0, dd = 0;
  if (std::sscanf(std::string(d).c_str(), "%4d%2u%2u", &y, &m, &dd) == 3)
    e.date = std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(dd)};
  e.time = trimmedRight(field(1));
  e.user = trimmedRight(field(2));
  e.host = trimmedRight(field(3));
  e.routine = trimmedRight(field(4));
  e.action = field(5)[0];
  e.table = trimmedRight(field(6));
  e.before = trimmedRight(std::string(field(7)) + std::string(field(9)));
  e.after = trimmedRight(std::string(field(8)) + std::string(field(10)));
  e.note = trimmedRight(field(11));
  return e;
}

namespace {

// Made aside and linked into place: two workstations starting at once must not replace
// a journal another has already written to.
void createJournal(const fs::path& pathDb) { Table::createIfAbsent(pathDb / kJournalFile, journalLayout()); }

}  // namespace

bool ensureJournal(const fs::path& pathDb) {
  if (fileExists(pathDb / kJournalFile)) return true;
  try {
    createJournal(pathDb);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string setAside(const fs::path& pathDb, std::chrono::year_month_day day) {
  const fs::path journal = resolveFile(pathDb / kJournalFile);
  const std::string stem = "IZMEN_" + dateBytes(day);
  std::error_code error;
  std::string aside;
  // Under the append lock: a workstation appending meanwhile writes into the journal
  // before it moves, or into the new one once it has moved, never into the one set aside.
  Table::holdingAppends(journal, [&] {
    for (int n = 1; n < 1000; ++n) {
      const std::string name = stem + (n == 1 ? "" : "_" + std::to_string(n)) + ".DB";
      if (fileExists(pathDb / name)) continue;
      // Linked first: a name another workstation took meanwhile is never replaced.
      const LinkResult linked = linkIfAbsent(journal, pathDb / name, error);
      if (linked == LinkResult::NameTaken) continue;
      if (linked == LinkResult::Failed) return;
      std::error_code ec;
      fs::remove(journal, ec);
      aside = name;
      return;
    }
  });
  if (!aside.empty()) return aside;
  throw DbfError(DbfError::Kind::Io,
                 ru("Не удалось переименовать журнал изменений ") + kJournalFile + ": " + toCp866(error.message()),
                 journal);
}

void appendEntries(const fs::path& pathDb, const std::vector<Entry>& entries) {
  if (entries.empty()) return;
  std::vector<std::string> records;
  records.reserve(entries.size());
  for (const auto& e : entries) records.push_back(encode(e));
  // A journal set aside while this waited for its append lock: the entries go into the
  // new one (made when missing), never after the set-aside file's last entry.
  for (int tries = 0; tries < 10; ++tries) {
    if (!fileExists(pathDb / kJournalFile)) createJournal(pathDb);
    std::unique_ptr<Table> t;
    try {
      t = Table::open(resolveFile(pathDb / kJournalFile), OpenMode::Shared);
    } catch (const DbfError& e) {
      if (e.kind() == DbfError::Kind::Missing) continue;  // set aside just now
      throw;
    }
    requireJournalLayout(t->layout(), t->path());
    if (t->appendRecordsWhileNamed(records, true)) return;
  }
  throw DbfError(DbfError::Kind::Io, ru("Журнал изменений ") + kJournalFile + ru(" всё время заменяется: запись не сделана!"),
                 pathDb / kJournalFile);
}

JournalFile::JournalFile(const fs::path& file) : path_(file) {
  // Kept elsewhere (on a server), the journal is brought up to date first.
  if (auto* gate = platform::tableGate()) gate->reading(file);
  // No lock: the journal only grows, and its count is written after the records it names.
  requireJournalLayout(Table::readLayout(file), file);
  in_.open(file, std::ios::binary);
  unsigned char h[12];
  if (!in_.read(reinterpret_cast<char*>(h), sizeof h))
    throw DbfError(DbfError::Kind::Damaged, ru("Журнал изменений ") + kJournalFile + ru(" повреждён!"), file);
  const std::uint32_t said = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  headerLen_ = static_cast<std::size_t>(h[8] | (h[9] << 8));
  recLen_ = static_cast<std::size_t>(h[10] | (h[11] << 8));
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  const std::uint64_t fits = !ec && size > headerLen_ && recLen_ > 0 ? (size - headerLen_) / recLen_ : 0;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(said, fits));
}

std::vector<Entry> JournalFile::read(std::uint32_t first, std::uint32_t count) {
  std::vector<Entry> out;
  if (first < 1 || first > count_) return out;
  count = std::min(count, count_ - first + 1);
  std::string bytes(static_cast<std::size_t>(count) * recLen_, ' ');
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(headerLen_ + static_cast<std::uint64_t>(first - 1) * recLen_));
  if (!in_.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw DbfError(DbfError::Kind::Io, ru("Ошибка чтения журнала изменений ") + kJournalFile + "!", path_);
  out.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* p = bytes.data() + static_cast<std::size_t>(i) * recLen_;
    if (*p == '*') continue;  // never written by the program
    Entry e = decode(std::string_view(p + 1, recLen_ - 1));
    e.recNo = first + i;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::string> JournalFile::records() {
  std::vector<std::string> out;
  std::string bytes(recLen_, ' ');
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(headerLen_));
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (!in_.read(bytes.data(), static_cast<std::streamsize>(recLen_)))
      throw DbfError(DbfError::Kind::Io, ru("Ошибка чтения журнала изменений ") + kJournalFile + "!", path_);
    if (bytes[0] != '*') out.push_back(bytes.substr(1));
  }
  return out;
}

std::vector<Entry> readAll(const fs::path& file) {
  JournalFile j(file);
  return j.read(1, j.count());
}

}  // namespace zatrax::journal
