/*
 * Checks the help system from the guide's archive up to the F1 key. The fixture writes the
 * generated help file to a temporary folder and loads it into a document; each of its tests then
 * builds a window on that document, because the starting section is given to the constructor. The
 * remaining tests cover files that cannot be shown, a page in a Windows code page, F1 in the main
 * window and in a modal dialog, and whether the guide's sources name the commands of the main
 * window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/routines.h"
#include "helpfile/help_file.h"
#include "mossui/dialogs/message_dialog.h"
#include "mossui/help/help_browser.h"
#include "mossui/help/help_document.h"
#include "mossui/help/help_key.h"
#include "mossui/help/help_window.h"
#include "mossui/mainwin/main_window.h"
#include "mossui/qt_library.h"
#include "qt_helpers.h"

namespace fs = std::filesystem;
using namespace zatrax;
using test::whenModal;

namespace {

// Holds the loaded document and leaves the window to the tests. The window is declared after the
// document it is built on, so it is destroyed first.
class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    file = fs::path(tmp.path().toStdString()) / "ZATRAX.mht";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. Binary mode keeps the archive's line ends as they are.
    std::ofstream(file, std::ios::binary) << helpfile::helpFile();
    ASSERT_TRUE(doc.load(file));
  }
  // Lists the titles in the contents pane in tree order, either the chapters alone, which are the
  // items without a parent, or the sections as well. It needs the window to have been created.
  QStringList contentsTexts(bool topOnly) const {
    QStringList out;
    for (QTreeWidgetItemIterator it(window->contents()); *it; ++it)
      if (!topOnly || !(*it)->parent()) out << (*it)->text(0);
    return out;
  }
  QTemporaryDir tmp;
  fs::path file;
  mossui::HelpDocument doc;
  std::unique_ptr<mossui::HelpWindow> window;
};

TEST_F(HelpWindowTest, ShowsTheGuideWithItsSectionsAndPictures) {
  window = std::make_unique<mossui::HelpWindow>(doc, QString());
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Справка")));
  QStringList chapters = contentsTexts(true);
  for (const char* c : {"Начало работы", "Главное меню", "Справочники", "Ввод данных", "Отчеты", "Архив",
                        "Резервные копии", "Новая папка программы", "Сообщения программы и что делать"})
    EXPECT_TRUE(chapters.contains(QString::fromUtf8(c))) << c;
  QStringList all = contentsTexts(false);
  EXPECT_TRUE(all.contains(QStringLiteral("Ввод фактических расходов")));
  EXPECT_TRUE(all.contains(QStringLiteral("Ведомость аналитического учета (с учетом кассовых расходов)")));
  // With nine chapters this asks for more than 27 entries in the whole tree.
  EXPECT_GT(all.size(), 3 * chapters.size()) << "sections below the chapters";

  // Every picture of the page comes out of the archive itself.
  int pictures = 0;
  QTextDocument* d = window->browser()->document();
  // Pictures have no objects of their own in a text document: each is a text fragment with an
  // image format, so the walk goes through every fragment of every block.
  for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      ++pictures;
      QString name = f.toImageFormat().name();
      // Loads the picture by the name the page uses for it. A null image means that the name leads
      // to nothing in the archive.
      QImage img = window->browser()->loadResource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
      EXPECT_FALSE(img.isNull()) << name.toStdString();
      EXPECT_GT(img.width(), 100) << name.toStdString();
    }
  EXPECT_GE(pictures, 6);
}

TEST_F(HelpWindowTest, OpensAtTheSectionItWasAskedFor) {
  // The second argument is the section's identifier in the page, not its title. An empty one, as
  // in the other tests, asks for no particular section.
  window = std::make_unique<mossui::HelpWindow>(doc, QStringLiteral("otchet-vedan2"));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Gives the event loop time for what showing the window has queued, before the scroll position
  // is read.
  QTest::qWait(20);
  EXPECT_GT(window->browser()->verticalScrollBar()->value(), 0) << "scrolled down to the section";
  ASSERT_NE(window->contents()->currentItem(), nullptr);
  EXPECT_EQ(window->contents()->currentItem()->text(0),
            QStringLiteral("Ведомость аналитического учета (с учетом кассовых расходов)"));
  QTextBlock at = window->browser()->textCursor().block();
  EXPECT_EQ(at.text(), QStringLiteral("Ведомость аналитического учета (с учетом кассовых расходов)"));
  // The same words may also stand in running text; a heading level above 0 shows that the cursor
  // is on the section's heading.
  EXPECT_GT(at.blockFormat().headingLevel(), 0);
  // Choosing another section in the contents moves the text there.
  for (QTreeWidgetItemIterator it(window->contents()); *it; ++it)
    if ((*it)->text(0) == QStringLiteral("Заключительная запись")) window->contents()->setCurrentItem(*it);
  EXPECT_EQ(window->browser()->textCursor().block().text(), QStringLiteral("Заключительная запись"));
  // An unknown section is reported by the return value, so a caller can tell that the text has not
  // moved.
  EXPECT_FALSE(window->openSection(QStringLiteral("no-such-section")));
}

TEST_F(HelpWindowTest, FindsAWordAndSaysWhenThereIsNone) {
  window = std::make_unique<mossui::HelpWindow>(doc, QString());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Keyboard focus and shortcuts need an active window, so the test waits for the activation
  // before pressing Ctrl+F.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window->browser(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(window->searchField()->hasFocus()) << "Ctrl+F goes to the search field";
  // QTest types only ASCII keys; the word goes in as the field's text.
  window->searchField()->setText(QStringLiteral("ЗАК/ЗП"));
  QTest::keyClick(window->searchField(), Qt::Key_Return);
  QTextCursor first = window->browser()->textCursor();
  EXPECT_EQ(first.selectedText(), QStringLiteral("ЗАК/ЗП"));
  // F3 continues from the current match, so the second match must lie further on in the text and
  // the status must stay empty.
  QTest::keyClick(window->searchField(), Qt::Key_F3);
  QTextCursor second = window->browser()->textCursor();
  EXPECT_EQ(second.selectedText(), QStringLiteral("ЗАК/ЗП"));
  EXPECT_GT(second.position(), first.position()) << "F3 finds the next one";
  EXPECT_TRUE(window->searchStatus()->text().isEmpty());

  // A failed search returns false and says so in the status, and the cursor stays on the last
  // match.
  window->searchField()->setText(QStringLiteral("абракадабра"));
  EXPECT_FALSE(window->findNext());
  EXPECT_EQ(window->searchStatus()->text(), QStringLiteral("Не найдено"));
  EXPECT_EQ(window->browser()->textCursor().position(), second.position()) << "the place stays";
}

// Every title of the guide shows whole in the contents: the pane is as wide as the
// titles, and a title too long for it wraps instead of being cut.
TEST_F(HelpWindowTest, ContentsShowEveryTitleWhole) {
  window = std::make_unique<mossui::HelpWindow>(doc, QString());
  // A fixed size, so that the width of the pane does not depend on the window's default.
  window->resize(1280, 800);
  window->show();
  QApplication::processEvents();
  QTreeWidget* contents = window->contents();
  // Sections inside a closed chapter have no place on the screen and would be skipped below, so
  // the whole tree is opened first.
  contents->expandAll();
  QApplication::processEvents();
  QFontMetrics fm(contents->font());
  int checked = 0;
  for (QTreeWidgetItemIterator it(contents); *it; ++it) {
    QRect r = contents->visualItemRect(*it);
    // An empty rectangle means the item is not laid out, so there is nothing to measure.
    if (r.isEmpty()) continue;
    ++checked;
    const int need = fm.horizontalAdvance((*it)->text(0));
    // A row lower than two lines of text holds one line, and then its title must fit the width.
    // With a line spacing of 16, a row of 20 is measured, while a row of 36 has wrapped and passes
    // whatever its title's length.
    const bool oneLine = r.height() < 2 * fm.lineSpacing();
    EXPECT_TRUE(!oneLine || need <= r.width()) << (*it)->text(0).toStdString() << " is cut: " << need << " > "
                                               << r.width();
  }
  // Makes sure the loop has measured a fair number of rows, since it would also pass with none.
  EXPECT_GT(checked, 10);
}

TEST_F(HelpWindowTest, EscClosesIt) {
  window = std::make_unique<mossui::HelpWindow>(doc, QString());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTest::keyClick(window->browser(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

TEST(HelpDocumentFile, WithoutAPageIsNotShown) {
  QTemporaryDir tmp;
  fs::path file = fs::path(tmp.path().toStdString()) / "ZATRAX.mht";
  // A well-formed header with a picture but no HTML page, so the file can be read and still has
  // nothing to show.
  std::ofstream(file, std::ios::binary) << "MIME-Version: 1.0\r\nContent-Type: image/png\r\n\r\nxx";
  mossui::HelpDocument doc;
  EXPECT_FALSE(doc.load(file));
  EXPECT_FALSE(doc.load(file.parent_path() / "missing.mht"));
  mossui::QtLibrary lib;
  EXPECT_FALSE(lib.HELPVIEW(file, "vvod-fact")) << "no window, the caller says why";
}

// The title's bytes give "Справка" only when read as windows-1251, so the test fails if the page's
// own charset is ignored.
TEST(HelpDocumentFile, APlainPageInAWindowsCodePage) {
  QTemporaryDir tmp;
  fs::path file = fs::path(tmp.path().toStdString()) / "ZATRAX.htm";
  // "Справка" in windows-1251, named by the page's meta tag.
  std::ofstream(file, std::ios::binary)
      << "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
         "<title>\xD1\xEF\xF0\xE0\xE2\xEA\xE0</title></head><body><h1>\xD1\xEF\xF0\xE0\xE2\xEA\xE0</h1></body></html>";
  mossui::HelpDocument doc;
  ASSERT_TRUE(doc.load(file));
  EXPECT_EQ(doc.title(), QStringLiteral("Справка"));
}

// F1 reaches help from a modal dialog as well as from the main window, once per press.
TEST(HelpKey, WorksInEveryWindowOncePerPress) {
  // Both the key handler and the menu's help hook add to this count, so one press that reached
  // both would show up as 2.
  int helps = 0;
  mossui::HelpKey key([&helps] { ++helps; });
  mossui::MainWindow w(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  ui::FileMenuHooks hooks{{}, [&helps] { ++helps; }, {}};
  w.setMenus(app::mainMenu([](const std::string&, int) {}), hooks);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.activateWindow();
  QTest::keyClick(&w, Qt::Key_F1);
  QTest::qWait(20);
  EXPECT_EQ(helps, 1) << "on the main window";

  // The message box is modal and blocks the main window with its menu, so this press has to be
  // caught by the key handler. Rejecting the box afterwards lets ask() return.
  auto guard = whenModal<mossui::MessageDialog>([](mossui::MessageDialog* d) {
    QTest::keyClick(d, Qt::Key_F1);
    QTest::qWait(20);
    d->reject();
  });
  mossui::MessageDialog(mossui::MessageDialog::Kind::Information, QStringLiteral("Сообщение"),
                        {QStringLiteral("Текст")}, {}, &w)
      .ask();
  EXPECT_EQ(helps, 2) << "inside a modal dialog";
}

// Every command a user sees in the main window is named in the guide, the library's own
// commands included.
TEST(HelpGuideNames, EveryCommandOfTheMainWindow) {
  std::string guide;
  // Reads the guide's Markdown sources, not the finished help file. README.md is left out, so a
  // command named only there does not count.
  for (const auto& e : fs::directory_iterator(fs::path(ZATRAX_TEST_DATA) / ".." / "docs" / "guide"))
    if (e.path().extension() == ".md" && e.path().filename() != "README.md") {
      std::ifstream in(e.path(), std::ios::binary);
      guide += std::string(std::istreambuf_iterator<char>(in), {});
    }
  QString text = QString::fromUtf8(guide.data(), static_cast<qsizetype>(guide.size()));
  mossui::MainWindow w(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  // The menu is built with an action that does nothing, since only the texts are needed.
  w.setMenus(app::mainMenu([](const std::string&, int) {}), {});
  QStringList names;
  for (QAction* m : w.menuBar()->actions()) {
    // The ampersand marks the access key and is not part of the name a user sees. In the menu
    // items below, the part after a tab is cut off as well, so "Name\tF1" counts as "Name".
    names << m->text().remove(QLatin1Char('&'));
    for (QAction* a : m->menu()->actions())
      if (!a->isSeparator()) names << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
  }
  for (QToolBar* bar : w.findChildren<QToolBar*>())
    for (QAction* a : bar->actions()) names << a->text();
  // Guards against passing on an empty or half-built menu, where the loop below would have little
  // to check.
  ASSERT_GT(names.size(), 25);
  // The name must stand in the guide between the quotes «», so a short name that merely occurs
  // inside another word is not enough.
  for (const QString& n : names)
    EXPECT_TRUE(text.contains(QStringLiteral("«") + n + QStringLiteral("»"))) << n.toStdString();
}

}  // namespace
