#pragma once
// The library's fonts: a monospace face for lists, forms, the browse and reports (their
// texts are laid out in columns), and the font descriptions of the program ("12.Courier").
#include <QFont>
#include <string>

namespace zatrax::mossui {

/// A monospace font with Cyrillic letters, at `pointSize` (0: the application's size).
QFont monoFont(int pointSize = 0);
/// A font from the program's description "SIZE.Face"; the face is only a hint, the
/// result is always monospace so that columns line up.
QFont fontFromDescription(const std::string& description, int fallbackSize);

}  // namespace zatrax::mossui
