/*
 * Shows a report as text in a window where it can be searched, zoomed, edited if allowed, printed,
 * and saved as a PDF or a spreadsheet. The text comes in with page-break marks, which withRules
 * turns into visible rules; text() makes marks of them again, and page counting, printing and PDF
 * export all read the report through it. The status line is worked out anew from the document at
 * each change of the text. The spreadsheet is separate data handed in by offerSheet, so edits to
 * the text do not reach it.
 */
#include "mossui/viewer/report_viewer.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QVBoxLayout>

#include "mossui/dialogs/file_dialog.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/focus/focus_return.h"
#include "mossui/fonts.h"
#include "mossui/text.h"
#include "mossui/viewer/report_pages.h"
#include "mossui/viewer/report_printer.h"
#include "mossui/viewer/text_fit.h"
#include "sheet/xlsx_writer.h"

namespace zatrax::mossui {

// Reads the whole file as CP866 and drops the carriage returns, so that the rest of the viewer can
// split lines at '\n' alone. On failure `text` is left as it was.
bool ReportViewer::readFile(const std::filesystem::path& file, QString& text) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  text = toQ(platform::Text(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  text.remove(QLatin1Char('\r'));
  return true;
}

ReportViewer::ReportViewer(const QString& text, const QString& title, Mode mode, PrintSettings print,
                           QWidget* parent)
    : QDialog(parent), print_(print), title_(title), edit_(new QPlainTextEdit), search_(new QLineEdit),
      status_(new QLabel) {
  setObjectName(QStringLiteral("ReportViewer"));
  setWindowTitle(title.isEmpty() ? tr8("Просмотр отчета") : title);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  if (!title.isEmpty()) layout->addWidget(makeHeading(title));
  auto* bar = new QToolBar;
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(bar);
  // The text is filled in before textChanged is connected, so loading does not run updateStatus;
  // the first status is set by the call at the end of the constructor.
  makeText(text, mode);
  layout->addWidget(edit_, 1);
  layout->addWidget(status_);
  fillToolbar(bar);
  connect(edit_, &QPlainTextEdit::textChanged, this, &ReportViewer::updateStatus);

  QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
  // Nine tenths of the free screen, but not below 640 by 480: a screen of 1280 by 800 gives 1152
  // by 720.
  resize(std::max(640, screen.width() * 9 / 10), std::max(480, screen.height() * 9 / 10));
  updateStatus();
  edit_->setFocus();
}

QLabel* ReportViewer::makeHeading(const QString& title) {
  auto* head = new QLabel(title);
  QFont hf = head->font();
  hf.setBold(true);
  hf.setPointSize(hf.pointSize() + 1);
  head->setFont(hf);
  return head;
}

void ReportViewer::makeText(const QString& text, Mode mode) {
  edit_->setObjectName(QStringLiteral("reportText"));
  edit_->setFont(monoFont(11));
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Rules must be in place before markRules looks for them. No wrapping is allowed, so one text
  // block stays one report line, which the line numbers and widths below rely on.
  edit_->setPlainText(withRules(text));
  markRules();
  edit_->setReadOnly(mode == Mode::View);
  // Set after setReadOnly, which chooses interaction flags of its own. Keyboard selection keeps a
  // text cursor usable in the read-only view.
  edit_->setTextInteractionFlags(mode == Mode::View ? Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse
                                                    : Qt::TextEditorInteraction);
}

// Each action with its key, also in its tooltip; the search line among them.
void ReportViewer::fillToolbar(QToolBar* bar) {
  auto add = [&](const char* label, QKeySequence key, auto slot) {
    QAction* a = bar->addAction(tr8(label));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(tr8(label) + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
    // The action is added to the dialog as well as to the bar: its shortcut works only within the
    // widgets it belongs to, and the bar alone would not cover the text.
    addAction(a);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add("Печать", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printReport(); });
  add("В PDF", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { exportPdf(); });
  xlsx_ = add("В Excel", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportXlsx(); });
  xlsx_->setObjectName(QStringLiteral("toXlsx"));
  // The spreadsheet button stays hidden and disabled until offerSheet brings a sheet.
  xlsx_->setVisible(false);
  xlsx_->setEnabled(false);
  bar->addSeparator();
  add("Крупнее", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { edit_->zoomIn(1); });
  add("Мельче", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { edit_->zoomOut(1); });
  add("По ширине", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { fitWidth(); });
  bar->addSeparator();
  search_->setPlaceholderText(tr8("Поиск (Ctrl+F, F3 — дальше)"));
  search_->setMaximumWidth(260);
  bar->addWidget(search_);
  add("Найти", QKeySequence(Qt::Key_F3), [this] { findNext(); });
  QAction* focusSearch = new QAction(this);
  focusSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  focusSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(focusSearch);
  connect(focusSearch, &QAction::triggered, this, [this] {
    search_->setFocus();
    // Selecting the old text lets the user type a new search over it.
    search_->selectAll();
  });
  connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(); });
  bar->addSeparator();
  add("Закрыть", QKeySequence(Qt::Key_Escape), [this] { accept(); });
}

// A page break is shown as a rule, never as its mark; text() turns the rule back into
// the mark, so printing and PDF still break the pages there.
QString ReportViewer::pageRule() {
  // The character U+2504 does not exist in CP866, so a line read from a report file cannot be
  // mistaken for a rule. The rule is 30 + 16 + 30 = 76 characters long and counts in widestLine
  // like any other line.
  return QString(30, QChar(0x2504)) + tr8(" новая страница ") + QString(30, QChar(0x2504));
}

QString ReportViewer::withRules(QString text) {
  const QString mark = QString::fromLatin1(ReportPages::kEject.data(), static_cast<qsizetype>(ReportPages::kEject.size()));
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.trimmed() == mark) l = pageRule();
  return lines.join(QLatin1Char('\n'));
}

void ReportViewer::markRules() {
  QTextCharFormat grey;
  grey.setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  const QString rule = pageRule();
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) {
    if (b.text() != rule) continue;
    QTextCursor c(b);
    // Merging changes only the colour and keeps the rest of the line's format.
    c.select(QTextCursor::BlockUnderCursor);
    c.mergeCharFormat(grey);
  }
  // Colouring counts as a change of the document, so the modified flag is cleared after it.
  edit_->document()->setModified(false);
}

QString ReportViewer::text() const {
  const QString mark = QString::fromLatin1(ReportPages::kEject.data(), static_cast<qsizetype>(ReportPages::kEject.size()));
  QStringList lines = edit_->toPlainText().split(QLatin1Char('\n'));
  // The comparison is exact: a rule the user has edited stays ordinary text and no longer breaks
  // the page.
  for (QString& l : lines)
    if (l == pageRule()) l = mark;
  return lines.join(QLatin1Char('\n'));
}

// Builds the file name from the title, or else from the first non-empty line, and adds the period
// found in the heading. An empty title with the lines "ОБОРОТНАЯ ВЕДОМОСТЬ" and "МАРТ 2024 г."
// gives "Оборотная ведомость, март 2024.pdf".
QString ReportViewer::pdfFileName(const QString& text, const QString& title) {
  QStringList lines = text.split(QLatin1Char('\n'));
  QString name = title.trimmed();
  if (name.isEmpty()) {
    for (const QString& l : lines)
      if (!l.trimmed().isEmpty()) {
        // The report's own title, in capitals: as a sentence for a file name.
        QString t = l.simplified().toLower();
        name = t.left(1).toUpper() + t.mid(1);
        break;
      }
  }
  // The period line of the heading: "ФЕВРАЛЬ - МАРТ 2024 г." or "МАРТ 2024 г.".
  static const QRegularExpression period(QStringLiteral("^\\s*(\\w+(?: - \\w+)? \\d{4}) \\x{0433}\\.\\s*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  // Only the first 60 lines are searched, and the first period found ends the search, so dates
  // deep in the report do not get into the name.
  for (int i = 0; i < std::min<qsizetype>(lines.size(), 60); ++i) {
    auto m = period.match(lines[i]);
    if (!m.hasMatch()) continue;
    QString p = m.captured(1).toLower();
    name += name.isEmpty() ? p : QStringLiteral(", ") + p;
    break;
  }
  if (name.isEmpty()) name = tr8("Отчет");
  static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
  // Each character that file names may not hold becomes one '_', so a title with "01/02" gives
  // "01_02". The length limit leaves out the extension, so the name has at most 154 characters.
  name.replace(unsafe, QStringLiteral("_"));
  return name.left(150).trimmed() + QStringLiteral(".pdf");
}

int ReportViewer::pageCount() const {
  // Counted by the same split that cuts the pages for printing, so pages with nothing on them are
  // not counted.
  return static_cast<int>(ReportPages::split(text().toStdString()).size());
}

// Where the grey rules stand, as the user counts lines: "строки 58, 120".
QString ReportViewer::breakLines() const {
  QStringList at;
  const QString rule = pageRule();
  int n = 1;
  // Blocks are numbered from 1 in step with the loop, rules included.
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next(), ++n)
    if (b.text() == rule) at << QString::number(n);
  if (at.isEmpty()) return {};
  // Ten breaks are shown as the first eight line numbers followed by "...", which keeps the status
  // line short.
  if (at.size() > 8) at = at.mid(0, 8) << QStringLiteral("...");
  return (at.size() == 1 ? tr8("новая страница — строка ") : tr8("новые страницы — строки ")) +
         at.join(QStringLiteral(", "));
}

void ReportViewer::updateStatus() {
  QString pages = tr8("Страниц: %1").arg(pageCount());
  if (QString at = breakLines(); !at.isEmpty()) pages += QStringLiteral(" (") + at + QStringLiteral(")");
  // The arguments are filled into the second part before it is joined to `pages`, so %1 and %2
  // here are not mixed up with the page count.
  status_->setText(pages + tr8(".   Печать: %1, шрифт %2 пт.   Esc — закрыть")
                               .arg(print_.landscape ? tr8("альбомная") : tr8("книжная"))
                               .arg(print_.fontPoints));
}

int ReportViewer::widestLine() const {
  int widest = 0;
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next())
    widest = std::max(widest, static_cast<int>(b.text().size()));
  return widest;
}

double ReportViewer::fontPoints() const { return edit_->font().pointSizeF(); }

TextFit ReportViewer::fitting() const {
  // The width left for text: the margin is taken off on both sides, with 4 pixels to spare. A
  // viewport of 1000 with a margin of 4 leaves 1000 - 8 - 4 = 988.
  const qreal room = edit_->viewport()->width() - 2 * edit_->document()->documentMargin() - 4;
  return fitText(edit_->font(), widestLine(), room);
}

void ReportViewer::apply(const TextFit& fit) {
  QFont f = edit_->font();
  f.setPointSizeF(fit.points);
  f.setStretch(fit.stretch);
  edit_->setFont(f);
  // Returns to the left edge, where the lines begin, after the widths have changed.
  edit_->horizontalScrollBar()->setValue(0);
}

// On the user's request the fit is applied even when it enlarges the text or is not readable;
// showEvent is the one that checks this.
void ReportViewer::fitWidth() { apply(fitting()); }

void ReportViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Fitting waits for the first showing, when the viewport has its real width, and happens once,
  // so a later showing does not undo the user's zoom.
  if (fitted_) return;
  fitted_ = true;
  // A report wider than the window opens fitted to it, while its text stays readable
  // (narrowed if need be); a narrower one keeps the usual size.
  const TextFit fit = fitting();
  // With the text at 11 points, a readable fit of 9 points is applied, while one of 14 points at
  // full stretch is left alone.
  if (fit.readable && (fit.points < fontPoints() || fit.stretch < 100)) apply(fit);
}

// Searches from the cursor on, then once more from the beginning, so repeated calls go round the
// report. If both fail, the cursor is put back where it was. An empty field changes nothing and
// returns false.
bool ReportViewer::findNext() {
  QString what = search_->text();
  if (what.isEmpty()) return false;
  if (edit_->find(what)) return found(true);
  QTextCursor start = edit_->textCursor();
  edit_->moveCursor(QTextCursor::Start);
  if (edit_->find(what)) return found(true);
  edit_->setTextCursor(start);
  return found(false);
}

bool ReportViewer::found(bool yes) {
  // Writing the usual status again also removes a "Не найдено" left by an earlier search.
  if (yes) updateStatus();
  else status_->setText(tr8("Не найдено: ") + search_->text());
  return yes;
}

void ReportViewer::printReport() {
  FocusReturn back;
  ReportPrinter out(print_);
  QPrinter printer(QPrinter::HighResolution);
  // Done before the dialog is made, so that it opens with the report's orientation and the user
  // can still change it.
  out.prepare(printer);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(tr8("Печать отчета"));
  if (dialog.exec() != QDialog::Accepted) return;
  // print() returns the number of sheets, and none is reported as a failure.
  if (out.print(printer, text()) == 0)
    MessageDialog(MessageDialog::Kind::Error, tr8("Печать"), {tr8("Отчет не напечатан: принтер недоступен.")}, {},
                  this)
        .ask();
}

void ReportViewer::exportPdf() {
  FocusReturn back;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString name = askFileName(this, FileMode::Save, tr8("Сохранить отчет в PDF"), dir + QLatin1Char('/') + pdfDefaultName(),
                             tr8("Документ PDF (*.pdf)"));
  if (name.isEmpty()) return;
  // The extension is added only when it is missing in either case of letters: "отчет" becomes
  // "отчет.pdf", and "отчет.PDF" stays.
  if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) name += QStringLiteral(".pdf");
  if (ReportPrinter(print_).exportPdf(name, text()) == 0)
    MessageDialog(MessageDialog::Kind::Error, tr8("PDF"), {tr8("Не удалось записать файл"), name}, {}, this).ask();
  else
    MessageDialog(MessageDialog::Kind::Information, tr8("PDF"), {tr8("Отчет сохранен в файл"), name}, {}, this).ask();
}

// Shares ownership of the sheet, so it stays alive while the viewer may export it. A null sheet
// hides the button again. `folder` is only the place the save dialog starts from.
void ReportViewer::offerSheet(std::shared_ptr<const sheet::Sheet> sheet, const std::filesystem::path& folder) {
  sheet_ = std::move(sheet);
  sheetFolder_ = folder;
  xlsx_->setVisible(sheet_ != nullptr);
  xlsx_->setEnabled(sheet_ != nullptr);
}

// Both exports of one report offer the same name: the spreadsheet's when there is one.
QString ReportViewer::pdfDefaultName() const {
  if (!sheet_) return pdfFileName(text(), title_);
  QString name = QString::fromStdString(platform::fromCp866(sheet_->fileName()));
  // Five characters are the length of ".xlsx": "Отчет.xlsx" becomes "Отчет" and then "Отчет.pdf".
  if (name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) name.chop(5);
  return name + QStringLiteral(".pdf");
}

void ReportViewer::exportXlsx() {
  // Everything below reads the sheet, so without one there is nothing to do.
  if (!sheet_) return;
  FocusReturn back;
  QString start = QString::fromStdString((sheetFolder_ / platform::fromCp866(sheet_->fileName())).string());
  QString name = askFileName(this, FileMode::Save, tr8("Сохранить отчет в Excel"), start, tr8("Книга Excel (*.xlsx)"));
  if (name.isEmpty()) return;
  if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) name += QStringLiteral(".xlsx");
  saveXlsx(name);
}

// Writes the sheet to `file` without asking for a name and tells the user the outcome either way.
// Returns true only when it was written; false also when there is no sheet, and then no message
// appears.
bool ReportViewer::saveXlsx(const QString& file) {
  if (!sheet_) return false;
  // The result is empty on success and otherwise holds the reason as CP866 text, which is shown
  // above the file's name.
  std::optional<platform::Text> failure = sheet::saveXlsx(*sheet_, std::filesystem::path(file.toStdString()));
  if (failure)
    MessageDialog(MessageDialog::Kind::Error, tr8("Excel"), {toQ(*failure), file}, {}, this).ask();
  else
    MessageDialog(MessageDialog::Kind::Information, tr8("Excel"), {tr8("Отчет сохранен в файл"), file}, {}, this).ask();
  return !failure;
}

}  // namespace zatrax::mossui
