#pragma once
// Change news (WILLDELT.DB with its read marker). Help is app/help.h.
#include <filesystem>

#include "ui/context.h"

namespace zatrax::app {

/// A newer program installed over an older one: when the installed change news
/// (`installedDb`/WILLDELT.DB) are of a newer version than any of the folder's (or the
/// folder has none), they replace the folder's table, and the new version's news come
/// unread. A folder with news of the same or a newer version (a newer program working in
/// a shared folder) is left alone, never taken back. True when the news were brought in.
bool takeInstalledNews(const std::filesystem::path& installedDb, const std::filesystem::path& pathDb);
/// Library start-up: SVEDREAD becomes false when the last record's READDELT is not "+".
void PBEGIN(ui::Context& ctx);
/// Shows the change news and sets SVEDREAD true.
void NEWSPROGRAMM(ui::Context& ctx);
/// Records the news of the installed version as read (at quit).
void WRITESVEDREAD(ui::Context& ctx);

}  // namespace zatrax::app
