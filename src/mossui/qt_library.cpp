/*
 * Carries out the program's library calls by opening Qt windows and handing back what the user
 * answered. A call that opens a dialog first gets a FocusReturn from beforeDialog, which also
 * hides the wait window, then turns the CP866 texts into QStrings, runs the dialog over
 * dialogParent() and returns its result. The logo, the main window and the wait window outlast
 * single calls and are kept in members: STARTLOGO shows the first, MADEMAINWIN replaces it with
 * the second, and MAKEMENU blocks until that one is closed.
 */
#include "mossui/qt_library.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QScreen>
#include <QUrl>

#include "mossui/browse/browse_window.h"
#include "mossui/chart/chart_window.h"
#include "mossui/dialogs/archive_dialog.h"
#include "mossui/dialogs/button_menu_dialog.h"
#include "mossui/dialogs/choice_list_dialog.h"
#include "mossui/dialogs/file_dialog.h"
#include "mossui/dialogs/file_filter.h"
#include "mossui/dialogs/folder_dialog.h"
#include "mossui/dialogs/form_dialog.h"
#include "mossui/dialogs/list_menu_dialog.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/dialogs/start_logo.h"
#include "mossui/dialogs/wait_window.h"
#include "mossui/dialogs/long_list_dialog.h"
#include "mossui/dialogs/who_list_dialog.h"
#include "mossui/dialogs/year_dialog.h"
#include "mossui/focus/latin_mnemonics.h"
#include "mossui/focus/button_enter.h"
#include "mossui/focus/focus_return.h"
#include "mossui/focus/window_activator.h"
#include "mossui/help/help_document.h"
#include "mossui/help/help_key.h"
#include "mossui/help/help_window.h"
#include "mossui/mainwin/desk.h"
#include "mossui/mainwin/main_window.h"
#include "mossui/text.h"
#include "mossui/viewer/report_viewer.h"
#include "mossui/window_parent.h"
#include "platform/file_use.h"
#include "ui/tables.h"

namespace zatrax::mossui {

using Kind = MessageDialog::Kind;

QtLibrary::QtLibrary() {
  WindowActivator::install();
  ButtonEnter::install();
  LatinMnemonics::install();
}
QtLibrary::~QtLibrary() = default;

void QtLibrary::STARTLOGO() {
  // The settings may not be set yet; the logo then appears with empty texts.
  QString name = settings_ ? toQ(settings_->text("ANAMETHISPROG")) : QString();
  QString version = settings_ ? toQ(settings_->text("AVERSTHISPROG")) : QString();
  logo_ = std::make_unique<StartLogo>(name, version);
  logo_->show();
  // Lets the logo be painted now, without waiting for an event loop; keys and clicks stay queued
  // until later.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Both MADEMAINWIN and ERRORBOX call this, whichever comes first; when no logo is left it does
// nothing.
void QtLibrary::closeLogo() {
  if (!logo_) return;
  logo_->close();
  logo_.reset();
}

void QtLibrary::MADEMAINWIN(const Text& title, std::uint32_t background) {
  // The colour is packed as 0xRRGGBB: 0x007CB2 gives red 0, green 124 and blue 178.
  QColor bg((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
  main_ = std::make_unique<MainWindow>(toQ(title), bg);
  if (settings_)
    main_->desk()->setCaption(toQ(title), toQ(settings_->text("AVERSTHISPROG")) + QStringLiteral("   ") +
                                              toQ(settings_->text("ADATETHISPROG")));
  if (QScreen* s = QApplication::primaryScreen()) main_->setGeometry(s->availableGeometry());
  main_->showMaximized();
  main_->activateWindow();
  main_->setFocus();
  // The logo goes only after the main window is shown, so the screen is not left without either of
  // them in between.
  closeLogo();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtLibrary::MAKEMENU(const std::vector<ui::Menu>& menus, const ui::FileMenuHooks& hooks) {
  // A program that comes here without having called MADEMAINWIN gets a window with this title and
  // colour, so main_ is never null below.
  if (!main_) MADEMAINWIN(Text("Vetrol"), 0x007CB2);
  main_->setMenus(menus, hooks);
  // The help key exists only while the menu loop runs: it must be made before runUntilClosed
  // blocks, and it is dropped as soon as the window is closed.
  helpKey_ = std::make_unique<HelpKey>(hooks.help);
  main_->runUntilClosed();
  helpKey_.reset();
}

std::pair<int, int> QtLibrary::desktopSize() {
  QScreen* s = QApplication::primaryScreen();
  // Without a screen the caller still gets a usable size instead of zeros.
  if (!s) return {1024, 768};
  return {s->size().width(), s->size().height()};
}

// Pitch and length are ignored, since QApplication::beep takes neither.
void QtLibrary::TONE(int, int) { QApplication::beep(); }

void QtLibrary::ERRORBOX(const ui::Lines& lines) {
  FocusReturn back = beforeDialog();
  // An error can come up during the start, before MADEMAINWIN has taken the logo down.
  closeLogo();
  MessageDialog(Kind::Error, tr8("Ошибка"), toQ(lines), {}, dialogParent()).ask();
}

void QtLibrary::WIND_(const Text& text) {
  FocusReturn back = beforeDialog();
  MessageDialog(Kind::Information, tr8("Сообщение"), {toQ(text)}, {}, dialogParent()).ask();
}

void QtLibrary::WIND_T(const ui::Lines& lines) {
  FocusReturn back = beforeDialog();
  MessageDialog(Kind::Information, tr8("Сообщение"), toQ(lines), {}, dialogParent()).ask();
}

void QtLibrary::MADEINFORM(const ui::Lines& lines) {
  FocusReturn back = beforeDialog();
  MessageDialog(Kind::Information, tr8("Информация"), toQ(lines), {}, dialogParent()).ask();
}

void QtLibrary::WARNING() { QApplication::beep(); }

// Our message windows are modal and already wait for the user's key; a further wait
// here would make the user press twice.
void QtLibrary::KEY() {}

int QtLibrary::ALERTBOX(const Text& title, const ui::Lines& lines, const std::vector<Text>& buttons) {
  FocusReturn back = beforeDialog();
  QStringList b;
  for (const auto& t : buttons) b << toQ(platform::trim(t));
  // One button or none leaves nothing to decide, so the box is a warning; from two buttons on it
  // is a question.
  return MessageDialog(buttons.size() > 1 ? Kind::Question : Kind::Warning, toQ(title), toQ(lines), b,
                       dialogParent())
      .ask();
}

int QtLibrary::ERRORCHOICE(const ui::Lines& lines, const std::vector<Text>& buttons) {
  FocusReturn back = beforeDialog();
  QStringList b;
  for (const auto& t : buttons) b << toQ(platform::trim(t));
  return MessageDialog(Kind::Error, tr8("Ошибка"), toQ(lines), b, dialogParent()).ask();
}

std::optional<std::vector<platform::Text>> QtLibrary::XGET(const Text& title, const Text& subtitle,
                                                     const std::vector<ui::FormField>& fields,
                                                     const ui::FormCheck& check) {
  FocusReturn back = beforeDialog();
  return FormDialog(toQ(title), toQ(subtitle), fields, dialogParent(), check).edit();
}

std::optional<platform::Text> QtLibrary::MGET(const Text& prompt, const Text& value, const Text& picture) {
  FocusReturn back = beforeDialog();
  // A single value is asked for with a form of one field and no titles, and the answer is the
  // first element of the result. A form that gives no values at all becomes nullopt, so front() is
  // never called on an empty list.
  auto v = FormDialog(QString(), QString(), {{prompt, value, picture}}, dialogParent()).edit();
  if (!v || v->empty()) return std::nullopt;
  return v->front();
}

int QtLibrary::SMENU(const ui::Lines& list, const Text& title, int start, const Text& header) {
  FocusReturn back = beforeDialog();
  return ListMenuDialog(toQ(title), toQ(list), start, dialogParent(), toQ(header)).choose();
}

std::vector<int> QtLibrary::XMENU(const ui::Lines& list, const Text& title, const Text& subject) {
  FocusReturn back = beforeDialog();
  return ChoiceListDialog(toQ(title), toQ(list), dialogParent(), toQ(subject)).choose();
}

int QtLibrary::GOD() {
  FocusReturn back = beforeDialog();
  int year = QDate::currentDate().year();
  // The program's own year counts only when the setting holds a number; otherwise the calendar's
  // year stays.
  if (settings_ && settings_->get("YEARTHISPROGRAMM").kind == ui::Value::Kind::Number)
    year = static_cast<int>(settings_->number("YEARTHISPROGRAMM"));
  return YearDialog(year, dialogParent()).choose();
}

int QtLibrary::MES() {
  FocusReturn back = beforeDialog();
  ui::Lines months;
  for (int m = 1; m <= 12; ++m) months.push_back(ui::SMONTH(m));
  // The list is filled from month 1 to 12 and the current month's number is passed as the start,
  // so in March that is 3.
  return ListMenuDialog(tr8("Выбор месяца"), toQ(months), QDate::currentDate().month(), dialogParent()).choose();
}

// A wait window stays on top of everything: a dialog that comes up while it is shown
// would be hidden under it. The next PROCESS call shows it again. The focus goes back to
// the opener when the dialog is done.
FocusReturn QtLibrary::beforeDialog() {
  // The window is hidden and not destroyed, so the next PROCESS can show the same one again.
  if (wait_ && wait_->isVisible()) wait_->hideWindow();
  // The braces build the FocusReturn directly in the caller's variable. Callers declare it ahead
  // of their dialog, so it is destroyed after the dialog and the focus moves back last.
  return {};
}

void QtLibrary::PROCESS(const Text& text) {
  // The window is made at the first call and kept; later calls only give it a new text.
  if (!wait_) wait_ = std::make_unique<WaitWindow>();
  wait_->showText(toQ(text));
}

void QtLibrary::PROCESS_OFF() {
  if (wait_) wait_->hideWindow();
}

void QtLibrary::BUTMENU(const std::vector<ui::Button>& buttons, const Text& title) {
  FocusReturn back = beforeDialog();
  ButtonMenuDialog(toQ(title), buttons, dialogParent()).exec();
}

void QtLibrary::MBROW(platform::Table& table, const ui::BrowseSpec& spec) {
  FocusReturn back = beforeDialog();
  BrowseWindow window(*this, table, spec, dialogParent());
  window.exec();
  // finish() comes after the modal loop has ended but while the window still exists, so it must
  // stay between exec() and the end of the scope.
  window.finish();
}

void QtLibrary::view(const std::filesystem::path& file, const Text& title, bool editable) {
  // The sheet is taken before the file is read, so it is fetched even when reading fails and the
  // method returns early.
  std::shared_ptr<const sheet::Sheet> sheet = takeSheet();
  FocusReturn back = beforeDialog();
  // Held in use while shown, so that another workstation emptying TEMP leaves it alone.
  platform::FileInUse held(file);
  QString text;
  if (!ReportViewer::readFile(file, text)) {
    // Message lines are CP866, so the file's name is converted before it is joined to the text.
    ERRORBOX({platform::ru("Не удалось прочитать файл отчета ") + platform::toCp866(file.filename().string()) + "!"});
    return;
  }
  ReportViewer viewer(text, toQ(title), editable ? ReportViewer::Mode::Edit : ReportViewer::Mode::View,
                      PrintSettings::from(settings_), dialogParent());
  // The program runs in its program folder; the spreadsheet is offered there.
  std::error_code ec;
  // With the error_code form a current folder that cannot be found gives an empty path instead of
  // an exception.
  if (sheet) viewer.offerSheet(std::move(sheet), std::filesystem::current_path(ec));
  viewer.exec();
}

// An empty title makes the viewer use its own window title and leave out the heading line.
void QtLibrary::TXTVIEW(const std::filesystem::path& file) { view(file, Text(), false); }
void QtLibrary::TEXTEDIT(const std::filesystem::path& file, const Text& title) { view(file, title, true); }
void QtLibrary::EDITOR(const std::filesystem::path& file) { view(file, Text(), true); }

void QtLibrary::CHARTVIEW(const ui::Chart& chart) {
  FocusReturn back = beforeDialog();
  ChartWindow(chart, dialogParent()).exec();
}

bool QtLibrary::TESTANDSHOWARCHIVE(const std::filesystem::path& zip, const std::vector<ui::ArchiveEntry>& entries) {
  FocusReturn back = beforeDialog();
  return ArchiveDialog(QString::fromStdString(zip.string()), entries, dialogParent()).goOn();
}

std::optional<std::filesystem::path> QtLibrary::GETFILENAME(const std::filesystem::path& path, const Text& title,
                                                            FileDialog mode) {
  FocusReturn back = beforeDialog();
  const FileMode kind = mode == FileDialog::Open ? FileMode::Open : FileMode::Save;
  const QString start = QString::fromStdString(path.string());
  QString chosen = askFileName(dialogParent(), kind, toQ(title), start, fileFilterFor(start, kind));
  // An empty name means that no file was chosen, which the caller sees as nullopt.
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

void QtLibrary::WHOLIST(const Text& title, const Text& header, const std::function<ui::Lines()>& rows) {
  FocusReturn back = beforeDialog();
  // Capturing `rows` by reference is enough, because exec() returns before the caller's function
  // object can go away.
  WhoListDialog(toQ(title), toQ(header), [&rows] { return toQ(rows()); }, dialogParent()).exec();
}

void QtLibrary::LONGLIST(const ui::LongListSpec& spec) {
  FocusReturn back = beforeDialog();
  LongListDialog(spec, dialogParent()).exec();
}

bool QtLibrary::HELPVIEW(const std::filesystem::path& file, const std::string& section) {
  FocusReturn back = beforeDialog();
  HelpDocument document;
  // A guide that does not load opens no window, and the caller learns it from the result. The
  // document is a local declared ahead of the window, so it outlives it as HelpWindow requires.
  if (!document.load(file)) return false;
  HelpWindow(document, QString::fromStdString(section), dialogParent()).exec();
  return true;
}

std::optional<ui::FolderAnswer> QtLibrary::CHOOSEFOLDER(const ui::FolderQuestion& question) {
  FocusReturn back = beforeDialog();
  return FolderDialog(question, dialogParent()).ask();
}

bool QtLibrary::WINAPIOPEN(const std::filesystem::path& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

}  // namespace zatrax::mossui
