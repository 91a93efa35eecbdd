/*
 * Finds who runs the program in the password database and settles the user's folders, the
 * environment going before the account: settingsFolder falls back on homeFolder, and that on
 * currentAccount.
 */
#include "platform/user_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace zatrax::platform {

std::string trimmedName(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // A character that is no blank exists by now, so the search from the end finds one too.
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

UserAccount currentAccount() {
  UserAccount account;
  // The entry lies in storage a later call may overwrite, so its strings are copied out.
  if (const passwd* pw = ::getpwuid(::getuid())) {
    if (pw->pw_name) account.login = pw->pw_name;
    // The comment field: the full name, then office and telephones after commas.
    const std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
    // Without a comma find gives npos, and substr then takes the whole field.
    account.fullName = trimmedName(gecos.substr(0, gecos.find(',')));
    if (pw->pw_dir) account.home = pw->pw_dir;
  }
  return account;
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return currentAccount().home;
}

fs::path settingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return xdg && *xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) : homeFolder() / ".config";
}

}  // namespace zatrax::platform
