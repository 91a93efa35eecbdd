#pragma once
// Single-file web archives (MHTML, "*.mht"): a MIME message whose parts are a web page
// and the pictures and style sheets it refers to. Reading is forgiving, as browsers are:
// a file that is no MIME message at all is taken as one HTML page, and damaged parts
// are read as far as they go. Nothing here throws on bad input.
#include <string>
#include <string_view>
#include <vector>

namespace zatrax::platform {

/// One part of the archive, its body decoded (base64, quoted-printable or as stored).
struct WebPart {
  std::string contentType;  ///< lower case, e.g. "text/html", "image/png"
  std::string charset;      ///< lower case, empty when the part names none
  std::string location;     ///< Content-Location as written (may be empty)
  std::string contentId;    ///< Content-ID without its angle brackets (may be empty)
  std::string body;
};

struct WebArchive {
  std::vector<WebPart> parts;

  /// The page to show: the first text/html part; nullptr when there is none.
  const WebPart* page() const;
  /// The part a reference of the page names: "cid:ID", a Content-Location written
  /// in full, or a name relative to the page ("images/a.png" finds
  /// "file:///C:/X/images/a.png"). Nullptr when no part answers.
  const WebPart* find(std::string_view reference) const;
};

/// Reads the bytes of a web archive (or of a plain HTML file).
WebArchive readWebArchive(std::string_view bytes);

/// Decoders, also for tests: invalid characters are skipped (base64) or kept (a "="
/// not followed by two hex digits in quoted-printable).
std::string decodeBase64(std::string_view text);
std::string decodeQuotedPrintable(std::string_view text);

}  // namespace zatrax::platform
