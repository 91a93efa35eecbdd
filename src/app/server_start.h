#pragma once
// The start of a copy in a program folder that works on a database server.
#include <string>

#include "ui/context.h"

namespace zatrax::app {

/// In a folder whose DB holds SERVER.CFG: logs in (asking "Вход на сервер" when the
/// server wants a password none of PostgreSQL's own ways gave), checks the tables'
/// version and lays the server's tables into this copy's working folder, which PATHDB
/// then names. Any failure is told in a box and ends the start (StartStopped). Does
/// nothing in a folder that keeps its own tables.
void openServerStore(ui::Context& ctx);

/// "Утилиты" -> "Перенести данные на сервер": asks for the server, copies every table of
/// the folder onto it (zatrax-server move-in) and goes on working there. On a folder that
/// works on a server already, says so and who can bring the data back.
void D_NA_SERVER(ui::Context& ctx);

/// On a server: what this copy does now, for the server's list of who is working
/// (`routine`: its menu text, UTF-8; empty on the main menu).
void sayRoutine(ui::Context& ctx, const std::string& routine);

/// After a routine: what it changed and has not passed on yet goes to the server in one
/// transaction; a failure then, or when a table was closed, is told in a box.
/// After the server connection broke: connects again (for some seconds), telling the
/// user after a routine (`afterRoutine`) that it broke and what was kept. False when the
/// server cannot be reached: the user was told, the routine is not to run.
bool keepServerConnection(ui::Context& ctx, bool afterRoutine);

void passChangesOn(ui::Context& ctx);

}  // namespace zatrax::app
