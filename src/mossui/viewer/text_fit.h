#pragma once
// The size a report's monospace text is shown at so that its widest line fits the window.
#include <QFont>

namespace zatrax::mossui {

struct TextFit {
  double points = 0;
  int stretch = 100;  ///< the characters' width, percent of their usual width
  bool readable = false;
};

/// The smallest size a report opens fitted at.
inline constexpr double kReadablePoints = 7.5;
/// How far the characters may be narrowed, percent of their width, while they still read
/// well: narrowed letters keep their height, which reads better than a smaller size.
inline constexpr int kNarrowestStretch = 80;

/// The largest size from 24 pt down to kReadablePoints (half points) at which `chars`
/// characters of `font` fit `room` pixels; failing that, kReadablePoints with the
/// characters narrowed as far as needed, down to kNarrowestStretch; both readable.
/// Failing both, the largest size down to 4 pt that fits, not readable.
TextFit fitText(const QFont& font, int chars, qreal room);

}  // namespace zatrax::mossui
