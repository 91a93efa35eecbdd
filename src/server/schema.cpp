#include "server/schema.h"

#include <string>
#include <vector>

#include "server/change_log.h"
#include "server/office_roles.h"
#include "server/sessions.h"
#include "server/server_tables.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

// The change count runs with its owner's rights, so that the office's roles need no
// right to write it.
const char* kCountChange =
    "CREATE OR REPLACE FUNCTION zatrax.count_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
    "SET search_path = zatrax, pg_temp AS $$ BEGIN "
    "UPDATE zatrax.table_versions SET version = version + 1 WHERE name = TG_TABLE_NAME; RETURN NULL; END $$";

// upgrades[i] takes a database of version i + 1 to version i + 2.
const std::vector<std::string>& upgrades() {
  static const std::vector<std::string> steps = {
      // 2: the office's roles and their rights.
      std::string(kCountChange) + ";\n" + rightsSql() + sessionsSql(),
      // 3: records changed in place, where several accountants enter at once.
      rightsSql(),
      // 4: the rows' writing transactions and the deletions, to bring a copy up to date.
      changeLogSql() + rightsSql(),
  };
  return steps;
}

std::string createTable(const ServerTable& t) {
  std::string sql = "CREATE TABLE " + qualifiedName(t) +
                    " (row_id bigserial PRIMARY KEY, row_version bigint NOT NULL DEFAULT 1";
  for (const auto& f : t.layout) sql += ", " + columnName(f) + " " + columnType(f);
  return sql + ")";
}

int versionIn(PgConnection& c) {
  PgResult r = c.exec("SELECT max(version) FROM zatrax.schema_version");
  return r.rows() == 0 || r.isNull(0, 0) ? 0 : std::stoi(std::string(r.value(0, 0)));
}

}  // namespace

int schemaVersion(PgConnection& c) {
  PgResult r = c.exec("SELECT to_regclass('zatrax.schema_version') IS NOT NULL");
  if (r.value(0, 0) != "t") return 0;
  return versionIn(c);
}

void createTables(PgConnection& c) {
  c.exec("CREATE SCHEMA IF NOT EXISTS zatrax");
  c.exec("CREATE TABLE zatrax.schema_version (version integer NOT NULL)");
  c.exec("INSERT INTO zatrax.schema_version VALUES (" + std::to_string(kSchemaVersion) + ")");
  // Every statement that changes a table counts in table_versions, whoever runs it, so a
  // working copy knows when it is out of date.
  c.exec("CREATE TABLE zatrax.table_versions (name text PRIMARY KEY, version bigint NOT NULL DEFAULT 0)");
  c.exec(kCountChange);
  for (const auto& t : serverTables()) {
    c.exec(createTable(t));
    c.exec("INSERT INTO zatrax.table_versions (name) VALUES ($1)", {t.name});
    c.exec("CREATE TRIGGER counted AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + qualifiedName(t) +
           " FOR EACH STATEMENT EXECUTE FUNCTION zatrax.count_change()");
    // Every selection of the expense tables is by period.
    if (!t.key.empty() && t.key.front() == "YEAR")
      c.exec("CREATE INDEX ON " + qualifiedName(t) + " (\"year\", \"month\")");
  }
  // The "does not exist, skipping" of the idempotent steps is no news to the administrator.
  c.execScript("SET LOCAL client_min_messages = warning;\n" + changeLogSql() + rightsSql() + sessionsSql());
}

void initDatabase(PgConnection& c) {
  PgTransaction tx(c);
  // One administrator at a time: a second init waits here, then finds the tables.
  c.exec("SELECT pg_advisory_xact_lock(hashtext('zatrax schema'))");
  if (const int v = schemaVersion(c); v != 0)
    throw ServerError(ServerError::Kind::Refused,
                      {ru("На сервере ") + c.name() + ru(" уже есть таблицы программы (версия ") + std::to_string(v) +
                           ru(")."),
                       ru("Ничего не изменено.")});
  createTables(c);
  tx.commit();
}

int requireCurrentSchema(PgConnection& c) {
  int v = schemaVersion(c);
  if (v == kSchemaVersion) return v;
  if (v == 0)
    throw ServerError(ServerError::Kind::Schema,
                      {ru("На сервере ") + c.name() + ru(" нет таблиц программы."),
                       ru("Администратор создает их командой zatrax-server init или move-in.")});
  if (v > kSchemaVersion)
    throw ServerError(ServerError::Kind::Schema,
                      {ru("Таблицы на сервере ") + c.name() + ru(" сделаны более новой версией программы"),
                       ru("(версия таблиц ") + std::to_string(v) + ru(", эта программа знает версию ") +
                           std::to_string(kSchemaVersion) + ru(")."),
                       ru("Установите новую версию программы.")});
  PgTransaction tx(c);
  c.exec("LOCK TABLE zatrax.schema_version IN EXCLUSIVE MODE");
  v = versionIn(c);  // another copy may have upgraded it meanwhile
  c.exec("SET LOCAL client_min_messages = warning");
  for (; v < kSchemaVersion; ++v) c.execScript(upgrades().at(static_cast<std::size_t>(v - 1)));
  c.exec("UPDATE zatrax.schema_version SET version = " + std::to_string(kSchemaVersion));
  tx.commit();
  return kSchemaVersion;
}

}  // namespace zatrax::server
