#!/usr/bin/env python3
"""Builds the help file ZATRAX.mht from the user guide's source (docs/guide).

    make_help_file.py GUIDE_DIR --mht OUT.mht [--cpp OUT.cpp] [--html OUT.html]

The guide is a set of Markdown files read in name order, with pictures under
images/. Only the part of Markdown the guide uses is understood:

    # Heading {#anchor}        headings of levels 1 to 4, an anchor optional
    paragraph lines            joined into one paragraph
    - item / 1. item           lists; an indented "- " line makes a nested list
    | a | b |                  tables (the second line is the |---| rule)
    ```                        preformatted text (report samples), as written
    > text                     a note
    ![caption](images/x.png)   a picture on a line of its own
    **bold**, `code`, [text](#anchor)   inside any text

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
from email import policy
from email.header import Header
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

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


def inline(text):
    """Inline Markdown of one piece of text to HTML."""
    out = []
    pos = 0
    for m in re.finditer(r"`([^`]+)`", text):
        out.append(inline_plain(text[pos:m.start()]))
        out.append("<code>" + html.escape(m.group(1), quote=False) + "</code>")
        pos = m.end()
    out.append(inline_plain(text[pos:]))
    return "".join(out)


def inline_plain(text):
    t = html.escape(text, quote=False)
    t = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", t)
    t = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)",
               lambda m: '<a href="%s">%s</a>' % (html.escape(m.group(2)), m.group(1)), t)
    return t


class Page:
    def __init__(self, guide_dir):
        self.dir = guide_dir
        self.body = []
        self.ids = {}
        self.links = []
        self.pictures = {}  # name -> bytes
        self.chapters = []  # (id, text) of level-1 headings
        self.auto = 0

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
        lines = path.read_text(encoding="utf-8").split("\n")
        i = 0
        where = path.name
        para = []

        def flush():
            if para:
                self.body.append("<p>" + inline(" ".join(para)) + "</p>")
                para.clear()

        while i < len(lines):
            line = lines[i].rstrip()
            loc = "%s:%d" % (where, i + 1)
            if not line.strip():
                flush()
                i += 1
                continue
            if line.startswith("```"):
                flush()
                i += 1
                block = []
                while i < len(lines) and not lines[i].startswith("```"):
                    block.append(lines[i].rstrip())
                    i += 1
                if i >= len(lines):
                    raise GuideError("%s: preformatted text without its closing ```" % loc)
                i += 1
                self.body.append("<pre>" + html.escape("\n".join(block), quote=False) + "</pre>")
                continue
            m = re.match(r"^(#{1,4})\s+(.*?)(?:\s+\{#([A-Za-z0-9_-]+)\})?$", line)
            if m:
                flush()
                level = len(m.group(1))
                ident = self.anchor(m.group(3), loc)
                text = m.group(2)
                if level == 1:
                    self.chapters.append((ident, text))
                self.body.append('<h%d id="%s"><a name="%s"></a>%s</h%d>' % (level, ident, ident, inline(text), level))
                i += 1
                continue
            m = re.match(r"^!\[([^\]]*)\]\(([^)\s]+)\)$", line.strip())
            if m:
                flush()
                self.picture(m.group(2), m.group(1), loc)
                i += 1
                continue
            if line.startswith("|"):
                flush()
                rows = []
                while i < len(lines) and lines[i].startswith("|"):
                    rows.append(lines[i].rstrip())
                    i += 1
                self.table(rows, loc)
                continue
            if line.startswith(">"):
                flush()
                note = []
                while i < len(lines) and lines[i].startswith(">"):
                    note.append(lines[i][1:].strip())
                    i += 1
                paras = " ".join(note).split(" \\\\ ")
                self.body.append('<blockquote>' + "".join("<p>" + inline(p) + "</p>" for p in paras) + "</blockquote>")
                continue
            if re.match(r"^(- |\d+\. )", line):
                flush()
                i = self.list_block(lines, i, loc)
                continue
            para.append(line.strip())
            i += 1
        flush()

    def list_block(self, lines, i, loc):
        ordered = bool(re.match(r"^\d+\. ", lines[i]))
        tag = "ol" if ordered else "ul"
        items = []  # each: [text, [subitems]]
        while i < len(lines):
            line = lines[i].rstrip()
            top = re.match(r"^(- |\d+\. )(.*)$", line)
            sub = re.match(r"^\s{2,}- (.*)$", line)
            if top and bool(re.match(r"^\d+\. ", line)) == ordered:
                items.append([top.group(2).strip(), []])
            elif sub and items:
                items[-1][1].append(sub.group(1).strip())
            elif line.startswith("  ") and line.strip() and items:
                if items[-1][1]:
                    items[-1][1][-1] += " " + line.strip()
                else:
                    items[-1][0] += " " + line.strip()
            else:
                break
            i += 1
        out = ["<%s>" % tag]
        for text, subs in items:
            li = "<li>" + inline(text)
            if subs:
                li += "<ul>" + "".join("<li>" + inline(s) + "</li>" for s in subs) + "</ul>"
            out.append(li + "</li>")
        out.append("</%s>" % tag)
        self.body.append("".join(out))
        return i

    def table(self, rows, loc):
        def cells(row):
            row = row.strip()
            if row.startswith("|"):
                row = row[1:]
            if row.endswith("|"):
                row = row[:-1]
            return [c.strip() for c in row.split("|")]

        if len(rows) < 2 or not re.match(r"^\|[\s:|-]+\|?$", rows[1]):
            raise GuideError("%s: a table needs a heading line and a |---| line" % loc)
        head = cells(rows[0])
        out = ['<table border="1" cellspacing="0" cellpadding="4" width="100%">',
               "<tr>" + "".join("<th>" + inline(c) + "</th>" for c in head) + "</tr>"]
        for r in rows[2:]:
            c = cells(r)
            if len(c) != len(head):
                raise GuideError("%s: a table row has %d cells, the heading %d" % (loc, len(c), len(head)))
            out.append("<tr>" + "".join("<td>" + inline(x) + "</td>" for x in c) + "</tr>")
        out.append("</table>")
        self.body.append("".join(out))

    def picture(self, name, caption, loc):
        path = self.dir / name
        if not path.is_file():
            raise GuideError("%s: no picture %s" % (loc, name))
        data = path.read_bytes()
        try:
            width, height = png_size(data)
        except GuideError as e:
            raise GuideError("%s: %s: %s" % (loc, name, e))
        self.pictures[name] = data
        if width > PICTURE_WIDTH:
            height = round(height * PICTURE_WIDTH / width)
            width = PICTURE_WIDTH
        self.body.append('<p class="pic"><img src="%s" width="%d" height="%d" alt="%s"></p>'
                         % (html.escape(name), width, height, html.escape(caption)))
        if caption:
            self.body.append('<p class="caption">' + inline(caption) + "</p>")

    def check_links(self):
        for m in re.finditer(r'href="#([^"]+)"', "".join(self.body)):
            if m.group(1) not in self.ids:
                raise GuideError("a link to #%s, which no heading carries" % m.group(1))

    def html(self):
        toc = ['<p><b>Содержание</b></p><ol>']
        for ident, text in self.chapters:
            toc.append('<li><a href="#%s">%s</a></li>' % (ident, inline(text)))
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
