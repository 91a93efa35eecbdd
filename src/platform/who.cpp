/*
 * Fills in a Who by falling back step by step: a source that gives nothing hands over to the next,
 * down to "?", so neither field is left empty.
 */
#include "platform/who.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/user_account.h"

namespace zatrax::platform {
namespace {

std::string accountName() {
  const UserAccount account = currentAccount();
  if (!account.fullName.empty()) return account.fullName;
  if (!account.login.empty()) return account.login;
  if (const char* u = std::getenv("USER"); u && *u) return u;
  return "?";
}

}  // namespace

Who whoWorksHere(const std::string& configured) {
  Who who;
  who.user = trimmedName(configured);
  if (who.user.empty()) who.user = accountName();
  // Zero-filled and one byte longer than gethostname is told, so a name cut to fit still ends in a
  // null.
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0]) who.host = host.data();
  else who.host = "?";
  return who;
}

}  // namespace zatrax::platform
