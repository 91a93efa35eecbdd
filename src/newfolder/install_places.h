#pragma once
// The base folders a new program folder may be made in (the "drives" of the dialog).
#include <filesystem>
#include <vector>

#include "ui/context.h"

namespace zatrax::newfolder {

/// The usual base folders: the parent of the program folder, the user's home folder and
/// the folders directly under /media/<user>, /run/media/<user>, /media and /mnt;
/// existing ones only, each once, in that order.
std::vector<std::filesystem::path> usualPlaces(const std::filesystem::path& programDir);

/// The candidates in which the test table "proba.db" can be created and removed again.
/// A "proba.db" already there is left alone; its folder counts when it is writable.
std::vector<std::filesystem::path> usablePlaces(const std::vector<std::filesystem::path>& candidates);

/// "ВОЗМОЖНЫЕ МЕСТА: " and each place followed by a comma, the last one included.
ui::Text placesSubtitle(const std::vector<std::filesystem::path>& places);

}  // namespace zatrax::newfolder
