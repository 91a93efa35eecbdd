// zatrax: the desktop program. Runs in the folder it is started from (the program
// folder with DB, TEMP, ZIP and RESOURCE under it).
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "app/startup.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/qt_library.h"
#include "mossui/text.h"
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
    ui::Context ctx(lib, clock, std::filesystem::current_path());
    lib.setSettings(&ctx.settings);
    app::run(ctx);
    ctx.db.closeAll();
  } catch (const std::exception& e) {
    fatal(mossui::toQ(e.what()));
    return 1;
  } catch (...) {
    fatal(mossui::tr8("неизвестная ошибка"));
    return 1;
  }
  return 0;
}
