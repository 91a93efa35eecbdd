#pragma once
// Fitting a browse's columns into the width of the screen: columns wider than their
// content give up the difference, in proportion to what each can give, and a heading
// that no longer fits is broken into more lines.
#include <QFontMetrics>
#include <QString>
#include <vector>

namespace zatrax::mossui {

/// The widths after fitting `natural` into `available`: unchanged when they fit, never
/// below `floor` (so the sum may stay over `available` when the floors do not fit).
std::vector<int> fitWidths(const std::vector<int>& natural, const std::vector<int>& floor, int available);

/// `heading` broken at blanks into lines no wider than `width` in `fm`; a word wider than
/// that stays whole on a line of its own.
QString wrapHeading(const QString& heading, const QFontMetrics& fm, int width);

/// The width of the widest word of `heading` in `fm`.
int widestWord(const QString& heading, const QFontMetrics& fm);

}  // namespace zatrax::mossui
