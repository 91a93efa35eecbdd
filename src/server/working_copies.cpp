#include "server/working_copies.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <type_traits>
#include <unordered_map>

#include "platform/dbf_table.h"
#include "platform/file_names.h"
#include "server/change_log.h"
#include "server/copy_merge.h"
#include "server/copy_text.h"
#include "server/row_holds.h"

using namespace zatrax::platform;
namespace fs = std::filesystem;

namespace zatrax::server {
namespace {

constexpr int kPushClass = 0x5A59;

// A record's bytes hashed a word at a time, twice from different starts (the rounds of
// xxHash64). Kept between starts, so the hashes must not depend on the standard library's
// build, as std::hash may.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull;

std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }
std::uint64_t round64(std::uint64_t acc, std::uint64_t w) { return rotl(acc + w * kP2, 31) * kP1; }
std::uint64_t avalanche(std::uint64_t h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  return h ^ (h >> 32);
}

struct RowKey {
  std::uint64_t h1, h2;
  bool operator==(const RowKey&) const = default;
};
struct RowKeyHash {
  std::size_t operator()(const RowKey& k) const { return static_cast<std::size_t>(k.h1 ^ (k.h2 * 31)); }
};

// Two hashes of different starts: a collision of both is out of reach for any table.
RowKey keyOf(std::string_view record) {
  std::uint64_t a = kP1 + kP2, b = kP3;
  const char* p = record.data();
  std::size_t n = record.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    a = round64(a, w);
    b = round64(b, w ^ kP3);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  a = round64(a, tail);
  b = round64(b, tail ^ kP3);
  return {avalanche(a ^ record.size()), avalanche(b + record.size() * kP1)};
}

// Scans the gate's own reading of a file without passing the gate again.
class Busy {
 public:
  explicit Busy(bool& b) : b_(b), was_(b) { b_ = true; }
  ~Busy() { b_ = was_; }

 private:
  bool& b_;
  bool was_;
};

std::string idList(const std::vector<std::int64_t>& ids) {
  std::string s = "{";
  for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
  return s + "}";
}

DbfError asTableError(const ServerError& e, const fs::path& table) {
  return DbfError(DbfError::Kind::Io, e.what(), table);
}

}  // namespace

WorkingCopies::WorkingCopies(PgConnection& c, WorkingFolder folder)
    : c_(c), place_(std::move(folder)), folder_(place_.path()) {
  std::error_code ec;
  fs::create_directories(folder_ / ".state", ec);
  for (const auto& t : serverTables()) copies_[t.file].table = &t;
}

WorkingCopies::~WorkingCopies() {
  if (platform::tableGate() == this) platform::setTableGate(nullptr);
}

constexpr std::size_t kStateHead = 5 + 6 * 8;

// .state/FACT.DB: the server's change count the copy is at, the file as it was then, the
// server's count of emptyings and its snapshot then, and the server's row id and hashes
// of each record it holds, in the file's order (the entry at once numbers records by it;
// a state of an older layout is not taken).
void WorkingCopies::saveState(const Copy& c) const {
  if (!place_.kept()) return;
  std::string bytes = "ZXWC5";
  auto put = [&](auto v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(c.version);
  put(static_cast<std::uint64_t>(c.stamp.size));
  put(c.stamp.changed);
  put(c.stamp.identity);
  put(static_cast<std::uint64_t>(c.rows.size()));
  put(c.emptied);
  put(static_cast<std::uint64_t>(c.snapshot.size()));
  bytes += c.snapshot;
  bytes.append(reinterpret_cast<const char*>(c.rows.data()), c.rows.size() * sizeof(Row));
  platform::writeFileSafely(stateOf(c), bytes, ".~", ".tmp");
}

// Only the head is read at start: a report never needs the rows, a change reads them.
bool WorkingCopies::restoreState(Copy& c) {
  std::ifstream in(stateOf(c), std::ios::binary);
  char head[kStateHead + 8];
  if (!in.read(head, sizeof head) || std::string_view(head, 5) != "ZXWC5") return false;
  std::size_t at = 5;
  auto get = [&](auto& v) {
    std::memcpy(&v, head + at, sizeof v);
    at += sizeof v;
  };
  std::int64_t version = 0, emptied = 0;
  std::uint64_t size = 0, count = 0, snapshotSize = 0;
  Stamp stamp;
  get(version), get(size), get(stamp.changed), get(stamp.identity), get(count), get(emptied), get(snapshotSize);
  stamp.size = size;
  std::error_code ec;
  if (snapshotSize > 100000 || fs::file_size(stateOf(c), ec) != sizeof head + snapshotSize + count * sizeof(Row))
    return false;
  if (stamp != stampOf(c)) return false;  // changed and never passed on: not to be trusted
  std::string snapshot(snapshotSize, '\0');
  if (!in.read(snapshot.data(), static_cast<std::streamsize>(snapshotSize))) return false;
  c.version = version;
  c.emptied = emptied;
  c.snapshot = snapshotText(snapshot) ? snapshot : std::string();
  c.stamp = stamp;
  c.rows.clear();
  c.rowsRead = false;
  return true;
}

void WorkingCopies::readRows(Copy& c) {
  if (c.rowsRead) return;
  std::ifstream in(stateOf(c), std::ios::binary);
  std::uint64_t count = 0, snapshotSize = 0;
  in.seekg(5 + 4 * 8);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  in.seekg(kStateHead);
  in.read(reinterpret_cast<char*>(&snapshotSize), sizeof snapshotSize);
  in.seekg(static_cast<std::streamoff>(kStateHead + 8 + snapshotSize));
  static_assert(sizeof(Row) == 24 && std::is_trivially_copyable_v<Row>, "rows are kept as they lie in memory");
  c.rows.resize(count);
  in.read(reinterpret_cast<char*>(c.rows.data()), static_cast<std::streamsize>(count * sizeof(Row)));
  if (!in) throw ServerError(ServerError::Kind::Data, {ru("Рабочая копия таблицы ") + c.table->file +
                                                           ru(" повреждена. Перезапустите программу.")});
  c.rowsRead = true;
}

void WorkingCopies::prepare() {
  Busy busy(busy_);
  try {
    pruneChangeLog(c_);
  } catch (const ServerError&) {
    // Tried again at the next start; until then the log is only longer.
  }
  for (auto& [name, c] : copies_) {
    if (restoreState(c)) continue;
    DbfWriter(fileOf(c), c.table->layout).commit();
    c.rows.clear();
    c.version = -1;  // fetched at its first opening
    c.stamp = stampOf(c);
    c.written = false;
    std::error_code ec;
    fs::remove(stateOf(c), ec);
  }
}

WorkingCopies::Copy* WorkingCopies::copyOf(const fs::path& table) {
  if (busy_) return nullptr;
  std::error_code ec;
  if (!fs::equivalent(table.parent_path(), folder_, ec)) return nullptr;
  auto it = copies_.find(upperAscii(table.filename().string()));
  return it == copies_.end() ? nullptr : &it->second;
}

WorkingCopies::Stamp WorkingCopies::stampOf(const Copy& c) const { return platform::fileStamp(fileOf(c)); }

std::int64_t WorkingCopies::serverVersion(const Copy& c) {
  PgResult r = c_.exec("SELECT version FROM zatrax.table_versions WHERE name = $1", {c.table->name});
  return r.rows() == 0 ? 0 : std::stoll(std::string(r.value(0, 0)));
}

// Inside the caller's transaction, so that the version read goes with the rows. The
// rows come in the file's order.
WorkingCopies::Fetched WorkingCopies::fetchRows(const ServerTable& st, const fs::path& target,
                                                std::vector<Row>& rows) {
  Busy busy(busy_);
  PgResult v = c_.exec("SELECT version, emptied, pg_current_snapshot()::text FROM zatrax.table_versions WHERE name = $1",
                       {st.name});
  Fetched fetched{0, "", 0};
  if (v.rows() != 0) {
    fetched.version = std::stoll(std::string(v.value(0, 0)));
    fetched.emptied = std::stoll(std::string(v.value(0, 1)));
    fetched.snapshot = std::string(v.value(0, 2));
  } else {
    fetched.snapshot = currentSnapshot(c_);
  }
  DbfWriter w(target, st.layout);
  w.skipFlush();  // a working copy: the server holds the data
  rows.clear();
  std::vector<char> rec(w.recordLength());
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  c_.copyOut("COPY (SELECT row_id, " + columnList(st) + " FROM " + qualifiedName(st) + " ORDER BY " +
                 orderTerms(st) + ") TO STDOUT",
             [&](std::string_view line) {
               splitCopyLine(line, fields, nulls);
               rec[0] = ' ';
               for (std::size_t i = 0; i < st.layout.size(); ++i)
                 if (!putDbfField(rec.data() + 1, w.layout()[i], fields[i + 1], nulls[i + 1]))
                   throw ServerError(ServerError::Kind::Data,
                                     {ru("Таблица ") + st.file + ru(" на сервере: значение поля ") + st.layout[i].name +
                                          ru(" не помещается в поле таблицы:"),
                                      toCp866(fields[i + 1])});
               const RowKey k = keyOf(std::string_view(rec.data() + 1, rec.size() - 1));
               rows.push_back({std::stoll(fields[0]), k.h1, k.h2});
               w.add(rec.data());
             });
  w.commit();
  return fetched;
}

void WorkingCopies::fetch(Copy& c) {
  std::vector<Row> rows;
  const Fetched fetched = fetchRows(*c.table, fileOf(c), rows);
  c.rows = std::move(rows);
  c.rowsRead = true;
  c.version = fetched.version;
  c.snapshot = fetched.snapshot;
  c.emptied = fetched.emptied;
  c.stamp = stampOf(c);
  c.written = false;
  saveState(c);
}

namespace {

// A changed row in the copy's form, past the deletion flag.
std::string serverRecord(const ServerTable& st, const Layout& layout, std::size_t recordLength,
                         const TableChanges::Row& row) {
  std::string rec(recordLength - 1, ' ');
  for (std::size_t i = 0; i < st.layout.size(); ++i)
    if (!putDbfField(rec.data(), layout[i], row.fields[i], row.nulls[i]))
      throw ServerError(ServerError::Kind::Data, {ru("Таблица ") + st.file + ru(" на сервере: значение поля ") +
                                                      st.layout[i].name + ru(" не помещается в поле таблицы:"),
                                                  toCp866(row.fields[i])});
  return rec;
}

bool sameLayout(const Layout& a, const Layout& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const FieldDef& x, const FieldDef& y) {
           return x.name == y.name && x.type == y.type && x.length == y.length && x.decimals == y.decimals;
         });
}

}  // namespace

bool WorkingCopies::freshen(Copy& c) {
  if (c.snapshot.empty() || c.version < 0) return false;
  Busy busy(busy_);
  const ServerTable& st = *c.table;
  std::optional<TableChanges> changes = changesSince(c_, st, c.snapshot, c.emptied);
  if (!changes) return false;
  readRows(c);
  // Most of the table changed (a restore, a move of a year): whole it comes in the key's order.
  if (changes->rows.size() + changes->gone.size() > std::max<std::size_t>(1000, c.rows.size() / 4)) return false;
  const fs::path file = fileOf(c);
  auto t = Table::open(file, OpenMode::Exclusive);
  if (!sameLayout(t->layout(), st.layout) || t->recCount() != c.rows.size()) return false;
  std::vector<std::int64_t> ids;
  ids.reserve(c.rows.size());
  for (const auto& r : c.rows) ids.push_back(r.id);
  CopyInStep step{ids, {}, {changes->gone.begin(), changes->gone.end()}};
  for (auto& row : changes->rows) step.changed.push_back({row.id, serverRecord(st, t->layout(), t->recordLength(), row)});
  std::vector<std::uint32_t> at;
  if (step.changed.empty() && step.gone.empty()) {
    // Only the snapshot moves on.
  } else if (changesInPlace(*t, step, st.key, at)) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      t->goTo(at[i] + 1);
      t->setRecord(step.changed[i].bytes);
      const RowKey k = keyOf(step.changed[i].bytes);
      c.rows[at[i]].h1 = k.h1;
      c.rows[at[i]].h2 = k.h2;
    }
  } else {
    const fs::path merged = folder_ / ("~" + st.file);
    Origins origins;
    {
      DbfWriter w(merged, t->layout());
      w.skipFlush();  // a working copy: the server holds the data
      origins = mergeChanges(*t, step, st.key, w);
      w.commit();
    }
    t.reset();
    fs::rename(merged, file);
    std::vector<Row> rows;
    rows.reserve(origins.size());
    for (std::int64_t o : origins) {
      if (o >= 0) {
        rows.push_back(c.rows[static_cast<std::size_t>(o)]);
        continue;
      }
      const ServerRecord& r = step.changed[static_cast<std::size_t>(-1 - o)];
      const RowKey k = keyOf(r.bytes);
      rows.push_back({r.id, k.h1, k.h2});
    }
    c.rows = std::move(rows);
  }
  t.reset();
  c.version = changes->version;
  c.snapshot = changes->snapshot;
  c.stamp = stampOf(c);
  c.written = false;
  saveState(c);
  return true;
}

std::optional<std::vector<std::int64_t>> WorkingCopies::freshenInto(Table& open, const std::vector<std::int64_t>& ids,
                                                                    const fs::path& target) {
  Copy* c = copyOf(open.path());
  if (!c || !c->atOnce || c->snapshot.empty() || c->version < 0) return std::nullopt;
  Busy busy(busy_);
  const ServerTable& st = *c->table;
  try {
    PgTransaction tx(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    std::optional<TableChanges> changes = changesSince(c_, st, c->snapshot, c->emptied);
    if (!changes || !sameLayout(open.layout(), st.layout) ||
        changes->rows.size() + changes->gone.size() > std::max<std::size_t>(1000, ids.size() / 4))
      return std::nullopt;
    CopyInStep step{ids, {}, {changes->gone.begin(), changes->gone.end()}};
    for (auto& row : changes->rows) step.changed.push_back({row.id, serverRecord(st, open.layout(), open.recordLength(), row)});
    Origins origins;
    {
      DbfWriter w(target, open.layout());
      w.skipFlush();
      origins = mergeChanges(open, step, st.key, w);
      w.commit();
    }
    tx.commit();
    std::vector<std::int64_t> out;
    out.reserve(origins.size());
    for (std::int64_t o : origins)
      out.push_back(o >= 0 ? ids[static_cast<std::size_t>(o)] : step.changed[static_cast<std::size_t>(-1 - o)].id);
    c->version = changes->version;
    c->snapshot = changes->snapshot;
    return out;
  } catch (const ServerError& e) {
    throw asTableError(e, open.path());
  }
}

void WorkingCopies::keepEntered(const fs::path& table, std::vector<std::int64_t> ids) {
  if (Copy* c = copyOf(table); c && c->atOnce) c->entered = std::move(ids);
}

// The file is what the server held at the copy's snapshot with this run's own changes,
// which the server has too: it is in step at that snapshot, and the changes since (its
// own among them) bring it up to date.
void WorkingCopies::keepAsEntered(Copy& c) {
  Busy busy(busy_);
  std::vector<std::int64_t> ids = std::move(*c.entered);
  c.entered.reset();
  std::vector<Row> rows;
  rows.reserve(ids.size());
  {
    auto t = Table::open(fileOf(c), OpenMode::Shared);
    if (t->recCount() != ids.size()) throw DbfError(DbfError::Kind::Io, "", fileOf(c));
    const std::size_t width = t->recordLength() - 1;
    t->forEach([&](const RecordView& r) {
      const RowKey k = keyOf(std::string_view(r.data() + 1, width));
      rows.push_back({0, k.h1, k.h2});
    });
  }
  if (rows.size() != ids.size()) throw DbfError(DbfError::Kind::Io, "", fileOf(c));
  for (std::size_t i = 0; i < ids.size(); ++i) rows[i].id = ids[i];
  c.rows = std::move(rows);
  c.rowsRead = true;
  c.stamp = stampOf(c);
  c.written = false;
  saveState(c);
}

std::vector<std::int64_t> WorkingCopies::fetchInto(const fs::path& table, const fs::path& target) {
  const ServerTable* st = serverTableOf(table.filename().string());
  if (!st) return {};
  std::vector<Row> rows;
  try {
    PgTransaction tx(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    fetchRows(*st, target, rows);
    tx.commit();
  } catch (const ServerError& e) {
    throw asTableError(e, table);
  }
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const auto& r : rows) ids.push_back(r.id);
  return ids;
}

std::vector<std::int64_t> WorkingCopies::rowIds(const fs::path& table) {
  std::vector<std::int64_t> ids;
  Copy* c = copyOf(table);
  if (!c) return ids;
  readRows(*c);
  ids.reserve(c->rows.size());
  for (const auto& r : c->rows) ids.push_back(r.id);
  return ids;
}

void WorkingCopies::entryAtOnce(const fs::path& table, bool on) {
  if (Copy* c = copyOf(table)) c->atOnce = on;
}

void WorkingCopies::freshenAll() {
  PgTransaction tx(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  for (auto& [name, c] : copies_)
    if (c.opened == 0 && !changed(c) && serverVersion(c) != c.version) update(c);
  tx.commit();
}

void WorkingCopies::push(const std::vector<Copy*>& dirty) {
  if (dirty.empty()) return;
  Busy busy(busy_);
  struct Result {
    Copy* copy;
    std::vector<Row> rows;
    std::int64_t version;
  };
  std::vector<Result> results;
  PgTransaction tx(c_);
  for (Copy* c : dirty) {
    readRows(*c);
    const ServerTable& st = *c->table;
    // One passing on of a table at a time, whoever's: what it read stays true to its commit.
    c_.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kPushClass) + ", hashtext($1))", {st.name});
    PgResult v0 = c_.exec("SELECT version FROM zatrax.table_versions WHERE name = $1", {st.name});
    const std::int64_t before = v0.rows() ? std::stoll(std::string(v0.value(0, 0))) : 0;

    // The rows kept are those whose record is still in the file, once each.
    std::unordered_multimap<RowKey, std::size_t, RowKeyHash> onServer;
    for (std::size_t i = 0; i < c->rows.size(); ++i) onServer.emplace(RowKey{c->rows[i].h1, c->rows[i].h2}, i);
    std::vector<bool> kept(c->rows.size(), false);
    std::vector<std::string> added;
    // The file's records in order: a row kept (its index) or one added (-1 - its index),
    // so that the rows are kept in the file's order.
    std::vector<std::int64_t> order;
    auto t = Table::open(fileOf(*c), OpenMode::Shared);
    const Layout layout = t->layout();
    // A table replaced by one of another layout (restored from an older copy) goes
    // field by field, by name.
    const std::vector<int> at = fieldsByName(layout, st, ru("Изменение не сохранено на сервере."));
    const std::size_t width = t->recordLength() - 1;
    t->forEach([&](const RecordView& r) {
      const std::string_view bytes(r.data() + 1, width);
      const RowKey k = keyOf(bytes);
      auto it = onServer.find(k);
      if (it != onServer.end()) {
        kept[it->second] = true;
        order.push_back(static_cast<std::int64_t>(it->second));
        onServer.erase(it);
      } else {
        order.push_back(-1 - static_cast<std::int64_t>(added.size()));
        added.emplace_back(r.data(), width + 1);
      }
    });
    t.reset();

    std::vector<std::int64_t> gone;
    for (std::size_t i = 0; i < c->rows.size(); ++i)
      if (!kept[i]) gone.push_back(c->rows[i].id);
    std::vector<Row> addedRows;
    if (!gone.empty())
      c_.exec("DELETE FROM " + qualifiedName(st) + " WHERE row_id = ANY($1::bigint[])", {idList(gone)});
    if (!added.empty()) {
      PgResult ids = c_.exec("SELECT nextval(pg_get_serial_sequence($1, 'row_id')) FROM generate_series(1, $2)",
                             {qualifiedName(st), std::to_string(added.size())});
      CopyIn in(c_, "COPY " + qualifiedName(st) + " (row_id, " + columnList(st) + ") FROM STDIN");
      std::string line;
      for (std::size_t i = 0; i < added.size(); ++i) {
        const RecordView r(layout, added[i].data());
        line.assign(ids.value(static_cast<int>(i), 0));
        for (std::size_t f = 0; f < st.layout.size(); ++f) {
          line += '\t';
          if (at[f] < 0) appendNoValue(line);
          else appendCopyField(line, r, at[f], st.layout[f]);
        }
        line += '\n';
        in.write(line);
        const RowKey k = keyOf(std::string_view(added[i].data() + 1, width));
        addedRows.push_back({std::stoll(std::string(ids.value(static_cast<int>(i), 0))), k.h1, k.h2});
      }
      in.finish();
    }
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (std::int64_t o : order) rows.push_back(o >= 0 ? c->rows[static_cast<std::size_t>(o)] : addedRows[static_cast<std::size_t>(-1 - o)]);
    // Another writer in between (the journal's appends, a tool of the administrator's):
    // the copy no longer has all the server's rows and is fetched at its next opening.
    const std::int64_t after = serverVersion(*c);
    results.push_back({c, std::move(rows), before == c->version ? after : -1});
  }
  tx.commit();
  for (auto& r : results) {
    r.copy->rows = std::move(r.rows);
    r.copy->version = r.version;
    r.copy->stamp = stampOf(*r.copy);
    r.copy->written = false;
    saveState(*r.copy);
  }
}

void WorkingCopies::pushChanged() {
  std::vector<Copy*> dirty;
  for (auto& [name, c] : copies_)
    if (c.opened == 0 && changed(c)) dirty.push_back(&c);
  std::optional<ServerError> failed;
  try {
    push(dirty);
  } catch (const ServerError& e) {
    failed = e;
    // What the server refused (a right it does not grant, a value it does not take) is
    // not kept here either: the copies are fetched again at their next opening.
    if (e.kind() == ServerError::Kind::Right || e.kind() == ServerError::Kind::Data)
      for (Copy* c : dirty) {
        c->version = -1;
        c->stamp = stampOf(*c);
        c->written = false;
      }
  }
  for (auto& [name, c] : copies_) {
    for (OpenMode mode : c.kept) try {
        release(c, mode);
      } catch (const ServerError& e) {
        if (!failed) failed = e;
      }
    c.kept.clear();
  }
  if (failed) throw *failed;
}

void WorkingCopies::connectionReset() {
  for (auto& [name, c] : copies_) {
    c.kept.clear();
    if (c.atOnce || !changed(c)) continue;
    c.version = -1;
    c.stamp = stampOf(c);
    c.written = false;
  }
}

std::optional<ServerError> WorkingCopies::takeFailure() {
  auto f = std::move(failure_);
  failure_.reset();
  return f;
}

void WorkingCopies::hold(const Copy& c, OpenMode mode) {
  const char* fn = mode == OpenMode::Exclusive ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared";
  PgResult r = c_.exec(std::string("SELECT ") + fn + "(" + std::to_string(kTableHoldClass) + ", hashtext($1))",
                       {c.table->name});
  if (r.value(0, 0) != "t") {
    Text said = ru("Таблица ") + c.table->file + ru(" занята другим пользователем!");
    const auto holders = tableHolders(c_, *c.table);
    if (!holders.empty()) said += ru(" Её держит: ") + holderWords(holders.front()) + ".";
    throw DbfError(DbfError::Kind::Locked, said, fileOf(c));
  }
  if (mode != OpenMode::Exclusive) return;
  // Held whole, the table must have no record another accountant is editing (of the
  // months concerned, for a move): what they save would be lost or half moved.
  try {
    if (auto refusal = heldRecords(c)) {
      release(c, mode);
      throw DbfError(DbfError::Kind::Locked, *refusal, fileOf(c));
    }
  } catch (const ServerError&) {
    release(c, mode);
    throw;
  }
}

std::optional<Text> WorkingCopies::heldRecords(const Copy& c) {
  std::vector<HeldRow> held = rowsHeldByOthers(c_, *c.table);
  if (held.empty()) return std::nullopt;
  const bool byMonth = months_ &&
                       std::any_of(c.table->layout.begin(), c.table->layout.end(), [](const FieldDef& f) { return f.name == "MONTH"; }) &&
                       std::any_of(c.table->layout.begin(), c.table->layout.end(), [](const FieldDef& f) { return f.name == "YEAR"; });
  if (byMonth) {
    std::vector<std::int64_t> ids;
    for (const auto& h : held) ids.push_back(h.rowId);
    PgResult r = c_.exec("SELECT row_id FROM " + qualifiedName(*c.table) +
                             " WHERE row_id % 2147483648 = ANY($1::bigint[]) AND \"year\" = $2 AND \"month\" = $3",
                         {idList(ids), std::to_string(months_->first), std::to_string(months_->second)});
    std::vector<HeldRow> concerned;
    for (int i = 0; i < r.rows(); ++i) {
      const std::int64_t id = std::stoll(std::string(r.value(i, 0))) % 2147483648LL;
      for (const auto& h : held)
        if (h.rowId == id) concerned.push_back(h);
    }
    held = std::move(concerned);
    if (held.empty()) return std::nullopt;
  }
  Text who;
  for (const auto& h : held) {
    const Text w = holderWords(h.holder);
    if (who.find(w) == Text::npos) who += (who.empty() ? "" : ", ") + w;
  }
  return ru("В таблице ") + c.table->file + ru(" сейчас изменяются записи") + (byMonth ? ru(" этого месяца") : Text()) +
         ru(" (записей: ") + std::to_string(held.size()) + ru("). Их держит: ") + who + ".";
}

WorkingCopies::MonthsConcerned::MonthsConcerned(WorkingCopies* copies, int year, int month) : copies_(copies) {
  if (copies_) copies_->months_ = std::make_pair(year, month);
}

WorkingCopies::MonthsConcerned::~MonthsConcerned() {
  if (copies_) copies_->months_.reset();
}

void WorkingCopies::release(const Copy& c, OpenMode mode) {
  const char* fn = mode == OpenMode::Exclusive ? "pg_advisory_unlock" : "pg_advisory_unlock_shared";
  c_.exec(std::string("SELECT ") + fn + "(" + std::to_string(kTableHoldClass) + ", hashtext($1))", {c.table->name});
}

void WorkingCopies::opening(const fs::path& table, OpenMode mode) {
  Copy* c = copyOf(table);
  if (!c) return;
  if (failure_) throw asTableError(*takeFailure(), table);
  try {
    // Entered at once, the table is held record by record, never whole; held whole
    // elsewhere (a move, a restore), it is refused all the same.
    const bool whole = !c->atOnce;
    if (whole) hold(*c, mode);
    else {
      hold(*c, OpenMode::Shared);
      release(*c, OpenMode::Shared);
    }
    try {
      // Entered at once, every record is numbered by the server: what this copy changed
      // before goes to the server first.
      if (c->atOnce && c->opened == 0 && changed(*c)) push({c});
      // A copy with changes of its own not yet passed on is never replaced.
      if (c->opened == 0 && !changed(*c) && serverVersion(*c) != c->version) {
        PgTransaction tx(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        update(*c);
        tx.commit();
      }
    } catch (...) {
      if (whole) release(*c, mode);
      throw;
    }
  } catch (const ServerError& e) {
    throw asTableError(e, table);
  }
  ++c->opened;
}

void WorkingCopies::closed(const fs::path& table, OpenMode mode, bool written) noexcept {
  Copy* c = copyOf(table);
  // Never opened through here: nothing held, nothing to count (a hold let go here could be
  // another opening's).
  if (!c || c->opened <= 0) return;
  --c->opened;
  if (c->atOnce) {
    if (c->entered && !c->snapshot.empty()) try {
        keepAsEntered(*c);
        return;
      } catch (const std::exception&) {
        // Taken afresh at the next opening, as below.
      }
    // Its records went to the server one by one and it is not known to be in step with
    // them, so the next opening takes the table afresh.
    c->entered.reset();
    c->version = -1;
    c->rows.clear();
    c->rowsRead = true;
    c->stamp = stampOf(*c);
    c->written = false;
    std::error_code ec;
    fs::remove(stateOf(*c), ec);
    return;
  }
  c->written = c->written || written;
  // A change keeps its hold until the routine's changes go to the server together.
  if (changed(*c)) {
    c->kept.push_back(mode);
    return;
  }
  try {
    release(*c, mode);
  } catch (const ServerError& e) {
    if (!failure_) failure_ = e;
  }
}

void WorkingCopies::reading(const fs::path& table) {
  Copy* c = copyOf(table);
  if (!c || c->opened > 0 || changed(*c)) return;
  try {
    if (serverVersion(*c) == c->version) return;
    PgTransaction tx(c_, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    update(*c);
    tx.commit();
  } catch (const ServerError& e) {
    throw asTableError(e, table);
  }
}

}  // namespace zatrax::server
