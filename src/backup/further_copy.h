#pragma once
// The copy of an archive away from ZIP, on another disk (a flash drive): its name, which
// carries the copy's date so that copies on one drive do not replace each other, and the
// folder it was last saved in, remembered per user, where the next copy is offered and
// "Другая копия..." starts.
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/remembered_folder.h"

namespace zatrax::backup {

/// "ZATRAX_01-02-2010.ZIP" for a copy of 1 February 2010.
std::string furtherCopyName(std::chrono::year_month_day day);

/// The user's memory of the last folder: $XDG_CONFIG_HOME/zatrax/copies.conf (or
/// ~/.config/zatrax/copies.conf).
platform::RememberedFolder copyFolderMemory();

/// Whether `folder` is `root` or lies under it.
bool insideFolder(const std::filesystem::path& folder, const std::filesystem::path& root);

/// The folder a further copy is offered in and a copy elsewhere is looked for: the one
/// remembered while it is still there and writable, else removableOrHome(fallback).
std::filesystem::path furtherCopyFolder(const std::filesystem::path& fallback);

}  // namespace zatrax::backup
