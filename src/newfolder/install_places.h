#pragma once
// The base folders a new program folder may be made in (the "drives" of the dialog).
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/context.h"

namespace zatrax::newfolder {

/// The usual base folders: the parent of the program folder, the user's home folder and
/// the folders directly under /media/<user>, /run/media/<user>, /media and /mnt that
/// are not the system's own mounts (systemMountPoints); each once, in that order. The mounted ones are listed as their parents name them,
/// without asking their file systems anything (a dead network mount would hang).
std::vector<std::filesystem::path> usualPlaces(const std::filesystem::path& programDir);

/// How a place is asked whether a new program folder can go there. Nothing is created:
/// the folders under /media and /mnt belong to other disks and other people.
struct PlaceProbe {
  /// True for an existing folder the user may create files in (platform::userMay).
  std::function<bool(const std::filesystem::path&)> writable;
  /// True when the folder's file system is mounted read-only
  /// (platform::onReadOnlyFileSystem).
  std::function<bool(const std::filesystem::path&)> readOnly;
  /// The longest wait for the answers of all places; a slow or dead network mount that
  /// has not answered by then is left out.
  std::chrono::milliseconds limit{3000};
};

/// The system's answers.
PlaceProbe systemProbe();

/// The candidates that are writable folders on file systems not mounted read-only, in
/// their order. The places are asked side by side, each in a thread of its own, and
/// the whole wait is bounded by the probe's limit.
std::vector<std::filesystem::path> usablePlaces(const std::vector<std::filesystem::path>& candidates,
                                                const PlaceProbe& probe = systemProbe());

/// "ВОЗМОЖНЫЕ МЕСТА: " and the places separated by ", ".
ui::Text placesSubtitle(const std::vector<std::filesystem::path>& places);

}  // namespace zatrax::newfolder
