#pragma once
// What the report printing takes from the print settings SPRINT: element 5 the page
// orientation ("P" portrait, "L" landscape), element 6 the font size in points.
#include "ui/settings.h"

namespace zatrax::mossui {

struct PrintSettings {
  bool landscape = false;
  int fontPoints = 8;

  /// Read from SPRINT; missing or odd elements keep the defaults (portrait, 8 points).
  static PrintSettings from(const ui::Settings* settings);
};

}  // namespace zatrax::mossui
