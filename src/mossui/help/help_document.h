#pragma once
// The help file as the help window shows it: the page of a web archive (or of a plain
// HTML file) decoded to text, and the pictures and style sheets the page refers to.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <filesystem>

#include "platform/web_archive.h"

namespace zatrax::mossui {

class HelpDocument {
 public:
  /// Reads the file; false when it cannot be read or holds no HTML page.
  bool load(const std::filesystem::path& file);

  const std::filesystem::path& file() const { return file_; }
  /// The page's HTML, decoded by the charset its part or its meta tag names (UTF-8
  /// when none; CP866 and the single-byte Windows code pages are known too).
  const QString& html() const { return html_; }
  /// The page's <title>, empty when it has none.
  QString title() const;
  /// The bytes of the part `url` names; empty when the archive has none.
  QByteArray resource(const QUrl& url) const;

 private:
  std::filesystem::path file_;
  platform::WebArchive archive_;
  QString html_;
};

}  // namespace zatrax::mossui
