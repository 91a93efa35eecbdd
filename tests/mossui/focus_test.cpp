// Keyboard focus after every kind of dialog: back on the widget that opened it, in the
// window that was active, so that the next keys work without a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <functional>

#include "mossui/mainwin/main_window.h"
#include "mossui/qt_library.h"
#include "platform/dbf_table.h"
#include "qt_helpers.h"

using namespace zatrax;
using platform::ru;

namespace {

struct FocusCase {
  const char* name;
  std::function<void(mossui::QtLibrary&, const std::filesystem::path&)> open;
};

// Closes every dialog that comes up with Esc, as a user does.
[[nodiscard]] test::ModalGuard escapeEveryDialog() {
  return test::everyModal<QDialog>([](QDialog* d) { QTest::keyClick(test::focusOf(d), Qt::Key_Escape); });
}

class FocusTest : public ::testing::TestWithParam<FocusCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    opener.setWindowTitle(QStringLiteral("Окно"));
    auto* layout = new QVBoxLayout(&opener);
    layout->addWidget(new QLineEdit);
    field = new QLineEdit;
    layout->addWidget(field);
    opener.show();
    opener.activateWindow();
    field->setFocus();
    QCoreApplication::processEvents();
  }

  QTemporaryDir tmp;
  QDialog opener;
  QLineEdit* field = nullptr;
  mossui::QtLibrary lib;
};

TEST_P(FocusTest, FocusComesBackToTheOpener) {
  ASSERT_EQ(QApplication::focusWidget(), field);
  auto guard = escapeEveryDialog();
  GetParam().open(lib, std::filesystem::path(tmp.path().toStdString()));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &opener);
  EXPECT_EQ(QApplication::focusWidget(), field);
  // The keys reach it at once.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
  EXPECT_EQ(field->text(), QStringLiteral("12"));
}

std::filesystem::path reportFile(const std::filesystem::path& dir) {
  std::ofstream(dir / "R.TXT") << "REPORT\n";
  return dir / "R.TXT";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FocusTest,
    ::testing::Values(
        FocusCase{"ErrorBox", [](auto& lib, auto&) { lib.ERRORBOX({ru("Ошибка")}); }},
        FocusCase{"Message", [](auto& lib, auto&) { lib.WIND_(ru("Сообщение")); }},
        FocusCase{"Question", [](auto& lib, auto&) { lib.ALERTBOX(ru("Вопрос"), {ru("Да?")}, {"1", "2"}); }},
        FocusCase{"Form", [](auto& lib, auto&) { lib.XGET(ru("Форма"), {}, {{ru("Год"), "2024", "9999"}}); }},
        FocusCase{"List", [](auto& lib, auto&) { lib.SMENU({"a", "b"}, {}, 1); }},
        FocusCase{"MultipleChoice", [](auto& lib, auto&) { lib.XMENU({"a", "b"}, ru("Выбор")); }},
        FocusCase{"YearPicker", [](auto& lib, auto&) { lib.GOD(); }},
        FocusCase{"MonthPicker", [](auto& lib, auto&) { lib.MES(); }},
        FocusCase{"ButtonMenu", [](auto& lib, auto&) { lib.BUTMENU({{ru("Кнопка"), [] {}}}, ru("Меню")); }},
        FocusCase{"Viewer", [](auto& lib, auto& dir) { lib.TXTVIEW(reportFile(dir)); }},
        FocusCase{"Editor", [](auto& lib, auto& dir) { lib.TEXTEDIT(reportFile(dir), ru("Отчет")); }},
        FocusCase{"Browse",
                  [](auto& lib, auto& dir) {
                    platform::Table::create(dir / "T.DB", {platform::charField("NAME", 10)});
                    auto t = platform::Table::open(dir / "T.DB", platform::OpenMode::Exclusive);
                    ui::BrowseSpec spec;
                    spec.title = ru("Проба");
                    spec.columns = {{ru("Имя"), "NAME", {}, true, 10}};
                    lib.MBROW(*t, spec);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside a dialog a nested one gives the keys back to the dialog, not to the window
// under it.
TEST(NestedFocus, AnInnerDialogGivesTheKeysBackToTheOuterOne) {
  mossui::QtLibrary lib;
  QWidget* afterInner = nullptr;
  QWidget* outerFocus = nullptr;
  auto guard = test::whenModal<QDialog>([&](QDialog* outer) {
    // Its own activation may still be on its way as an event.
    if (!QTest::qWaitForWindowActive(outer)) QCoreApplication::processEvents();
    outerFocus = QApplication::focusWidget();
    auto inner = test::whenModal<QDialog>([](QDialog* d) {
      if (d->windowTitle() == QStringLiteral("Ошибка")) QTest::keyClick(test::focusOf(d), Qt::Key_Escape);
    });
    lib.ERRORBOX({ru("Внутри")});
    // The window system's activation arrives as an event, before any key would.
    QCoreApplication::processEvents();
    afterInner = QApplication::focusWidget();
    QTest::keyClick(test::focusOf(outer), Qt::Key_Escape);
  });
  lib.SMENU({"a", "b"}, ru("Список"), 1);
  ASSERT_NE(outerFocus, nullptr);
  EXPECT_EQ(afterInner, outerFocus);
}

// The main window after an action: active again, and Esc there ends the program.
TEST(MainWindowFocus, EscapeWorksAfterAnActionWithDialogs) {
  mossui::QtLibrary lib;
  mossui::MainWindow main(QStringLiteral("Vetrol: Фактические расходы"), QColor(0, 124, 178));
  main.show();
  main.activateWindow();
  main.setFocus();
  QCoreApplication::processEvents();
  {
    auto guard = escapeEveryDialog();
    mossui::MainWindow::runAction([&] {
      lib.GOD();
      lib.ERRORBOX({ru("Ошибка")});
    });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &main);
  QTest::keyClick(test::focusOf(&main), Qt::Key_Escape);
  EXPECT_TRUE(main.closed());
}

}  // namespace
