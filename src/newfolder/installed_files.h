#pragma once
// A new program folder made from the files the package installed (the program started
// outside any program folder), as opposed to NEW_DIR's copy of a running folder.
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/cp866.h"
#include "platform/running_program.h"

namespace zatrax::newfolder {

/// The folder of installed files for `executable`: <its folder>/../share/zatrax (an
/// installed tree wherever it was unpacked, or a build folder), else /usr/share/zatrax;
/// the first that holds DB. nullopt when neither does.
std::optional<std::filesystem::path> installedFiles(const std::filesystem::path& executable = platform::runningProgram());

/// The program's own installed files only: <its folder>/../share/zatrax when it holds
/// DB. A program not installed never takes another installation's change news.
std::optional<std::filesystem::path> ownInstalledFiles(const std::filesystem::path& executable = platform::runningProgram());

/// True when `executable` runs installed: it lies in PREFIX/bin and PREFIX/share/zatrax
/// holds the installed files (/usr/bin and /usr/share/zatrax, or an unpacked package).
/// Such a program serves every program folder from there; a build's program does not.
bool runsInstalled(const std::filesystem::path& executable = platform::runningProgram());

/// Lays out `target` as a new program folder from `source` (installed files): the
/// folder itself (its parent must exist; an existing empty folder is taken), then TEMP,
/// RESOURCE, DB and ZIP; the data files of source/DB and every file of source/RESOURCE
/// under their upper-cased names; the tables missing there created empty, the four
/// expense and plan tables emptied; the program's own help file. Returns no lines
/// on success, else the Russian (CP866) lines of what failed. What was made stays.
std::vector<platform::Text> layOutProgramFolder(const std::filesystem::path& source,
                                                const std::filesystem::path& target);

}  // namespace zatrax::newfolder
