/*
 * Turns the SPRINT setting into print options, starting from the defaults and replacing one only
 * when its element has the expected kind.
 */
#include "mossui/viewer/print_settings.h"

#include "platform/cp866.h"

namespace zatrax::mossui {

PrintSettings PrintSettings::from(const ui::Settings* settings) {
  PrintSettings p;
  if (!settings) return p;
  const ui::Value& s = settings->get("SPRINT");
  if (s.kind != ui::Value::Kind::Array) return p;
  if (s.items.size() >= 5 && s.items[4].kind == ui::Value::Kind::Text)
    p.landscape = platform::MUPPER(platform::trim(s.items[4].text)) == "L";
  // A whole size from 4 to 24 is taken; 3 or 25 leaves 8.
  if (s.items.size() >= 6 && s.items[5].kind == ui::Value::Kind::Number) {
    int size = static_cast<int>(s.items[5].number);
    if (size >= 4 && size <= 24) p.fontPoints = size;
  }
  return p;
}

}  // namespace zatrax::mossui
