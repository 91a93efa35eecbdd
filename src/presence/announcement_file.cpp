/*
 * Builds and recognises the two kinds of file name, which share one pattern and differ only in
 * their head.
 */
#include "presence/announcement_file.h"

#include <string>

namespace zatrax::presence {
namespace {

constexpr std::string_view kWho = ".zatrax-who-";
constexpr std::string_view kNew = ".zatrax-new-";
constexpr std::string_view kEnd = ".json";
constexpr std::size_t kRandom = 8;

bool named(std::string_view name, std::string_view head) {
  // The exact length, 12 + 8 + 5 = 25 characters, keeps the substr calls below in range and rules
  // out anything extra at either end.
  if (name.size() != head.size() + kRandom + kEnd.size()) return false;
  if (name.substr(0, head.size()) != head || name.substr(name.size() - kEnd.size()) != kEnd) return false;
  for (char c : name.substr(head.size(), kRandom))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

bool isAnnouncementName(std::string_view name) { return named(name, kWho); }
bool isStagingName(std::string_view name) { return named(name, kNew); }
// The builders do not check `random`: anything but eight characters of 0-9 and a-f gives a name
// that the tests above reject.
std::string announcementName(std::string_view random) { return std::string(kWho) + std::string(random) + std::string(kEnd); }
std::string stagingName(std::string_view random) { return std::string(kNew) + std::string(random) + std::string(kEnd); }

}  // namespace zatrax::presence
