#pragma once
// The announcement files of the data folder. Hidden names, which no backup copy, restore
// or new folder takes and which never pass for data. A copy writes its file under a
// staging name, takes the lock that says it is alive, and only then gives it the name
// readers look for, so that no reader ever sees a live file without its lock.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/open_file.h"

namespace zatrax::presence {

/// ".zatrax-who-XXXXXXXX.json": an announcement readers list.
bool isAnnouncementName(std::string_view name);
/// ".zatrax-new-XXXXXXXX.json": one being set up (or left by a copy killed right then).
bool isStagingName(std::string_view name);
std::string announcementName(std::string_view random);
std::string stagingName(std::string_view random);

/// The byte whose exclusive lock its owner holds while it runs; the rest of the file is
/// locked for the moment an update is written, so that readers never see half of one.
constexpr std::uint64_t kAliveByte = 0;
constexpr platform::ByteRange kContentBytes{1, 0};

}  // namespace zatrax::presence
