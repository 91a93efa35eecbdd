/*
 * Keeps one line per running program in zatrax.sessions and combines those lines with PostgreSQL's
 * own views into a list of who works and what they hold. A session first announces itself, then
 * updates its routine as it goes. Lines are keyed by backend process number, which also links them
 * to pg_stat_activity and pg_locks.
 */
#include "server/sessions.h"

#include <map>

#include "server/row_holds.h"
#include "server/server_tables.h"

namespace zatrax::server {

// Can be run again: CREATE POLICY has no IF NOT EXISTS, hence the drops. Policies add up, so
// everyone reads all lines but writes only their own. USING leaves out the username on purpose of
// reuse: a new session can delete a line another login left under its process number. The role in
// the GRANT must exist, and schema.cpp runs this after rightsSql().
std::string sessionsSql() {
  return "CREATE TABLE IF NOT EXISTS zatrax.sessions (pid integer PRIMARY KEY DEFAULT pg_backend_pid(), "
         "username text NOT NULL DEFAULT current_user, host text NOT NULL, "
         "started timestamptz NOT NULL DEFAULT now(), routine text NOT NULL DEFAULT '');\n"
         "ALTER TABLE zatrax.sessions ENABLE ROW LEVEL SECURITY;\n"
         "DROP POLICY IF EXISTS everyone_reads ON zatrax.sessions;\n"
         "CREATE POLICY everyone_reads ON zatrax.sessions FOR SELECT USING (true);\n"
         "DROP POLICY IF EXISTS own_line ON zatrax.sessions;\n"
         "CREATE POLICY own_line ON zatrax.sessions FOR ALL USING (pid = pg_backend_pid()) "
         "WITH CHECK (pid = pg_backend_pid() AND username = current_user);\n"
         "GRANT SELECT, INSERT, UPDATE, DELETE ON zatrax.sessions TO zatrax_prosmotr;\n";
}

void announceSession(PgConnection& c, const std::string& host) {
  // A line left under this process number by a session that ended is this one's now.
  c.exec("DELETE FROM zatrax.sessions WHERE pid = pg_backend_pid()");
  // Process number, login and start time come from the column defaults, which satisfy the own_line
  // check.
  c.exec("INSERT INTO zatrax.sessions (host) VALUES ($1)", {host});
}

// Changes nothing, and reports nothing, when the session has not been announced.
void sessionRoutine(PgConnection& c, const std::string& routine) {
  c.exec("UPDATE zatrax.sessions SET routine = $1 WHERE pid = pg_backend_pid()", {routine});
}

// The inner join drops lines whose process is gone. pg_locks shows lock keys as unsigned numbers
// while hashtext is signed, so the mask converts it: -1 becomes 4294967295. An objsubid of 2 marks
// advisory locks taken with two integer keys.
std::vector<SessionInfo> serverSessions(PgConnection& c) {
  PgResult r = c.exec(
      "SELECT s.pid, s.username, s.host || coalesce(' ' || host(a.client_addr), ''), "
      "to_char(s.started, 'DD.MM.YYYY HH24:MI:SS'), s.routine, s.pid = pg_backend_pid() "
      "FROM zatrax.sessions s JOIN pg_stat_activity a ON a.pid = s.pid AND a.datname = current_database() "
      "ORDER BY s.started");
  std::vector<SessionInfo> out;
  std::map<std::string, std::size_t> byPid;
  for (int i = 0; i < r.rows(); ++i) {
    byPid[std::string(r.value(i, 0))] = out.size();
    out.push_back({std::string(r.value(i, 1)), std::string(r.value(i, 2)), std::string(r.value(i, 3)),
                   std::string(r.value(i, 4)), {}, {}, r.value(i, 5) == "t"});
  }
  // The holds, named back from the keys the working copies take them under.
  PgResult h = c.exec(
      "SELECT l.pid, t.name, l.mode = 'ExclusiveLock' FROM pg_locks l "
      "JOIN zatrax.table_versions t ON l.objid::bigint = (hashtext(t.name)::bigint & 4294967295) "
      "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = " + std::to_string(kTableHoldClass) +
      " AND l.objsubid = 2 "
      "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) ORDER BY 2");
  for (int i = 0; i < h.rows(); ++i) {
    // A lock holder without a line in the list, such as a session that never announced itself, is
    // passed over.
    auto it = byPid.find(std::string(h.value(i, 0)));
    if (it == byPid.end()) continue;
    std::string file;
    for (const auto& t : serverTables())
      if (t.name == h.value(i, 1)) file = t.file;
    out[it->second].tables.emplace_back(file, h.value(i, 2) == "t");
  }
  // Here the table is told by the lock's first key, and each lock stands for one record, so the
  // count per process and table is the number of records held.
  PgResult rows = c.exec(
      "SELECT l.pid, t.name, count(*) FROM pg_locks l JOIN zatrax.table_versions t ON l.classid::bigint = " +
      rowHoldClassSql("t.name") +
      " WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
      "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) GROUP BY 1, 2 ORDER BY 2");
  for (int i = 0; i < rows.rows(); ++i) {
    auto it = byPid.find(std::string(rows.value(i, 0)));
    if (it == byPid.end()) continue;
    if (const ServerTable* t = serverTableOf(std::string(rows.value(i, 1)) + ".DB"))
      out[it->second].records.emplace_back(t->file, std::stoi(std::string(rows.value(i, 2))));
  }
  return out;
}

}  // namespace zatrax::server
