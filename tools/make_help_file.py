#!/usr/bin/env python3
"""Builds the help file ZATRAX.mht from the user guide's source (docs/guide).

    make_help_file.py GUIDE_DIR --mht OUT.mht [--cpp OUT.cpp] [--html OUT.html]

The guide is a set of Markdown files read in name order, with pictures under
images/. Python-Markdown (Debian's python3-markdown) turns them into HTML, with its
tables, fenced code and attribute lists; what is the program's own is done here:

    # Heading {#anchor}        a section; without an anchor it gets razdel-N, and
                               every section also carries <a name> for the help window
    ![caption](images/x.png)   a picture on a line of its own: packed into the
                               archive, scaled down to PICTURE_WIDTH, its caption below
    [text](#anchor)            must lead to a section of the guide
    «text»                     a text of the program, as it says it (no emphasis)
    "   - item", "   | a |"    a list item's own lines, nested lists and tables,
                               indented by two or three blanks as the guide writes them

The result is a web archive (MIME multipart/related, CR LF line ends) holding the
page and every picture; --cpp also writes it as a C++ source that defines
zatrax::helpfile::helpFile(), so that the programs carry the guide with them.
Everything is deterministic: the same guide gives the same bytes.
"""
import argparse
import html
import pathlib
import re
import struct
import sys
import xml.etree.ElementTree as etree
from email import policy
from email.header import Header
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

import markdown
from markdown.extensions import Extension
from markdown.preprocessors import Preprocessor
from markdown.treeprocessors import Treeprocessor

TITLE = "ZATRAX — Фактические расходы. Руководство пользователя"
BOUNDARY = "----=_NextPart_ZATRAX_GUIDE_0001"
BASE = "file:///ZATRAX/DB/"
PAGE_NAME = "ZATRAX.htm"
PICTURE_WIDTH = 640  # pictures wider than this are shown scaled down to it

STYLE = """
body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 11pt; }
h1 { font-size: 17pt; color: #17456b; margin-top: 18px; }
h2 { font-size: 14pt; color: #17456b; margin-top: 14px; }
h3 { font-size: 12pt; color: #17456b; margin-top: 10px; }
h4 { font-size: 11pt; margin-top: 8px; }
pre { font-family: 'DejaVu Sans Mono', 'Courier New', monospace; font-size: 9pt;
      background-color: #f3f3ee; }
code { font-family: 'DejaVu Sans Mono', 'Courier New', monospace; }
th { background-color: #dde8f0; }
blockquote { background-color: #fff6d8; }
p.pic { text-align: center; }
p.caption { text-align: center; font-style: italic; }
"""


class GuideError(Exception):
    pass


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise GuideError("not a PNG picture")
    return struct.unpack(">II", data[16:24])


class ListIndent(Preprocessor):
    """The guide indents what belongs to a list item (its further lines, a nested list,
    a table) by two or three blanks; Python-Markdown wants four."""

    def run(self, lines):
        return [re.sub(r"^ {2,3}(?=\S)", "    ", line) for line in lines]


class QuotedTexts(Preprocessor):
    """A text of the program quoted in «...» is shown as the program says it: the
    asterisks of «*** ИТОГ ПО КБК» are no emphasis."""

    def run(self, lines):
        return [re.sub(r"«[^»]*»", lambda m: m.group(0).replace("*", "\\*"), line) for line in lines]


class Sections(Treeprocessor):
    """Anchors for every heading, the chapters for the contents, the pictures packed."""

    def __init__(self, md, page):
        super().__init__(md)
        self.page = page

    def run(self, root):
        for parent in list(root.iter()):
            for i, el in enumerate(list(parent)):
                if re.fullmatch(r"h[1-4]", el.tag):
                    self.section(el)
                elif el.tag == "p" and len(el) == 1 and el[0].tag == "img" and not (el.text or "").strip() \
                        and not (el[0].tail or "").strip():
                    caption = self.page.picture(el, el[0])
                    if caption is not None:
                        parent.insert(list(parent).index(el) + 1, caption)
                elif el.tag == "table":
                    el.attrib.update({"border": "1", "cellspacing": "0", "cellpadding": "4", "width": "100%"})

    def section(self, h):
        ident = self.page.anchor(h.get("id"), self.page.where)
        h.set("id", ident)
        mark = etree.Element("a", {"name": ident})
        mark.tail = h.text
        h.text = None
        h.insert(0, mark)
        if h.tag == "h1":
            self.page.chapters.append((ident, self.md.serializer(h).split("</a>", 1)[1].rsplit("</h1>", 1)[0]))


class GuideExtension(Extension):
    def __init__(self, page):
        super().__init__()
        self.page = page

    def extendMarkdown(self, md):
        md.preprocessors.register(ListIndent(md), "list_indent", 22)
        md.preprocessors.register(QuotedTexts(md), "quoted_texts", 21)
        md.treeprocessors.register(Sections(md, self.page), "sections", 0)


class Page:
    def __init__(self, guide_dir):
        self.dir = guide_dir
        self.body = []
        self.ids = {}
        self.pictures = {}  # name -> bytes
        self.chapters = []  # (id, HTML of the title) of level-1 headings
        self.auto = 0
        self.where = ""
        self.md = markdown.Markdown(extensions=["tables", "fenced_code", "attr_list", GuideExtension(self)],
                                    output_format="html")

    def anchor(self, wanted, where):
        if wanted:
            if wanted in self.ids:
                raise GuideError("%s: anchor #%s is used twice (first in %s)" % (where, wanted, self.ids[wanted]))
            self.ids[wanted] = where
            return wanted
        self.auto += 1
        name = "razdel-%d" % self.auto
        self.ids[name] = where
        return name

    def add_file(self, path):
        self.where = path.name
        self.md.reset()
        self.body.append(self.md.convert(path.read_text(encoding="utf-8")))

    def picture(self, p, img):
        """Packs the picture of `img` and sizes it; the caption's paragraph, if any."""
        name = img.get("src")
        caption = img.get("alt", "")
        path = self.dir / name
        if not path.is_file():
            raise GuideError("%s: no picture %s" % (self.where, name))
        data = path.read_bytes()
        try:
            width, height = png_size(data)
        except GuideError as e:
            raise GuideError("%s: %s: %s" % (self.where, name, e))
        self.pictures[name] = data
        if width > PICTURE_WIDTH:
            height = round(height * PICTURE_WIDTH / width)
            width = PICTURE_WIDTH
        p.set("class", "pic")
        img.attrib = {"src": name, "width": str(width), "height": str(height), "alt": caption}
        if not caption:
            return None
        below = etree.Element("p", {"class": "caption"})
        below.text = caption
        return below

    def check_links(self):
        for m in re.finditer(r'href="#([^"]+)"', "".join(self.body)):
            if m.group(1) not in self.ids:
                raise GuideError("a link to #%s, which no heading carries" % m.group(1))

    def html(self):
        toc = ['<p><b>Содержание</b></p><ol>']
        for ident, text in self.chapters:
            toc.append('<li><a href="#%s">%s</a></li>' % (ident, text))
        toc.append("</ol>")
        return ("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>%s</title>\n<style>%s</style>\n</head>\n<body>\n<p><b>%s</b></p>\n%s\n%s\n</body>\n</html>\n"
                % (html.escape(TITLE), STYLE, html.escape(TITLE), "".join(toc), "\n".join(self.body)))


def build_archive(page_html, pictures):
    msg = MIMEMultipart("related", boundary=BOUNDARY, type="text/html")
    msg["From"] = "<ZATRAX>"
    msg["Subject"] = Header(TITLE, "utf-8")
    msg.preamble = "This is a multi-part message in MIME format."
    part = MIMEText(page_html, "html", "utf-8")
    part["Content-Location"] = BASE + PAGE_NAME
    msg.attach(part)
    for name in sorted(pictures):
        img = MIMEImage(pictures[name], "png")
        img["Content-Location"] = BASE + name
        msg.attach(img)
    data = msg.as_bytes(policy=policy.compat32.clone(linesep="\r\n"))
    if BOUNDARY.encode() in page_html.encode("utf-8"):
        raise GuideError("the boundary occurs in the page")
    return data


def cpp_source(data):
    text = data.decode("ascii")
    out = ["// Generated by tools/make_help_file.py from docs/guide; do not edit.",
           '#include "helpfile/help_file.h"', "", "namespace zatrax::helpfile {", "namespace {", "",
           "const char kHelpFile[] ="]
    for line in text.split("\r\n")[:-1]:
        out.append('    "' + line.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?") + '\\r\\n"')
    out += ["    ;", "", "}  // namespace", "",
            "std::string_view helpFile() { return {kHelpFile, sizeof kHelpFile - 1}; }", "",
            "}  // namespace zatrax::helpfile", ""]
    return "\n".join(out)


def write_if_changed(path, data):
    path = pathlib.Path(path)
    if path.exists() and path.read_bytes() == data:
        return
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_bytes(data)
    tmp.replace(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("guide")
    ap.add_argument("--mht", required=True)
    ap.add_argument("--cpp")
    ap.add_argument("--html")
    args = ap.parse_args()
    guide = pathlib.Path(args.guide)
    page = Page(guide)
    files = sorted(guide.glob("*.md"))
    if not files:
        raise GuideError("no *.md files in %s" % guide)
    for f in files:
        if f.name.lower() == "readme.md":
            continue
        page.add_file(f)
    page.check_links()
    page_html = page.html()
    data = build_archive(page_html, page.pictures)
    if not data.endswith(b"\r\n") or re.search(rb"(?<!\r)\n", data):
        raise GuideError("line ends other than CR LF in the archive")
    write_if_changed(args.mht, data)
    if args.cpp:
        write_if_changed(args.cpp, cpp_source(data).encode("ascii"))
    if args.html:
        write_if_changed(args.html, page_html.encode("utf-8"))


if __name__ == "__main__":
    try:
        main()
    except GuideError as e:
        print("make_help_file: " + str(e), file=sys.stderr)
        sys.exit(1)
