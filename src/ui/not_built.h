#pragma once
#include <string>

#include "ui/context.h"

namespace zatrax::ui {

/// Tells the user that a routine is not available in this build yet.
void notBuilt(Context& ctx, const std::string& routine);

}  // namespace zatrax::ui
