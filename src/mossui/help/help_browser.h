#pragma once
// The text part of the help window: a read-only rich-text view whose pictures and
// style sheets come from the help file's own parts (or, for a plain HTML file, from
// the folder beside it).
#include <QTextBrowser>

namespace zatrax::mossui {

class HelpDocument;

class HelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HelpBrowser(const HelpDocument& document, QWidget* parent = nullptr);

  QVariant loadResource(int type, const QUrl& name) override;
  /// The first block that carries the anchor `name`; an invalid block when none does.
  QTextBlock anchorBlock(const QString& name) const;
  /// Scrolls so that `block` stands at the top and puts the cursor there.
  void showBlock(const QTextBlock& block);

 private:
  const HelpDocument& document_;
};

}  // namespace zatrax::mossui
