/*
 * Turns a form's picture string into a Picture and tests typed text against it; fitsPicture looks
 * at the characters only, so maxLength has to be enforced elsewhere.
 */
#include "mossui/dialogs/picture.h"

#include <algorithm>

namespace zatrax::mossui {

Picture parsePicture(const std::string& picture, const std::string& value) {
  Picture p;
  if (picture.empty()) {
    p.maxLength = std::max<int>(60, static_cast<int>(value.size()));
    return p;
  }
  p.hidden = picture.front() == '*';
  p.digitsOnly = std::all_of(picture.begin(), picture.end(), [](char c) { return c == '9'; });
  p.maxLength = static_cast<int>(picture.size());
  return p;
}

bool fitsPicture(const Picture& p, const std::string& typed) {
  if (!p.digitsOnly) return true;
  // Empty text passes too.
  return std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace zatrax::mossui
