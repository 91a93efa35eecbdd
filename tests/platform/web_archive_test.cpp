/*
 * Hands whole messages to readWebArchive as strings and checks the parts that come back, which of
 * them page() picks, and which one find() gives for a reference written in the page. Further cases
 * feed it plain HTML and damaged input, and the two transfer decoders are also called directly.
 * Bodies are compared as bytes after transfer decoding but before any conversion of the character
 * set, so charset has to be read together with body.
 */
#include "platform/web_archive.h"

#include <gtest/gtest.h>

#include <string>

using namespace zatrax::platform;

namespace {

// A web archive as a desktop browser saves one: the page quoted-printable in a
// single-byte code page, a picture by Content-Location and one by Content-ID.
const std::string kSaved =
    "From: <Saved by a browser>\r\n"
    "Subject: Page\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related;\r\n"
    "\ttype=\"text/html\";\r\n"
    "\tboundary=\"----=_NextPart_000_0000_01D5\"\r\n"
    "\r\n"
    "This is a multi-part message in MIME format.\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01D5\r\n"
    "Content-Type: text/html;\r\n"
    "\tcharset=\"windows-1251\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "Content-Location: file:///C:/ZATRAX/DB/ZATRAX.htm\r\n"
    "\r\n"
    "<html><body><h1>=D1=EF=F0=E0=E2=EA=E0</h1><img src=3D\"images/a.png\"><img src=3D\"cid:pic2@x\">=\r\n"
    "</body></html>\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01D5\r\n"
    "Content-Type: image/png\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Location: file:///C:/ZATRAX/DB/images/a.png\r\n"
    "\r\n"
    "iVBORw0K\r\n"
    "GgoAAA==\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01D5\r\n"
    "Content-Type: image/gif\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-ID: <pic2@x>\r\n"
    "\r\n"
    "R0lGODlh\r\n"
    "\r\n"
    "------=_NextPart_000_0000_01D5--\r\n";

TEST(WebArchive, ReadsThePageAndItsPictures) {
  WebArchive a = readWebArchive(kSaved);
  ASSERT_EQ(a.parts.size(), 3u);
  // A null page means that the archive has none, so the pointer is asserted before it is used.
  const WebPart* page = a.page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->charset, "windows-1251");
  // The heading stays in its single-byte code page: =D1 becomes the one byte D1, not a UTF-8
  // sequence.
  EXPECT_EQ(page->body,
            "<html><body><h1>\xD1\xEF\xF0\xE0\xE2\xEA\xE0</h1><img src=\"images/a.png\"><img src=\"cid:pic2@x\">"
            "</body></html>\r\n")
      << "soft line break joined, =3D decoded, the delimiter's line break left out";
  const WebPart* png = a.find("images/a.png");
  ASSERT_NE(png, nullptr);
  // The length is given because the text ends in two zero bytes, which a plain literal would cut
  // off. The two base64 lines give 6 and 4 bytes, and the line break between them is skipped.
  EXPECT_EQ(png->body, std::string("\x89PNG\r\n\x1A\n\0\0", 10));
  // Comparing pointers shows that each spelling of the reference leads to the very same part, not
  // to an equal copy.
  EXPECT_EQ(a.find("./images/a.png"), png);
  EXPECT_EQ(a.find("file:///C:/ZATRAX/DB/images/a.png"), png);
  // The header has the identifier in angle brackets and the reference has it after "cid:"; both
  // are stripped before comparing.
  const WebPart* gif = a.find("cid:pic2@x");
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->body.substr(0, 6), "GIF89a");
  EXPECT_EQ(a.find("a.png"), png) << "a name that ends a location after a slash";
  EXPECT_EQ(a.find("mages/a.png"), nullptr) << "but not a piece of a name";
  EXPECT_EQ(a.find("cid:other"), nullptr);
  // The GIF part has no Content-Location, so an empty reference must not match that empty field.
  EXPECT_EQ(a.find(""), nullptr);
}

TEST(WebArchive, LineFeedsAloneAndNestedParts) {
  std::string mht =
      "MIME-Version: 1.0\n"
      "Content-Type: multipart/related; boundary=OUT\n\n"
      "--OUT\n"
      "Content-Type: multipart/alternative; boundary=\"IN\"\n\n"
      "--IN\n"
      "Content-Type: text/plain\n\n"
      "plain\n"
      "--IN\n"
      "Content-Type: TEXT/HTML; Charset=UTF-8\n\n"
      "<p>страница</p>\n"
      "--IN--\n"
      "--OUT--\n";
  WebArchive a = readWebArchive(mht);
  // Only the leaves count: the inner multipart is replaced by its two texts. The plain text comes
  // first, so page() has to choose by type and not by position.
  ASSERT_EQ(a.parts.size(), 2u);
  ASSERT_NE(a.page(), nullptr);
  EXPECT_EQ(a.page()->body, "<p>страница</p>");
  // The type and the parameter name are matched whatever their case, and the charset is stored in
  // lower case.
  EXPECT_EQ(a.page()->charset, "utf-8");
}

TEST(WebArchive, APlainHtmlFileIsOnePage) {
  // The second text has a colon in its first line, as a header line does, and must still be taken
  // for HTML. The empty text gives one page with an empty body, not an archive without parts.
  for (std::string html : {std::string("<!DOCTYPE html><html><body>x</body></html>"),
                           std::string("<html xmlns:o=\"urn:x\"><body>x</body></html>"), std::string()}) {
    WebArchive a = readWebArchive(html);
    ASSERT_EQ(a.parts.size(), 1u) << html;
    ASSERT_NE(a.page(), nullptr) << html;
    EXPECT_EQ(a.page()->body, html);
  }
}

struct BrokenCase {
  const char* name;
  std::string bytes;
  bool page;
};

class WebArchiveDamaged : public ::testing::TestWithParam<BrokenCase> {};

// Damaged archives are read as far as they go, and never crash or hang.
TEST_P(WebArchiveDamaged, IsReadAsFarAsItGoes) {
  // Returning at all is half of the check; beyond that only the presence of a page is compared,
  // not its body.
  WebArchive a = readWebArchive(GetParam().bytes);
  EXPECT_EQ(a.page() != nullptr, GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebArchiveDamaged,
    ::testing::Values(
        BrokenCase{"NoClosingDelimiter",
                   "Content-Type: multipart/related; boundary=B\r\n\r\n--B\r\nContent-Type: text/html\r\n\r\n<p>", true},
        BrokenCase{"NoBoundary", "Content-Type: multipart/related\r\n\r\n--B\r\nContent-Type: text/html\r\n\r\nx", false},
        BrokenCase{"OnlyAPicture",
                   "Content-Type: multipart/related; boundary=B\r\n\r\n--B\r\nContent-Type: image/png\r\n\r\nx\r\n--B--",
                   false},
        BrokenCase{"HeadersOnly", "MIME-Version: 1.0\r\nContent-Type: text/html", true},
        BrokenCase{"BadEncodings",
                   "Content-Type: multipart/related; boundary=B\r\n\r\n--B\r\nContent-Type: text/html\r\n"
                   "Content-Transfer-Encoding: quoted-printable\r\n\r\n=ZZ=\r\n--B\r\nContent-Type: image/png\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n%%%===\r\n--B--",
                   true},
        BrokenCase{"DeepNesting",
                   [] {
                     std::string s;
                     // Each round opens a part whose own headers start the next multipart, so the
                     // HTML lies 40 levels down. No page is expected, which means that reading
                     // gives up before that depth.
                     for (int i = 0; i < 40; ++i)
                       s += "Content-Type: multipart/mixed; boundary=B" + std::to_string(i) + "\r\n\r\n--B" +
                            std::to_string(i) + "\r\n";
                     return s + "Content-Type: text/html\r\n\r\nx";
                   }(),
                   false}),
    [](const ::testing::TestParamInfo<BrokenCase>& i) { return std::string(i.param.name); });

TEST(WebArchiveDecoding, Base64AndQuotedPrintable) {
  EXPECT_EQ(decodeBase64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(decodeBase64("Zg=="), "f");
  // The letters after '=' are valid base64 themselves, so "fo" shows that the padding ends the
  // data.
  EXPECT_EQ(decodeBase64("Zm8=ignored"), "fo");
  // "=3D" gives '=', while '=' before CR LF or before LF alone vanishes together with the line
  // break.
  EXPECT_EQ(decodeQuotedPrintable("a=3Db=\r\nc=\nd"), "a=bcd");
  // The first '=' is followed by no hex digit and the second by just one before the text ends.
  EXPECT_EQ(decodeQuotedPrintable("50=% =4"), "50=% =4") << "a lone '=' stays";
  EXPECT_EQ(decodeQuotedPrintable("=d0=9f"), "\xD0\x9F") << "lower-case hex digits too";
}

}  // namespace
