/*
 * Copies the text unit by unit between char8_t and char strings, which C++20 does not convert into
 * each other.
 */
#include "platform/path_text.h"

namespace zatrax::platform {

std::string pathAsUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace zatrax::platform
