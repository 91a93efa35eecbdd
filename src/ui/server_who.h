#pragma once
// "Кто работает" and a refusal's holders on a database server: from the server's own
// list of sessions, not from files of the program folder.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::ui {

/// Every live session of the program, in the list's columns; nothing when the server
/// cannot be asked.
Lines serverWhoRows(Context& ctx, std::size_t user, std::size_t host, std::size_t started, std::size_t routine);

/// "Таблицу FACT.DB держит: ..." for each other session that holds `table`.
Lines serverHolderLines(Context& ctx, const std::filesystem::path& table);

}  // namespace zatrax::ui
