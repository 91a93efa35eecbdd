/*
 * Takes and releases holds on table rows as PostgreSQL advisory locks with two keys, and finds out
 * who has them by reading pg_locks. A row's hold belongs to the session and lasts past commits;
 * the share in a whole table lasts for one transaction. The same key is written in two ways,
 * signed for taking the lock and unsigned for finding it, and both must change together.
 */
#include "server/row_holds.h"

namespace zatrax::server {
namespace {

// Row 2147483653 gives the second key 5, the same as row 5. The cast to int selects the form of
// the lock functions with two keys.
std::string rowKey(PgConnection& c, const ServerTable& t, std::int64_t rowId) {
  // The second key is 32 bits: ids beyond that share a hold, which only holds too much.
  return "hashtext('zxrow:' || " + c.literal(t.name) + "), " + std::to_string(rowId % 2147483648LL) + "::int";
}

// The condition objsubid = 2 picks locks with two keys. The outer joins keep a holder that has no
// line in zatrax.sessions; its database login is used then. ids, when given, runs parallel to the
// result.
std::vector<Holder> holdersWhere(PgConnection& c, const std::string& where,
                                 const std::vector<std::optional<std::string>>& params, std::vector<std::int64_t>* ids = nullptr) {
  PgResult r = c.exec(
      "SELECT DISTINCT coalesce(s.username, a.usename::text, ''), "
      "coalesce(s.host, '') || coalesce(' ' || host(a.client_addr), ''), l.objid::bigint "
      "FROM pg_locks l LEFT JOIN zatrax.sessions s ON s.pid = l.pid LEFT JOIN pg_stat_activity a ON a.pid = l.pid "
      "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND l.pid <> pg_backend_pid() "
      "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND " + where + " ORDER BY 3, 1",
      params);
  std::vector<Holder> out;
  for (int i = 0; i < r.rows(); ++i) {
    out.push_back({std::string(r.value(i, 0)), std::string(r.value(i, 1))});
    if (ids) ids->push_back(std::stoll(std::string(r.value(i, 2))));
  }
  return out;
}

}  // namespace

std::string rowHoldClassSql(const std::string& tableNameSql) {
  // pg_locks shows the key as an unsigned number while hashtext may be negative: -5 appears there
  // as 4294967291, which the mask produces.
  return "(hashtext('zxrow:' || " + tableNameSql + ")::bigint & 4294967295)";
}

platform::Text holderWords(const Holder& h) {
  return platform::toCp866(h.user + (h.host.empty() ? "" : " (" + h.host + ")"));
}

// Returns at once instead of waiting. PostgreSQL would grant the same session a second hold and
// count it, so callers must not take a row they already have.
bool holdRow(PgConnection& c, const ServerTable& table, std::int64_t rowId) {
  return c.exec("SELECT pg_try_advisory_lock(" + rowKey(c, table, rowId) + ")").value(0, 0) == "t";
}

void releaseRow(PgConnection& c, const ServerTable& table, std::int64_t rowId) {
  // Taken at most once by this session, so one unlock lets it go (false when none).
  c.exec("SELECT pg_advisory_unlock(" + rowKey(c, table, rowId) + ")");
}

Holder rowHolder(PgConnection& c, const ServerTable& table, std::int64_t rowId) {
  auto found = holdersWhere(c, "l.classid::bigint = " + rowHoldClassSql("$1") + " AND l.objid::bigint = $2",
                            {table.name, std::to_string(rowId % 2147483648LL)});
  // The holder may have let go since the refusal, so an empty Holder is a normal answer.
  return found.empty() ? Holder{} : found.front();
}

std::vector<HeldRow> rowsHeldByOthers(PgConnection& c, const ServerTable& table) {
  std::vector<std::int64_t> ids;
  auto holders = holdersWhere(c, "l.classid::bigint = " + rowHoldClassSql("$1"), {table.name}, &ids);
  std::vector<HeldRow> out;
  // The id comes from the lock's key, so it is the row's own id only below 2147483648.
  for (std::size_t i = 0; i < holders.size(); ++i) out.push_back({ids[i], holders[i]});
  return out;
}

// Shares do not exclude each other, so several users can save at once; an exclusive hold on the
// table makes this false without waiting.
bool shareTableForTransaction(PgConnection& c, const ServerTable& table) {
  return c.exec("SELECT pg_try_advisory_xact_lock_shared(" + std::to_string(kTableHoldClass) + ", hashtext($1))",
                {table.name})
             .value(0, 0) == "t";
}

std::vector<Holder> tableHolders(PgConnection& c, const ServerTable& table) {
  return holdersWhere(c, "l.classid = " + std::to_string(kTableHoldClass) + " AND l.objid::bigint = (hashtext($1)::bigint & 4294967295)",
                      {table.name});
}

}  // namespace zatrax::server
