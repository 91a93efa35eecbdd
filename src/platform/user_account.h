#pragma once
// The system's account the program runs under, and the user's own folders: the names
// that say who works (platform/who.h), where the user's files and settings live, where
// a backup copy goes.
#include <filesystem>
#include <string>

namespace zatrax::platform {

struct UserAccount {
  std::string login;             ///< the account's name; empty when the system does not say
  std::string fullName;          ///< the person's name the account gives, trimmed; may be empty
  std::filesystem::path home;    ///< the account's home folder; may be empty
};

/// A name as given (an account's comment, a setting): blanks and tabs off both ends.
std::string trimmedName(const std::string& s);

/// The account of the user running the program (the password database's entry).
UserAccount currentAccount();

/// The user's home folder: $HOME when set, else the account's.
std::filesystem::path homeFolder();

/// The folder the user's programs keep their settings in: $XDG_CONFIG_HOME when it is
/// absolute (a relative one is invalid and ignored, as the XDG rules say), else
/// ~/.config.
std::filesystem::path settingsFolder();

}  // namespace zatrax::platform
