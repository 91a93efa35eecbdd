// zatrax [FOLDER]: the desktop program. Runs in the program folder (DB, TEMP, ZIP and
// RESOURCE under it) it is started in or given; started elsewhere (from the desktop's
// menu, in the home folder) it works in the folder the user chose (app/folder_choice.h).
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/folder_choice.h"
#include "app/startup.h"
#include "newfolder/installed_files.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/qt_library.h"
#include "mossui/text.h"
#include "release/release.h"
#include "ui/clock.h"
#include "ui/context.h"

using namespace zatrax;

namespace {

// Qt's own texts (standard buttons, the file and print dialogs) in Russian.
void loadTranslations(QApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_ru", "qt_ru"}) {
    auto* t = new QTranslator(&app);
    if (t->load(QString::fromLatin1(name), dir)) QCoreApplication::installTranslator(t);
    else delete t;
  }
}

void fatal(const QString& what) {
  std::fprintf(stderr, "zatrax: %s\n", what.toLocal8Bit().constData());
  mossui::MessageDialog(mossui::MessageDialog::Kind::Error, mossui::tr8("Ошибка"),
                        {mossui::tr8("Программа остановлена из-за ошибки:"), what}, {})
      .ask();
}

// --help and --version answer without a display.
bool answeredWithoutWindows(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--")) break;
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
      std::fputs(app::usageText().c_str(), stdout);
      return true;
    }
    if (!std::strcmp(argv[i], "-v") || !std::strcmp(argv[i], "--version")) {
      std::printf("zatrax %s\n", release::version().c_str());
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answeredWithoutWindows(argc, argv)) return 0;
  QApplication app(argc, argv);
  // The toolkit has taken its own options (-platform, -style) out of argv by now.
  const app::CommandLine cl = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.error.empty()) {
    std::fprintf(stderr, "zatrax: %s\n%s", cl.error.c_str(), app::usageText().c_str());
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("zatrax"));
  // No application display name: the window system would append it to every title,
  // and each window already says exactly what it is ("Vetrol: Фактические расходы").
  // The main window closing ends the menu loop, not the application: the quit action
  // still has its reminder to show.
  QApplication::setQuitOnLastWindowClosed(false);
  loadTranslations(app);

  try {
    mossui::QtLibrary lib;
    ui::SystemClock clock;
    const app::StartPlace start{std::filesystem::current_path(), cl.folder, app::homeFolder(),
                                newfolder::installedFiles()};
    const auto folder = app::chooseProgramFolder(lib, clock, start, app::FolderMemory::forUser());
    if (!folder) return 0;
    // As if started there: relative paths and the new-folder procedure see that folder.
    std::filesystem::current_path(*folder);
    ui::Context ctx(lib, clock, *folder);
    if (auto own = newfolder::ownInstalledFiles()) ctx.installedFiles = *own;
    lib.setSettings(&ctx.settings);
    app::run(ctx);
    ctx.db.closeAll();
  } catch (const app::StartStopped&) {
    return 1;  // the user has been told why in a box
  } catch (const std::exception& e) {
    fatal(mossui::toQ(e.what()));
    return 1;
  } catch (...) {
    fatal(mossui::tr8("неизвестная ошибка"));
    return 1;
  }
  return 0;
}
