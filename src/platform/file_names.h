#pragma once
// Table and file names are case-insensitive for the program, which spells the same
// file several ways (FACT.DB, Fact.db). On a case-sensitive file system an existing
// file is found whatever its case; a new one is created in upper case.
#include <filesystem>
#include <string>

namespace zatrax::platform {

/// The existing file that `path` names, ignoring the case of its last component;
/// when none exists, the same folder with the name in upper case.
std::filesystem::path resolveFile(const std::filesystem::path& path);

/// True when `path` (case-insensitive in its last component) exists.
bool fileExists(const std::filesystem::path& path);

/// ASCII upper case (file and field names).
std::string upperAscii(std::string s);

}  // namespace zatrax::platform
