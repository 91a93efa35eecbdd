#pragma once
// Start-up and quit: APPSYS, DBESYS, MAIN and the quit action.
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/context.h"

namespace zatrax::app {

/// The start ended after the user was told why in a box: nothing more is to be shown.
struct StartStopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The version record: four texts; also fills the four version settings.
ui::Lines VERSIA(ui::Context& ctx);

/// Creates every setting of APPSYS with its initial value (no windows).
void createSettings(ui::Context& ctx);
/// MAIN step 1: the paths and SVEDREAD (no windows).
void setPaths(ui::Context& ctx);
/// Creates TEMP and ZIP under the program folder; existing folders are kept.
bool STRUCT(ui::Context& ctx);
/// The database engine set-up: keeps its steps, sets IndexExt to "CDX".
void DBESYS(ui::Context& ctx);

/// APPSYS without its windows: the settings, TEMP, the version record, SPRINT.
void environment(ui::Context& ctx);
/// MAIN up to the notice: paths, missing tables, the installed news when newer, PBEGIN, contact data, IDZIP/IDHELP,
/// STRUCT, the quit action in BLOCKQUIT, TEMP emptied.
/// In a folder that works on a database server (DB holds SERVER.CFG) the tables come
/// from the server first (openServerStore).
void startRoutine(ui::Context& ctx);

/// Everything before the first window: settings, paths, folders, missing tables,
/// quit action, TEMP emptied, change-news marker read. The scripted runner and tests
/// start here.
void prepare(ui::Context& ctx);

/// The screen check of APPSYS (the four-line box below 1024 pixels wide).
void screenCheck(ui::Context& ctx);
/// The new-version notice of MAIN (tones, warning, question, news on answer 1).
void newVersionNotice(ui::Context& ctx);
/// The visible start-up sequence up to the main menu: screen check, then the notice.
void START(ui::Context& ctx);

/// The whole program: APPSYS, DBESYS, MAIN; returns when the user has quit.
void run(ui::Context& ctx);

/// The quit action stored in BLOCKQUIT: mark news read when SVEDREAD, empty TEMP,
/// the backup reminder.
void quitAction(ui::Context& ctx);

/// Deletes every file in `folder` (not sub-folders); files that cannot go, and files
/// another process holds in use (an open table, a report being shown), are left.
void emptyFolder(const std::filesystem::path& folder);

/// Makes the data folder ready: creates it when missing, removes what interrupted
/// rewrites left, creates the missing tables. The names of the data tables created when
/// the folder already held data tables (nothing for a fresh folder, and never the tables
/// a folder may lack without loss: the change news, the backup date).
std::vector<std::string> prepareDataFolder(const std::filesystem::path& pathDb);
/// Tells the user, in one box, which tables were missing and made anew.
void tellMissingTables(ui::Context& ctx, const std::vector<std::string>& created);

}  // namespace zatrax::app
