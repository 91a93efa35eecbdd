#pragma once
// The program's file dialog, for saving and for opening: Qt's own dialog (the same
// under every desktop, Russian with Qt's translations, sizes and dates in Russian
// whatever the system's locale: mossui/dialogs/russian_details.h), its list columns as
// wide as their texts, so that neither "Компьютер" nor "Книга Excel" is cut.
#include <QString>
#include <QWidget>

namespace zatrax::mossui {

enum class FileMode { Save, Open };

/// The chosen file, or an empty string when cancelled. `start` is a file name (with
/// its folder) or a folder; `filter` as QFileDialog takes it, empty for any file.
QString askFileName(QWidget* parent, FileMode mode, const QString& title, const QString& start,
                    const QString& filter = QString());

/// The folder chosen from `start`, or an empty string when cancelled; the same dialog,
/// folders only.
QString askFolder(QWidget* parent, const QString& title, const QString& start);

}  // namespace zatrax::mossui
