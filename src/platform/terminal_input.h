#pragma once
// A line typed at the terminal without showing it (a password).
#include <optional>
#include <string>

namespace zatrax::platform {

/// Shows `prompt` on the terminal and reads one line with echo off. Nothing when there is
/// no terminal to ask at (the command runs from a script).
std::optional<std::string> readHiddenLine(const std::string& prompt);

}  // namespace zatrax::platform
