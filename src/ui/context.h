#pragma once
// The program context: what every routine receives. Settings, the clock, the
// library, the open work areas, and the list positions remembered for the whole run.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "journal/recorder.h"
#include "platform/path_text.h"
#include "platform/work_areas.h"
#include "presence/announcer.h"
#include "server/server_session.h"
#include "ui/clock.h"
#include "ui/library.h"
#include "ui/settings.h"

namespace zatrax::ui {

/// Remembered positions of the entry form's selection lists (0: none yet, or cancelled).
struct ListPositions {
  int bill = 0;
  int org = 0;
  int mo = 0;
  int razdel = 0;
  int kod = 0;
  int podkod = 0;
  int statn = 0;
};

class Context {
 public:
  Context(Library& library, const Clock& clock, std::filesystem::path programDir)
      : ui(library), clock(clock), programDir(std::move(programDir)) {}
  // The library may outlive this context: it must not keep telling refusals through it.
  ~Context() { ui.setRefusalTeller({}); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Library& ui;
  const Clock& clock;
  Settings settings;
  /// On a folder that works on a database server: the session and its working copies
  /// (PATHDB then names their folder). Declared first, so it outlives every table.
  std::unique_ptr<server::ServerSession> server;
  /// The program folder's own data folder when PATHDB names the server's working copies.
  std::filesystem::path sharedDb;
  /// This copy's announcement in the data folder (none until the start sets it up).
  /// Declared before the work areas, so it outlives every table they hold.
  std::unique_ptr<presence::Announcer> presence;
  /// Why who is working cannot be shown was said once already.
  bool presenceFailureTold = false;
  /// The change journal's writer (none until the start sets it up); before the work
  /// areas, so that it outlives every table it watches.
  std::unique_ptr<journal::Recorder> journal;
  platform::WorkAreas db;
  ListPositions positions;
  /// The guide's section for what the user is doing now (the running menu routine's),
  /// where help opens; empty on the main menu.
  std::string helpSection;
  /// A routine's menu text ("Ввод фактических расходов") for the journal's window, which
  /// lies below the menus; set by the routine registry. Empty for a routine it has none of.
  std::function<platform::Text(const std::string& routine, int arg)> routineWords;
  /// The folder the program was started from.
  std::filesystem::path programDir;
  /// The installed program's own files (share/zatrax): their change news reach the
  /// program folder at start when they are newer. Empty when the program has none.
  std::filesystem::path installedFiles;

  /// The folders of the PATH settings (each ends with a separator).
  std::filesystem::path pathDb() const { return platform::pathFromUtf8(settings.text("PATHDB")); }
  std::filesystem::path pathTmp() const { return platform::pathFromUtf8(settings.text("PATHTMP")); }
  std::filesystem::path pathZip() const { return platform::pathFromUtf8(settings.text("PATHZIP")); }
  /// The program folder's data folder: the change news, the help file, who is working
  /// and SERVER.CFG live there, whatever store keeps the tables.
  std::filesystem::path folderDb() const { return sharedDb.empty() ? pathDb() : sharedDb; }
};

}  // namespace zatrax::ui
