#pragma once
// The input pictures of the program's forms: "9999", "99", "999999" take digits only, as
// many as the picture has; "X..." takes that many characters of any kind; an empty
// picture takes free text as long as the value shown (at least 60 characters); "*..."
// takes that many characters of any kind without showing them (a password).
#include <string>

namespace zatrax::mossui {

struct Picture {
  bool digitsOnly = false;
  bool hidden = false;
  int maxLength = 0;
};

/// The rules of `picture` for a field showing `value` (both CP866).
Picture parsePicture(const std::string& picture, const std::string& value);
/// True when `typed` (UTF-8) may stand in a field of this picture.
bool fitsPicture(const Picture& p, const std::string& typed);

}  // namespace zatrax::mossui
