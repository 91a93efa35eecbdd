/*
 * Tells the user once about each reported reconnection, and does nothing when the program runs
 * without a server.
 */
#include "ui/server_link.h"

namespace zatrax::ui {

void tellIfReconnected(Context& ctx) {
  // The pointer test comes first, since takeReconnected() needs a server.
  if (!ctx.server || !ctx.server->connection->takeReconnected()) return;
  ctx.ui.MADEINFORM({platform::ru("Связь с сервером ") + ctx.server->connection->name() +
                         platform::ru(" прерывалась и восстановлена."),
                     platform::ru("Что было записано на сервер, сохранено; изменение, не дошедшее до сервера до"),
                     platform::ru("разрыва, не сохранено. Проверьте последние изменения.")});
}

}  // namespace zatrax::ui
