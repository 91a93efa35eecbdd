#pragma once
// The server connection as the user hears of it: that it broke and was made again.
#include "ui/context.h"

namespace zatrax::ui {

/// When the connection to the server was made again since last asked: says so, and
/// that what reached the server is kept and the change under way may not be.
void tellIfReconnected(Context& ctx);

}  // namespace zatrax::ui
