#include "mossui/focus/latin_mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace zatrax::mossui {
namespace {

// The mnemonic of a text ("&Файл") as the upper-case letter, null when it has none.
QChar mnemonicOf(const QString& text) {
  const QKeySequence seq = QKeySequence::mnemonic(text);
  if (seq.isEmpty()) return {};
  return QChar(static_cast<char16_t>(seq[0].key())).toUpper();
}

bool usable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

}  // namespace

void LatinMnemonics::install() {
  static LatinMnemonics* installed = nullptr;
  if (installed || !qApp) return;
  installed = new LatinMnemonics(qApp);
  qApp->installEventFilter(installed);
}

QChar LatinMnemonics::cyrillicOnSameKey(int latinKey) {
  // ЙЦУКЕН over QWERTY, row by row.
  static const struct {
    int key;
    char16_t letter;
  } keys[] = {
      {Qt::Key_Q, u'Й'}, {Qt::Key_W, u'Ц'}, {Qt::Key_E, u'У'}, {Qt::Key_R, u'К'}, {Qt::Key_T, u'Е'},
      {Qt::Key_Y, u'Н'}, {Qt::Key_U, u'Г'}, {Qt::Key_I, u'Ш'}, {Qt::Key_O, u'Щ'}, {Qt::Key_P, u'З'},
      {Qt::Key_BracketLeft, u'Х'}, {Qt::Key_BracketRight, u'Ъ'},
      {Qt::Key_A, u'Ф'}, {Qt::Key_S, u'Ы'}, {Qt::Key_D, u'В'}, {Qt::Key_F, u'А'}, {Qt::Key_G, u'П'},
      {Qt::Key_H, u'Р'}, {Qt::Key_J, u'О'}, {Qt::Key_K, u'Л'}, {Qt::Key_L, u'Д'}, {Qt::Key_Semicolon, u'Ж'},
      {Qt::Key_Apostrophe, u'Э'},
      {Qt::Key_Z, u'Я'}, {Qt::Key_X, u'Ч'}, {Qt::Key_C, u'С'}, {Qt::Key_V, u'М'}, {Qt::Key_B, u'И'},
      {Qt::Key_N, u'Т'}, {Qt::Key_M, u'Ь'}, {Qt::Key_Comma, u'Б'}, {Qt::Key_Period, u'Ю'},
      {Qt::Key_QuoteLeft, u'Ё'},
  };
  for (const auto& k : keys)
    if (k.key == latinKey) return QChar(k.letter);
  return {};
}

bool LatinMnemonics::press(QWidget* window, QChar letter) {
  if (!window || letter.isNull()) return false;
  for (auto* bar : window->findChildren<QMenuBar*>()) {
    if (!usable(bar)) continue;
    for (QAction* a : bar->actions())
      if (a->isVisible() && a->isEnabled() && a->menu() && mnemonicOf(a->text()) == letter) {
        bar->setActiveAction(a);
        // Opened on its first item, as the letter in the Russian layout opens it.
        for (QAction* item : a->menu()->actions())
          if (!item->isSeparator() && item->isEnabled()) {
            a->menu()->setActiveAction(item);
            break;
          }
        return true;
      }
  }
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    if (!usable(b) || b->window() != window || mnemonicOf(b->text()) != letter) continue;
    // As the toolkit's own mnemonic does: the focus to the button, a checked one stays so.
    if (b->focusPolicy() != Qt::NoFocus) b->setFocus(Qt::ShortcutFocusReason);
    if (!b->isCheckable() || !b->isChecked()) b->click();
    return true;
  }
  for (auto* l : window->findChildren<QLabel*>()) {
    if (!usable(l) || l->window() != window || !l->buddy() || mnemonicOf(l->text()) != letter) continue;
    l->buddy()->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return false;
}

bool LatinMnemonics::eventFilter(QObject* watched, QEvent* event) {
  // A key press reaches a widget only when no shortcut took it: in the Cyrillic layout
  // the toolkit's own mnemonics have answered by then.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
      const QChar letter = cyrillicOnSameKey(key->key());
      auto* widget = static_cast<QWidget*>(watched);
      // A menu that is open belongs to the main window's menu bar.
      QWidget* window = qobject_cast<QMenu*>(widget) && QApplication::activeWindow() ? QApplication::activeWindow()
                                                                                      : widget->window();
      if (!letter.isNull() && press(window, letter)) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zatrax::mossui
