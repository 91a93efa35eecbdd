/*
 * Turns the bytes of a web archive into a flat list of decoded parts and looks parts up in it.
 * Input that does not look like a MIME message becomes one HTML part. The rest goes to readPart,
 * which splits headers from body and either decodes the body or gives it to readMultipart, which
 * calls readPart again for each piece. Header and parameter names are lowered while parsing, so
 * lookups must pass them in lower case. Bodies travel as views into the caller's bytes and are
 * copied when a WebPart is filled.
 */
#include "platform/web_archive.h"

#include <cctype>
#include <utility>

namespace zatrax::platform {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// One line of a text: [begin, end) without its line break; next is where the next line starts.
struct Line {
  std::size_t begin, end, next;
};

// For "a\r\nb" at 0 this gives begin 0, end 1, next 3. The test nl > pos keeps an empty line from
// looking at the character before it. A last line without a break has next equal to the text's
// size, which ends the callers' loops.
Line lineAt(std::string_view text, std::size_t pos) {
  std::size_t nl = text.find('\n', pos);
  if (nl == std::string_view::npos) return {pos, text.size(), text.size()};
  std::size_t end = nl > pos && text[nl - 1] == '\r' ? nl - 1 : nl;
  return {pos, end, nl + 1};
}

using Headers = std::vector<std::pair<std::string, std::string>>;

// Splits `text` into its header block and its body; folded header lines are joined.
std::pair<Headers, std::string_view> splitMessage(std::string_view text) {
  Headers headers;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Line l = lineAt(text, pos);
    std::string_view line = text.substr(l.begin, l.end - l.begin);
    pos = l.next;
    // pos is already past the blank line, so the body starts right after it; a text with no blank
    // line has an empty body.
    if (line.empty()) break;
    if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
      headers.back().second += ' ';
      headers.back().second += trimmed(line);
      continue;
    }
    std::size_t colon = line.find(':');
    // A line with no colon is skipped and does not end the headers.
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(lower(trimmed(line.substr(0, colon))), std::string(trimmed(line.substr(colon + 1))));
  }
  return {std::move(headers), text.substr(std::min(pos, text.size()))};
}

// The first header of that name wins; a missing one and an empty one both give an empty string.
std::string header(const Headers& h, std::string_view name) {
  for (const auto& [k, v] : h)
    if (k == name) return v;
  return {};
}

// "type/subtype; name=value; name=\"value\"": the type in lower case and the parameters.
struct ContentType {
  std::string type;
  std::vector<std::pair<std::string, std::string>> params;
  std::string param(std::string_view name) const {
    for (const auto& [k, v] : params)
      if (k == name) return v;
    return {};
  }
};

// Splits at semicolons outside quotes, then strips the quotes from each value: in
// `multipart/related; boundary="a;b"` the boundary comes out as a;b. Pieces without "=" are
// dropped.
ContentType parseContentType(std::string_view value) {
  ContentType ct;
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (char c : value) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += c;
  }
  ct.type = lower(trimmed(pieces.front()));
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view p = trimmed(pieces[i]);
    std::size_t eq = p.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view v = trimmed(p.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    ct.params.emplace_back(lower(trimmed(p.substr(0, eq))), std::string(v));
  }
  return ct;
}

// A text is taken as a MIME message when it begins with header lines and names a
// content type or a MIME version among them.
bool looksLikeMessage(std::string_view text) {
  Line first = lineAt(text, 0);
  std::string_view line = text.substr(first.begin, first.end - first.begin);
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  // A header name may hold only letters, digits and hyphens here, so HTML whose first line has a
  // colon, such as `<a href="x:y">`, is refused at its "<".
  for (char c : line.substr(0, colon))
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  auto [headers, body] = splitMessage(text);
  return !header(headers, "content-type").empty() || !header(headers, "mime-version").empty();
}

// Declared ahead because readMultipart and readPart call each other.
void readPart(std::string_view text, WebArchive& out, int depth);

void readMultipart(std::string_view body, const std::string& boundary, WebArchive& out, int depth) {
  if (boundary.empty()) return;
  const std::string open = "--" + boundary;
  // partBegin stays npos until the first delimiter, so text before it is not read as a part.
  std::size_t pos = 0, partBegin = std::string_view::npos;
  while (pos < body.size()) {
    Line l = lineAt(body, pos);
    std::string_view line = trimmed(body.substr(l.begin, l.end - l.begin));
    bool close = line == open + "--";
    if (line == open || close) {
      if (partBegin != std::string_view::npos) {
        // The line break before a delimiter belongs to the delimiter.
        std::size_t end = l.begin;
        // Takes off one line break, LF or CRLF; the comparison with partBegin keeps an empty part
        // from going negative in length.
        if (end > partBegin && body[end - 1] == '\n') --end;
        if (end > partBegin && body[end - 1] == '\r') --end;
        readPart(body.substr(partBegin, end - partBegin), out, depth + 1);
      }
      // Whatever follows the closing delimiter is ignored.
      if (close) return;
      partBegin = l.next;
    }
    pos = l.next;
  }
  // A last part without its closing delimiter is read as far as it goes.
  if (partBegin != std::string_view::npos && partBegin < body.size())
    readPart(body.substr(partBegin), out, depth + 1);
}

void readPart(std::string_view text, WebArchive& out, int depth) {
  // Bounds the recursion: the whole message is depth 0, and parts nested below depth 8 are dropped
  // without an error.
  if (depth > 8) return;
  auto [headers, body] = splitMessage(text);
  ContentType ct = parseContentType(header(headers, "content-type"));
  // A multipart container adds no entry of its own; its leaves go into out.parts in the order they
  // are met.
  if (ct.type.starts_with("multipart/")) {
    readMultipart(body, ct.param("boundary"), out, depth);
    return;
  }
  WebPart part;
  part.contentType = ct.type.empty() ? "text/plain" : ct.type;
  part.charset = lower(ct.param("charset"));
  part.location = header(headers, "content-location");
  std::string id(trimmed(header(headers, "content-id")));
  // "<img1>" is stored as "img1", the form in which find() compares it with the reference
  // "cid:img1".
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  part.contentId = id;
  std::string encoding = lower(trimmed(header(headers, "content-transfer-encoding")));
  if (encoding == "base64")
    part.body = decodeBase64(body);
  else if (encoding == "quoted-printable")
    part.body = decodeQuotedPrintable(body);
  else
    part.body = std::string(body);
  out.parts.push_back(std::move(part));
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Gathers six bits per character and puts out a byte whenever eight are there. "TWFu" has the
// values 19, 22, 5 and 46: after the second, 12 bits are held, the upper eight give 77 ("M") and 4
// remain. The first "=" ends the reading, and leftover bits, fewer than eight, are dropped.
std::string decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') break;
    else continue;
    // High bits shifted out of acc were already put out as bytes; at most 12 bits are pending at a
    // time.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\n') {  // soft line break
      i += 1;
    } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // "=41" gives 4 * 16 + 1 = 65, "A"; the index then skips both digits.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

WebArchive readWebArchive(std::string_view bytes) {
  WebArchive archive;
  if (looksLikeMessage(bytes))
    readPart(bytes, archive, 0);
  else
    archive.parts.push_back({"text/html", "", "", "", std::string(bytes)});
  return archive;
}

// The pointer leads into parts and holds only while that vector is unchanged.
const WebPart* WebArchive::page() const {
  for (const auto& p : parts)
    if (p.contentType == "text/html") return &p;
  return nullptr;
}

const WebPart* WebArchive::find(std::string_view reference) const {
  std::string_view ref = trimmed(reference);
  if (ref.empty()) return nullptr;
  // Only the "cid:" prefix ignores case; the ID must match exactly, and an unknown one is not
  // tried as a location.
  if (lower(ref.substr(0, 4)) == "cid:") {
    std::string_view id = ref.substr(4);
    for (const auto& p : parts)
      if (!p.contentId.empty() && p.contentId == id) return &p;
    return nullptr;
  }
  // Full matches are tried over all parts first, so that an earlier part that merely ends alike
  // cannot win.
  for (const auto& p : parts)
    if (p.location == ref) return &p;
  while (ref.starts_with("./")) ref.remove_prefix(2);
  for (const auto& p : parts) {
    std::string_view loc = p.location;
    if (loc.size() > ref.size() && loc.ends_with(ref)) {
      // The match must start at a path separator: "a.png" finds "images/a.png" but not
      // "images/ba.png".
      char before = loc[loc.size() - ref.size() - 1];
      if (before == '/' || before == '\\') return &p;
    }
  }
  return nullptr;
}

}  // namespace zatrax::platform
