#include "journal/journal_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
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

// A dBase character field holds at most 254 characters, so an image of up to 354 bytes is split
// over two fields.
constexpr std::size_t kImage = 254, kImageRest = 100;

// Cuts or pads with blanks to exactly `width`; a longer text loses its end silently.
std::string fit(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.append(width - s.size(), ' ');
  return s;
}

// Blanks and NUL bytes off the end, 32 bytes at a time: an image is mostly padding, and
// a filter trims every field of 200,000 entries.
std::string_view trimmedView(std::string_view s) {
  constexpr std::uint64_t kNotBlank = 0xDFDFDFDFDFDFDFDFull;  // a byte other than 0x20 and 0x00
  std::size_t end = s.size();
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(0x20);  // a blank or NUL ORed with it
  while (end >= 32) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + end - 32));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + end - 16));
    const auto blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, blank), blank))) |
                        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(b, blank), blank)))
                            << 16;
    if (blanks != 0xFFFFFFFFu)  // the text ends at the last byte that is neither
      return s.substr(0, end - static_cast<std::size_t>(__builtin_clz(~blanks)));
    end -= 32;
  }
#endif
  while (end >= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, s.data() + end - 16, 8);
    std::memcpy(&b, s.data() + end - 8, 8);
    if (((a | b) & kNotBlank) != 0) break;
    end -= 16;
  }
  while (end >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + end - 8, 8);
    if ((w & kNotBlank) != 0) break;
    end -= 8;
  }
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\0')) --end;
  return s.substr(0, end);
}


// 5 March 2024 gives "20240305"; an invalid date gives eight blanks, so the fields after it keep
// their place.
std::string dateBytes(std::chrono::year_month_day d) {
  if (!d.ok()) return "        ";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// A table of any other layout under the journal's name is never written to nor read as one.
void requireJournalLayout(const Layout& have, const fs::path& file) {
  // Names, types, lengths and order must all match; offsets follow from the lengths and aren't
  // compared.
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
    // Offsets count from the first field, without the deletion mark: TIME is at 8, USERNAME at 16.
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
  // An image is refused rather than cut, unlike the other texts. appendEntries encodes every entry
  // before it writes, so one oversized image keeps the whole batch out.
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
  // Both first parts precede both rests, as in the layout. A 300-byte image puts 254 bytes in
  // BEFORE and 46 in BEFOREX, followed by 54 blanks.
  r += before.substr(0, kImage);
  r += after.substr(0, kImage);
  r += before.substr(kImage);
  r += after.substr(kImage);
  r += fit(e.note, 100);
  return r;
}

namespace {

// An image held in two fields, trimmed as one: most images end in the first.
// Into `out`, whose room is kept: a filter decodes every entry into the same one.
void assignImage(std::string& out, std::string_view head, std::string_view rest) {
  const std::string_view tail = trimmedView(rest);
  if (tail.empty()) {
    out.assign(trimmedView(head));
  } else {
    out.assign(head);
    out.append(tail);
  }
}

std::chrono::year_month_day dateOf(std::string_view d) {
  bool digits = d.size() == 8;
  for (std::size_t i = 0; digits && i < 8; ++i) digits = d[i] >= '0' && d[i] <= '9';
  int y = 0;
  unsigned m = 0, dd = 0;
  if (digits) {
    y = (d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0');
    m = static_cast<unsigned>((d[4] - '0') * 10 + (d[5] - '0'));
    dd = static_cast<unsigned>((d[6] - '0') * 10 + (d[7] - '0'));
  } else if (std::sscanf(std::string(d).c_str(), "%4d%2u%2u", &y, &m, &dd) != 3) {
    return {};
  }
  return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(dd)};
}

}  // namespace

Entry decode(std::string_view record) {
  Entry e;
  decodeInto(record, e);
  return e;
}

void decodeInto(std::string_view record, Entry& e) {
  const Layout& l = journalLayout();
  const std::size_t need = static_cast<std::size_t>(l.back().offset + l.back().length);
  std::string padded;
  if (record.size() < need) {
    padded = std::string(record);
    padded.resize(need, ' ');
    record = padded;
  }
  auto field = [&](int i) { return record.substr(static_cast<std::size_t>(l[i].offset), l[i].length); };
  e.date = dateOf(field(0));
  e.time.assign(trimmedView(field(1)));
  e.user.assign(trimmedView(field(2)));
  e.host.assign(trimmedView(field(3)));
  e.routine.assign(trimmedView(field(4)));
  e.action = field(5)[0];
  e.table.assign(trimmedView(field(6)));
  assignImage(e.before, field(7), field(9));
  assignImage(e.after, field(8), field(10));
  e.note.assign(trimmedView(field(11)));
  e.recNo = 0;
}

namespace {

// Made aside and linked into place: two workstations starting at once must not replace
// a journal another has already written to.
void createJournal(const fs::path& pathDb) { Table::createIfAbsent(pathDb / kJournalFile, journalLayout()); }

}  // namespace

// Reports a failed creation as false instead of throwing. An existing file is accepted by name
// alone; its layout is checked when it is opened for use.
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
  in_ = platform::OpenFile::openForReading(file);
  unsigned char h[12];
  if (!in_ || !in_->readAt(0, reinterpret_cast<char*>(h), sizeof h))
    throw DbfError(DbfError::Kind::Damaged, ru("Журнал изменений ") + kJournalFile + ru(" повреждён!"), file);
  const std::uint32_t said = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  headerLen_ = static_cast<std::size_t>(h[8] | (h[9] << 8));
  recLen_ = static_cast<std::size_t>(h[10] | (h[11] << 8));
  const std::uint64_t size = in_->size();
  const std::uint64_t fits = size > headerLen_ && recLen_ > 0 ? (size - headerLen_) / recLen_ : 0;
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(said, fits));
}

const char* JournalFile::readRecords(std::uint32_t first, std::uint32_t count, std::string& buffer) const {
  // Kept from read to read: a filter reads the whole journal a chunk at a time.
  buffer.resize(static_cast<std::size_t>(count) * recLen_);
  if (!in_->readAt(headerLen_ + static_cast<std::uint64_t>(first - 1) * recLen_, buffer.data(), buffer.size()))
    throw DbfError(DbfError::Kind::Io, ru("Ошибка чтения журнала изменений ") + kJournalFile + "!", path_);
  return buffer.data();
}

std::vector<Entry> JournalFile::read(std::uint32_t first, std::uint32_t count) {
  std::vector<Entry> out;
  Entry e;
  visit(first, count, e, [&](Entry& read) {
    out.push_back(read);
    return true;
  });
  return out;
}

void JournalFile::visit(std::uint32_t first, std::uint32_t count, Entry& e, const std::function<bool(Entry&)>& fn) {
  visit(first, count, buffer_, e, fn);
}

void JournalFile::visit(std::uint32_t first, std::uint32_t count, std::string& buffer, Entry& e,
                        const std::function<bool(Entry&)>& fn) const {
  if (first < 1 || first > count_) return;
  count = std::min(count, count_ - first + 1);
  const char* bytes = readRecords(first, count, buffer);
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* p = bytes + static_cast<std::size_t>(i) * recLen_;
    if (*p == '*') continue;  // never written by the program
    decodeInto(std::string_view(p + 1, recLen_ - 1), e);
    e.recNo = first + i;
    if (!fn(e)) return;
  }
}

std::vector<std::string> JournalFile::records() {
  std::vector<std::string> out;
  constexpr std::uint32_t kAtOnce = 256;
  for (std::uint32_t first = 1; first <= count_; first += kAtOnce) {
    const std::uint32_t n = std::min(kAtOnce, count_ - first + 1);
    const char* bytes = readRecords(first, n, buffer_);
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* p = bytes + static_cast<std::size_t>(i) * recLen_;
      if (*p != '*') out.emplace_back(p + 1, recLen_ - 1);
    }
  }
  return out;
}

std::vector<Entry> readAll(const fs::path& file) {
  JournalFile j(file);
  return j.read(1, j.count());
}

}  // namespace zatrax::journal
