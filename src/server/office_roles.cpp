#include "server/office_roles.h"

#include "server/server_tables.h"

using namespace zatrax::platform;

namespace zatrax::server {
namespace {

struct RoleDef {
  OfficeRole role;
  const char* sql;
  const char* word;
  const char* shown;
};

const RoleDef kRoles[] = {
    {OfficeRole::Viewer, "zatrax_prosmotr", "просмотр", "Просмотр"},
    {OfficeRole::Accountant, "zatrax_buhgalter", "бухгалтер", "Бухгалтер"},
    {OfficeRole::Chief, "zatrax_glavbuh", "главбух", "Главный бухгалтер"},
};

const RoleDef* defOf(OfficeRole r) {
  for (const auto& d : kRoles)
    if (d.role == r) return &d;
  return nullptr;
}

bool isExpenseTable(const ServerTable& t) { return t.file == "FACT.DB" || t.file == "LIMIT.DB"; }

}  // namespace

Text roleWords(OfficeRole role) {
  const RoleDef* d = defOf(role);
  return d ? ru(d->shown) : Text();
}

std::optional<OfficeRole> roleNamed(const std::string& word) {
  for (const auto& d : kRoles)
    if (word == d.word) return d.role;
  return std::nullopt;
}

std::string rightsSql() {
  // Roles are the whole server's: another database's init may make them at the same
  // moment, so each step is taken only where it is not done, and a race lost is no error.
  auto once = [](const std::string& test, const std::string& step) {
    return "DO $$ BEGIN IF NOT (" + test + ") THEN " + step +
           "; END IF; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;\n";
  };
  std::string sql;
  for (const auto& d : kRoles)
    sql += once(std::string("EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '") + d.sql + "')",
                std::string("CREATE ROLE ") + d.sql + " NOLOGIN");
  // Each role may do what the one before it may.
  sql += once("pg_has_role('zatrax_buhgalter', 'zatrax_prosmotr', 'MEMBER')", "GRANT zatrax_prosmotr TO zatrax_buhgalter");
  sql += once("pg_has_role('zatrax_glavbuh', 'zatrax_buhgalter', 'MEMBER')", "GRANT zatrax_buhgalter TO zatrax_glavbuh");
  sql += "GRANT USAGE ON SCHEMA zatrax TO zatrax_prosmotr;\n";
  sql += "GRANT SELECT ON ALL TABLES IN SCHEMA zatrax TO zatrax_prosmotr;\n";
  sql += "GRANT USAGE ON ALL SEQUENCES IN SCHEMA zatrax TO zatrax_buhgalter;\n";
  for (const auto& t : serverTables()) {
    // The journal only grows: no role of the office changes or deletes an entry.
    if (t.file == "IZMEN.DB") sql += "GRANT INSERT ON " + qualifiedName(t) + " TO zatrax_buhgalter;\n";
    else if (isExpenseTable(t)) sql += "GRANT INSERT, UPDATE, DELETE ON " + qualifiedName(t) + " TO zatrax_buhgalter;\n";
    else sql += "GRANT INSERT, UPDATE, DELETE ON " + qualifiedName(t) + " TO zatrax_glavbuh;\n";
  }
  return sql;
}

OfficeRole roleOfSession(PgConnection& c) {
  // Asked of the catalogue only, which every login may read; a role not made yet (a
  // database of an older program) is one nobody has.
  auto member = [](const char* role) {
    return std::string("CASE WHEN EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '") + role +
           "') THEN pg_has_role('" + role + "', 'MEMBER') ELSE false END";
  };
  PgResult r = c.exec(
      "SELECT rolsuper OR coalesce(pg_has_role((SELECT nspowner FROM pg_namespace WHERE nspname = 'zatrax'), "
      "'USAGE'), false), " +
      member("zatrax_glavbuh") + ", " + member("zatrax_buhgalter") + ", " + member("zatrax_prosmotr") +
      " FROM pg_roles WHERE rolname = current_user");
  if (r.rows() == 0) return OfficeRole::None;
  if (r.value(0, 0) == "t" || r.value(0, 1) == "t") return OfficeRole::Chief;
  if (r.value(0, 2) == "t") return OfficeRole::Accountant;
  if (r.value(0, 3) == "t") return OfficeRole::Viewer;
  return OfficeRole::None;
}

void addUser(PgConnection& c, const std::string& login, OfficeRole role, const std::optional<std::string>& password) {
  const RoleDef* d = defOf(role);
  if (!d) throw ServerError(ServerError::Kind::Refused, {ru("Неизвестная роль.")});
  PgTransaction tx(c);
  const bool exists = c.exec("SELECT 1 FROM pg_roles WHERE rolname = $1", {login}).rows() > 0;
  if (!exists) c.exec("CREATE ROLE " + quotedName(login) + " LOGIN");
  if (password) {
    // Hashed here, so that the password itself never travels or lands in a log.
    const std::string hashed = c.encryptedPassword(*password, login);
    c.exec("ALTER ROLE " + quotedName(login) + " PASSWORD " + c.literal(hashed));
  }
  for (const auto& other : kRoles) c.exec(std::string("REVOKE ") + other.sql + " FROM " + quotedName(login));
  c.exec(std::string("GRANT ") + d->sql + " TO " + quotedName(login));
  tx.commit();
}

std::vector<std::pair<std::string, OfficeRole>> listUsers(PgConnection& c) {
  PgResult r = c.exec(
      "SELECT m.rolname, CASE WHEN pg_has_role(m.oid, 'zatrax_glavbuh', 'MEMBER') THEN 3 "
      "WHEN pg_has_role(m.oid, 'zatrax_buhgalter', 'MEMBER') THEN 2 ELSE 1 END FROM pg_roles m "
      "WHERE m.rolcanlogin AND pg_has_role(m.oid, 'zatrax_prosmotr', 'MEMBER') AND NOT m.rolsuper ORDER BY 1");
  std::vector<std::pair<std::string, OfficeRole>> users;
  for (int i = 0; i < r.rows(); ++i)
    users.emplace_back(std::string(r.value(i, 0)), static_cast<OfficeRole>(std::stoi(std::string(r.value(i, 1)))));
  return users;
}

void removeUser(PgConnection& c, const std::string& login) {
  PgTransaction tx(c);
  if (c.exec("SELECT 1 FROM pg_roles WHERE rolname = $1", {login}).rows() == 0)
    throw ServerError(ServerError::Kind::Refused, {ru("На сервере нет пользователя ") + toCp866(login) + "."});
  for (const auto& d : kRoles) c.exec(std::string("REVOKE ") + d.sql + " FROM " + quotedName(login));
  tx.commit();
}

}  // namespace zatrax::server
