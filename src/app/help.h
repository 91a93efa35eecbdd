#pragma once
// Help: the guide (DB/ZATRAX.mht) shown in the library's help window, opened at the
// guide's section for what the user is doing.
#include <optional>

#include "ui/context.h"

namespace zatrax::app {

/// Shows the help file at the section of the running routine (Context::helpSection).
/// No file: "Нет файла справки ..\DB\ZATRAX.MHT!".
void SALHLP(ui::Context& ctx);

/// The help file in the data folder: ZATRAX.mht, or else an HTML page ZATRAX.htm or
/// ZATRAX.html (any letter case); nullopt when there is none.
std::optional<std::filesystem::path> helpFile(const std::filesystem::path& pathDb);

}  // namespace zatrax::app
