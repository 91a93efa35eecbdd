#pragma once
// Who may do what on the server: three roles of the office, kept by the server itself
// (roles and grants), so that another program connecting with an accountant's login can
// do no more than the program lets them.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#include "server/pg_connection.h"

namespace zatrax::server {

/// In the order of what each may do: every role may do what the one before it may.
enum class OfficeRole { None, Viewer, Accountant, Chief };

/// "Просмотр", "Бухгалтер", "Главный бухгалтер" (CP866); empty for None.
platform::Text roleWords(OfficeRole role);
/// The role a command names: "просмотр", "бухгалтер" or "главбух" (UTF-8).
std::optional<OfficeRole> roleNamed(const std::string& word);

/// The SQL that makes the roles (where the server has none yet) and gives each its
/// rights on the tables of schema zatrax; run again, it changes nothing.
std::string rightsSql();

/// The role of this session's login: the database's owner and a superuser are chief
/// accountants; None when the login has no role of the program.
OfficeRole roleOfSession(PgConnection& c);

/// Gives `login` the role (made, as a login, where it does not exist; `password`, when
/// given, set as its password, sent hashed). Throws ServerError.
void addUser(PgConnection& c, const std::string& login, OfficeRole role, const std::optional<std::string>& password);
/// The logins with a role of the program, by name.
std::vector<std::pair<std::string, OfficeRole>> listUsers(PgConnection& c);
/// Takes the program's roles from `login` (the login itself stays). Throws ServerError.
void removeUser(PgConnection& c, const std::string& login);

}  // namespace zatrax::server
