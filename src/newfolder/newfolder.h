#pragma once
// Setting up a new program folder for a new working year.
#include "ui/context.h"

namespace zatrax::newfolder {

void NEW_DIR(ui::Context& ctx);

}  // namespace zatrax::newfolder
