/*
 * A text view that asks the help document for a picture or style sheet before falling back to Qt's
 * own lookup, and that finds and scrolls to anchored blocks. It holds the document by reference,
 * so the document must outlive it.
 */
#include "mossui/help/help_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>

#include "mossui/help/help_document.h"

namespace zatrax::mossui {

HelpBrowser::HelpBrowser(const HelpDocument& document, QWidget* parent) : QTextBrowser(parent), document_(document) {
  setObjectName(QStringLiteral("helpText"));
  // A plain HTML page finds its pictures beside it, as a browser would.
  setSearchPaths({QFileInfo(QString::fromStdString(document.file().string())).absolutePath()});
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  QByteArray bytes = document_.resource(name);
  if (!bytes.isEmpty()) {
    if (type == QTextDocument::ImageResource) {
      QImage image;
      if (image.loadFromData(bytes)) return image;
      return {};
    }
    return bytes;
  }
  return QTextBrowser::loadResource(type, name);
}

QTextBlock HelpBrowser::anchorBlock(const QString& name) const {
  if (name.isEmpty()) return {};
  // Anchors sit in the character formats of a block's fragments, so these are searched in document
  // order.
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(name)) return b;
  return {};
}

void HelpBrowser::showBlock(const QTextBlock& block) {
  if (!block.isValid()) return;
  QTextCursor c(block);
  setTextCursor(c);
  // Setting the cursor scrolls just far enough to make it visible; the scroll bar then brings the
  // block to the top, as far as its maximum allows.
  QRectF r = document()->documentLayout()->blockBoundingRect(block);
  verticalScrollBar()->setValue(static_cast<int>(r.top()));
}

}  // namespace zatrax::mossui
