#pragma once
// Where a path becomes text and text a path (messages, settings, scripts, the
// remembered folder), it goes through UTF-8, whatever the characters of the system's
// own paths are: bytes on Linux, UTF-16 on Windows.
#include <filesystem>
#include <string>
#include <string_view>

namespace zatrax::platform {

/// The path as UTF-8 text (on Linux its bytes as they are).
std::string pathAsUtf8(const std::filesystem::path& path);

/// The path that UTF-8 text names (on Linux the same bytes).
std::filesystem::path pathFromUtf8(std::string_view text);

}  // namespace zatrax::platform
