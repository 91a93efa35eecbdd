#pragma once
// The help window (HELPVIEW): the guide's page with its pictures, a contents list of
// its sections beside it, search (Ctrl+F, F3 / Shift+F3), "Открыть в браузере" for
// the desktop's own viewer, and Esc to close.
#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zatrax::mossui {

class HelpBrowser;
class HelpDocument;

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  /// `document` must be loaded and outlive the window; `section` is an anchor of the
  /// page to open at (empty or unknown: the beginning).
  HelpWindow(const HelpDocument& document, const QString& section, QWidget* parent = nullptr);

  /// Scrolls to the section with that anchor; false when the page has none.
  bool openSection(const QString& anchor);
  /// Finds the search field's text after (or before) the cursor, going round the end
  /// of the page; false, with "Не найдено" shown, when it is nowhere.
  bool findNext(bool backward = false);
  /// Hands the file to the desktop's viewer; says so when there is none.
  void openInBrowser();

  QTreeWidget* contents() const { return contents_; }
  HelpBrowser* browser() const { return browser_; }
  QLineEdit* searchField() const { return search_; }
  QLabel* searchStatus() const { return status_; }

 private:
  // The window's parts, made once by the constructor, and their wiring.
  QHBoxLayout* makeBar();
  QSplitter* makePanes();
  void wirePanes();
  void wireKeys();

  void buildContents();
  int widestTitle() const;
  void syncContents();
  /// Makes the contents item of the section holding `position` current.
  void selectContentsFor(int position);
  void showEvent(QShowEvent* event) override;

  const HelpDocument& document_;
  HelpBrowser* browser_;
  QTreeWidget* contents_;
  QLineEdit* search_;
  QLabel* status_;
  bool syncing_ = false;
  QString pending_;  ///< the section to scroll to once the window is laid out
};

}  // namespace zatrax::mossui
