/*
 * Shows an error box naming the unavailable routine, then returns normally.
 */
#include "ui/not_built.h"

namespace zatrax::ui {

void notBuilt(Context& ctx, const std::string& routine) {
  ctx.ui.ERRORBOX({platform::ru("Функция ") + routine + platform::ru(" в этой версии еще недоступна!")});
}

}  // namespace zatrax::ui
