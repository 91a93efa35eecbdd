#pragma once
// The question "Папка программы" at start: the last folder, another existing program
// folder or a new one. Keyboard first: Alt+letter or the arrows pick an offer, typing
// in a path picks its offer, Enter opens, Esc leaves.
#include <QDialog>

#include <optional>

#include "ui/library.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zatrax::mossui {

class FolderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FolderDialog(const ui::FolderQuestion& question, QWidget* parent = nullptr);
  /// Shows the dialog modally: the offer taken with its folder, nullopt on Esc.
  std::optional<ui::FolderAnswer> ask();

  QRadioButton* lastOffer() const { return last_; }
  QRadioButton* existingOffer() const { return existing_; }
  QRadioButton* newOffer() const { return new_; }
  QLineEdit* existingPath() const { return existingPath_; }
  QLineEdit* newPath() const { return newPath_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void browse(QLineEdit* path, QRadioButton* offer);

  ui::FolderQuestion question_;
  QRadioButton* last_;
  QRadioButton* existing_;
  QRadioButton* new_;
  QLineEdit* existingPath_;
  QLineEdit* newPath_;
  QPushButton* open_ = nullptr;
};

}  // namespace zatrax::mossui
