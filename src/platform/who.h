#pragma once
// Who works at this copy of the program: the user's name and the workstation's, worked
// out in one place for every record of who did what (the list of running copies, the
// names in a refusal).
#include <string>

namespace zatrax::platform {

struct Who {
  std::string user;  ///< UTF-8
  std::string host;  ///< UTF-8
};

/// `configured` (the USERNAME setting) when not blank; else the full name of the
/// system's account (its comment field, up to the first comma); else the login. The
/// host is the machine's name.
Who whoWorksHere(const std::string& configured);

}  // namespace zatrax::platform
