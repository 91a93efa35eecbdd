/*
 * Reads a help file whole, splits it into parts and keeps the main page as decoded text. load()
 * fills the members that title() and resource() read. The charset comes from the page's part, then
 * from its meta tag, and is otherwise UTF-8.
 */
#include "mossui/help/help_document.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include "mossui/text.h"

namespace zatrax::mossui {
namespace {

// The charset a page names in <meta charset="..."> or <meta ... content="...; charset=...">.
std::string metaCharset(const std::string& page) {
  static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_:.-]+)"),
                                     QRegularExpression::CaseInsensitiveOption);
  // Latin-1 turns each byte into one character, so the tag can be looked for before the charset is
  // known; the search stops at 4096 bytes.
  QString head = QString::fromLatin1(page.data(), static_cast<qsizetype>(std::min<std::size_t>(page.size(), 4096)));
  auto m = re.match(head);
  return m.hasMatch() ? m.captured(1).toLower().toStdString() : std::string();
}

QString decode(const std::string& bytes, std::string charset) {
  if (charset.empty()) charset = metaCharset(bytes);
  if (charset == "cp866" || charset == "ibm866" || charset == "866") return toQ(platform::Text(bytes));
  if (!charset.empty() && charset != "utf-8" && charset != "utf8") {
    QStringDecoder decoder(charset.c_str());
    // A charset name Qt does not know gives an invalid decoder, and the page is then read as
    // UTF-8.
    if (decoder.isValid()) return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

bool HelpDocument::load(const std::filesystem::path& file) {
  file_ = file;
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  archive_ = platform::readWebArchive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  const platform::WebPart* page = archive_.page();
  if (!page) return false;
  html_ = decode(page->body, page->charset);
  return true;
}

QString HelpDocument::title() const {
  // The class [^<] also takes line breaks, so a title spread over several lines is found.
  static const QRegularExpression re(QStringLiteral("<title[^>]*>([^<]*)</title>"),
                                     QRegularExpression::CaseInsensitiveOption);
  auto m = re.match(html_);
  return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QByteArray HelpDocument::resource(const QUrl& url) const {
  // A part may be stored under the readable or the percent-encoded form of its address, so both
  // are tried.
  const platform::WebPart* part = archive_.find(url.toString().toStdString());
  if (!part) part = archive_.find(url.toEncoded().toStdString());
  if (!part) return {};
  // The bytes are copied, so the result does not depend on the archive's lifetime.
  return QByteArray(part->body.data(), static_cast<qsizetype>(part->body.size()));
}

}  // namespace zatrax::mossui
