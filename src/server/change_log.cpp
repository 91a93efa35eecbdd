/*
 * Builds the SQL that makes the server mark each written row with its transaction and log
 * deletions, and reads those marks back as the difference between a remembered snapshot and the
 * present. The triggers from changeLogSql fill changed_tx, gone_rows and the emptied counter;
 * changesSince compares all three with what the copy remembers. A copy keeps the snapshot and the
 * emptied count it was read at and hands both back the next time. Pruning raises gone_horizon, by
 * which changesSince knows that deletions an old copy needs may no longer be logged.
 */
#include "server/change_log.h"

#include <regex>

#include "server/copy_text.h"

namespace zatrax::server {
namespace {

// A month: a copy not brought up to date for that long is fetched whole.
constexpr const char* kKeptDeletions = "interval '31 days'";

// The column is added without a default and given one afterwards, so rows already there keep a
// null changed_tx, which the comparison in changesSince does not match. Inserts then take their
// mark from the default and updates from the BEFORE trigger. TRUNCATE fires no DELETE trigger,
// hence the counter of its own.
std::string perTable(const ServerTable& t) {
  const std::string q = qualifiedName(t);
  return "ALTER TABLE " + q + " ADD COLUMN IF NOT EXISTS changed_tx xid8;\n"
         "ALTER TABLE " + q + " ALTER COLUMN changed_tx SET DEFAULT pg_current_xact_id();\n"
         "CREATE INDEX IF NOT EXISTS " + t.name + "_changed_tx ON " + q + " (changed_tx);\n"
         "CREATE OR REPLACE TRIGGER marked BEFORE UPDATE ON " + q + " FOR EACH ROW EXECUTE FUNCTION zatrax.mark_change();\n"
         "CREATE OR REPLACE TRIGGER logged_gone AFTER DELETE ON " + q +
         " REFERENCING OLD TABLE AS gone FOR EACH STATEMENT EXECUTE FUNCTION zatrax.log_gone();\n"
         "CREATE OR REPLACE TRIGGER emptied AFTER TRUNCATE ON " + q + " FOR EACH STATEMENT EXECUTE FUNCTION zatrax.count_emptied();\n";
}

// Puts the text between quotes as it stands, so snapshotText must have accepted it first.
std::string quoted(const std::string& snapshot) { return "'" + snapshot + "'::pg_snapshot"; }

}  // namespace

// zatrax.table_versions must exist before this runs: it is altered here, not created. When
// pruning, DISTINCT ON with tx descending keeps the highest transaction let go for each table:
// with 40 and 55 pruned the horizon becomes 55. greatest passes over a null, so the first pruning
// sets the horizon too.
std::string changeLogSql() {
  // The functions that write the log run with their owner's rights: the office's roles
  // may read it and nothing more, so no login can hide a deletion from the others.
  std::string sql =
      "CREATE TABLE IF NOT EXISTS zatrax.gone_rows (tbl text NOT NULL, row_id bigint NOT NULL, "
      "tx xid8 NOT NULL DEFAULT pg_current_xact_id(), at timestamptz NOT NULL DEFAULT now());\n"
      "CREATE INDEX IF NOT EXISTS gone_rows_tbl_tx ON zatrax.gone_rows (tbl, tx);\n"
      "CREATE INDEX IF NOT EXISTS gone_rows_at ON zatrax.gone_rows (at);\n"
      "ALTER TABLE zatrax.table_versions ADD COLUMN IF NOT EXISTS emptied bigint NOT NULL DEFAULT 0;\n"
      "ALTER TABLE zatrax.table_versions ADD COLUMN IF NOT EXISTS gone_horizon xid8;\n"
      "CREATE OR REPLACE FUNCTION zatrax.mark_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "NEW.changed_tx := pg_current_xact_id(); RETURN NEW; END $$;\n"
      "CREATE OR REPLACE FUNCTION zatrax.log_gone() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
      "SET search_path = zatrax, pg_temp AS $$ BEGIN "
      "INSERT INTO zatrax.gone_rows (tbl, row_id) SELECT TG_TABLE_NAME, row_id FROM gone; RETURN NULL; END $$;\n"
      "CREATE OR REPLACE FUNCTION zatrax.count_emptied() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
      "SET search_path = zatrax, pg_temp AS $$ BEGIN "
      "UPDATE zatrax.table_versions SET emptied = emptied + 1 WHERE name = TG_TABLE_NAME; RETURN NULL; END $$;\n"
      "CREATE OR REPLACE FUNCTION zatrax.prune_gone() RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
      "SET search_path = zatrax, pg_temp AS $$ DECLARE r record; BEGIN "
      "FOR r IN WITH pruned AS (DELETE FROM zatrax.gone_rows WHERE at < now() - " + std::string(kKeptDeletions) +
      " RETURNING tbl, tx) SELECT DISTINCT ON (tbl) tbl, tx FROM pruned ORDER BY tbl, tx DESC LOOP "
      "UPDATE zatrax.table_versions SET gone_horizon = greatest(gone_horizon, r.tx) WHERE name = r.tbl; "
      "END LOOP; END $$;\n";
  // CREATE TRIGGER needs its function to exist, so the tables follow the functions.
  for (const auto& t : serverTables()) sql += perTable(t);
  return sql;
}

// Digits, colons and commas alone can pass, so nothing in the text can end the quoted literal. The
// list of running transactions may be empty: "10:10:" and "10:20:12,15" pass, "10:20" does not.
// The length is tested first because regex matching may recurse with the length of its input.
bool snapshotText(const std::string& s) {
  static const std::regex form("[0-9]{1,20}:[0-9]{1,20}:([0-9]{1,20}(,[0-9]{1,20})*)?");
  return s.size() < 100000 && std::regex_match(s, form);
}

std::string currentSnapshot(PgConnection& c) {
  PgResult r = c.exec("SELECT pg_current_snapshot()::text");
  return std::string(r.value(0, 0));
}

// A table without a row in table_versions counts as never emptied.
std::int64_t timesEmptied(PgConnection& c, const ServerTable& t) {
  PgResult r = c.exec("SELECT emptied FROM zatrax.table_versions WHERE name = $1", {t.name});
  return r.rows() == 0 ? 0 : std::stoll(std::string(r.value(0, 0)));
}

// The deleting and the raising of the horizon are one function call, so they take effect together
// or not at all.
void pruneChangeLog(PgConnection& c) { c.exec("SELECT zatrax.prune_gone()"); }

std::optional<TableChanges> changesSince(PgConnection& c, const ServerTable& t, const std::string& since,
                                         std::int64_t emptied) {
  if (!snapshotText(since)) return std::nullopt;
  const std::string s = quoted(since);
  // Every deletion the copy may lack must still be logged: those let go were all of
  // transactions before the horizon, which the copy must then have seen.
  PgResult head = c.exec("SELECT version, emptied, gone_horizon IS NULL OR gone_horizon < pg_snapshot_xmin(" + s +
                             "), pg_current_snapshot()::text FROM zatrax.table_versions WHERE name = $1",
                         {t.name});
  if (head.rows() == 0) return std::nullopt;
  // With a snapshot whose xmin is 60, a horizon of 55 passes, since that transaction had ended
  // before the snapshot. A horizon of 60 does not: that one could still have been running, and its
  // logged deletions are gone.
  if (std::stoll(std::string(head.value(0, 1))) != emptied || head.value(0, 2) != "t") return std::nullopt;
  TableChanges out;
  out.version = std::stoll(std::string(head.value(0, 0)));
  // Three statements supply the version, the rows and the deletions; they belong to this one
  // snapshot only because the caller's transaction is repeatable read.
  out.snapshot = std::string(head.value(0, 3));
  // An open fragment: each query adds its column and the closing parenthesis. For 10:20:12,15 the
  // first test drops 9, the second drops 11 as seen, and 12, 15 and anything from 20 up remain.
  // The first test changes no result but gives the index on the transaction column a range to
  // search.
  const std::string unseen = " >= pg_snapshot_xmin(" + s + ") AND NOT pg_visible_in_snapshot(";
  std::vector<std::string> fields;
  std::vector<bool> nulls;
  c.copyOut("COPY (SELECT row_id, " + columnList(t) + " FROM " + qualifiedName(t) + " WHERE changed_tx" + unseen +
                "changed_tx, " + s + ")) TO STDOUT",
            [&](std::string_view line) {
              splitCopyLine(line, fields, nulls);
              out.rows.push_back({std::stoll(fields[0]), std::vector<std::string>(fields.begin() + 1, fields.end()),
                                  std::vector<bool>(nulls.begin() + 1, nulls.end())});
            });
  PgResult gone = c.exec("SELECT row_id FROM zatrax.gone_rows WHERE tbl = $1 AND tx" + unseen + "tx, " + s + ")",
                         {t.name});
  for (int i = 0; i < gone.rows(); ++i) out.gone.push_back(std::stoll(std::string(gone.value(i, 0))));
  return out;
}

}  // namespace zatrax::server
