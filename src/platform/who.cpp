#include "platform/who.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/user_account.h"

namespace zatrax::platform {
namespace {

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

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
  who.user = trimmed(configured);
  if (who.user.empty()) who.user = accountName();
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0]) who.host = host.data();
  else who.host = "?";
  return who;
}

}  // namespace zatrax::platform
