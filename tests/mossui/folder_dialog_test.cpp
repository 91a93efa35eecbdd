// "Папка программы" answered from the keyboard alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QTest>

#include "mossui/dialogs/folder_dialog.h"
#include "mossui/qt_library.h"
#include "qt_helpers.h"

using namespace zatrax;
using test::focusOf;
using test::whenModal;

namespace {

// The two paths end in the same folder name and differ only in the parent, so comparing the whole
// path in an answer shows which offer it came from.
const std::filesystem::path kLast = "/srv/buh/ZATRAX24";
const std::filesystem::path kProposed = "/home/ivan/ZATRAX24";

struct Answered {
  std::optional<ui::FolderAnswer> answer;
};

// The handler has to be armed before CHOOSEFOLDER, because that call returns only after the dialog
// has closed. The guard's timer fires inside the dialog's event loop, and the keys sent there must
// end the dialog. An empty answer means that it was left without a choice.
Answered ask(const ui::FolderQuestion& q, std::function<void(mossui::FolderDialog*)> keys) {
  mossui::QtLibrary lib;
  auto guard = whenModal<mossui::FolderDialog>(std::move(keys));
  return {lib.CHOOSEFOLDER(q)};
}

TEST(FolderDialog, EnterTakesTheLastFolderWhenThereIsOne) {
  auto a = ask({kLast, kProposed}, [](mossui::FolderDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Папка программы"));
    EXPECT_TRUE(d->lastOffer()->isChecked());
    QTest::keyClick(focusOf(d), Qt::Key_Return);
  });
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->choice, ui::FolderChoice::Last);
  EXPECT_EQ(a.answer->folder, kLast);
}

TEST(FolderDialog, WithoutALastFolderEnterTakesTheProposedNewOne) {
  // An empty last path means there is no last folder: its offer is disabled and the focus starts
  // in the field of the new folder.
  auto a = ask({{}, kProposed}, [](mossui::FolderDialog* d) {
    EXPECT_FALSE(d->lastOffer()->isEnabled());
    EXPECT_EQ(focusOf(d), d->newPath());
    QTest::keyClick(focusOf(d), Qt::Key_Return);
  });
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->choice, ui::FolderChoice::New);
  EXPECT_EQ(a.answer->folder, kProposed);
}

TEST(FolderDialog, TypingAPathTakesItsOffer) {
  auto a = ask({kLast, kProposed}, [](mossui::FolderDialog* d) {
    d->existingPath()->setFocus();
    // No radio button is clicked here, so the field itself must check its offer. The trailing
    // space is typed on purpose: the expected folder has none.
    test::typeText(d->existingPath(), QStringLiteral("/mnt/Бухгалтерия/ZATRAX23 "));
    EXPECT_TRUE(d->existingOffer()->isChecked());
    QTest::keyClick(d->existingPath(), Qt::Key_Return);
  });
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->choice, ui::FolderChoice::Existing);
  EXPECT_EQ(a.answer->folder, std::filesystem::path("/mnt/Бухгалтерия/ZATRAX23"));
}

// A folder chosen with "Обзор..." is opened by the next Enter, which no longer presses
// "Обзор..." again.
TEST(FolderDialog, AfterBrowsingEnterOpensTheFolderChosen) {
  QTemporaryDir chosen;
  const QString folder = QDir(chosen.path()).absolutePath();
  auto a = ask({kLast, kProposed}, [&](mossui::FolderDialog* d) {
    auto* browse = d->findChild<QPushButton*>(QStringLiteral("browseExisting"));
    ASSERT_NE(browse, nullptr);
    browse->setFocus();
    // This second guard is armed inside the first handler, before Enter is sent, since keyClick
    // returns only when the file dialog has closed. The first timer is already stopped, so it
    // cannot run its handler again meanwhile.
    auto pick = whenModal<QFileDialog>([&](QFileDialog* f) {
      f->setDirectory(folder);
      static_cast<QDialog*>(f)->accept();
    });
    QTest::keyClick(browse, Qt::Key_Return);
    EXPECT_EQ(d->existingPath()->text(), folder);
    EXPECT_EQ(focusOf(d), d->findChild<QPushButton*>(QStringLiteral("open")));
    QTest::keyClick(focusOf(d), Qt::Key_Return);
  });
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->choice, ui::FolderChoice::Existing);
  EXPECT_EQ(a.answer->folder, std::filesystem::path(folder.toStdString()));
}

// The offers' letters in the Latin layout: Alt+Y is Alt+Н on the Russian keyboard.
TEST(FolderDialog, AnOffersLetterWorksInTheLatinLayout) {
  auto a = ask({kLast, kProposed}, [](mossui::FolderDialog* d) {
    QTest::keyClick(focusOf(d), Qt::Key_Y, Qt::AltModifier);
    EXPECT_TRUE(d->newOffer()->isChecked());
    // The letter moves the focus along with the check mark, so the Enter that follows goes to the
    // chosen offer.
    EXPECT_EQ(focusOf(d), d->newOffer());
    QTest::keyClick(focusOf(d), Qt::Key_Return);
  });
  ASSERT_TRUE(a.answer);
  EXPECT_EQ(a.answer->choice, ui::FolderChoice::New);
}

TEST(FolderDialog, ArrowsMoveBetweenTheOffersAndEscapeLeaves) {
  auto a = ask({kLast, kProposed}, [](mossui::FolderDialog* d) {
    ASSERT_EQ(focusOf(d), d->lastOffer());
    QTest::keyClick(focusOf(d), Qt::Key_Down);
    EXPECT_TRUE(d->existingOffer()->isChecked());
    QTest::keyClick(focusOf(d), Qt::Key_Down);
    QTest::keyClick(focusOf(d), Qt::Key_Down);  // past the new folder, round to the last one
    EXPECT_TRUE(d->lastOffer()->isChecked());
    QTest::keyClick(focusOf(d), Qt::Key_Escape);
  });
  // The last offer is checked when Escape is pressed, yet a checked offer alone gives no answer.
  EXPECT_FALSE(a.answer);
}

}  // namespace
