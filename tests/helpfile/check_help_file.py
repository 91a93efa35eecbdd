#!/usr/bin/env python3
"""Checks that a built help file is a valid single-file web archive.

    check_help_file.py ZATRAX.mht

Python's email package must parse it without defects as multipart/related with the
page as its first part; every line ends with CR LF; the boundary opens every part and
closes the message; every picture the page refers to is a part of the archive and is a
whole PNG; every link inside the page leads to an anchor of the page.
"""
import email
import email.policy
import html.parser
import re
import sys
import urllib.parse


class Refs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.images, self.links, self.anchors = [], [], set()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "img":
            self.images.append(a.get("src", ""))
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        for key in ("id", "name"):
            if key in a and (key == "id" or tag == "a"):
                self.anchors.add(a[key])


def fail(msg):
    print("check_help_file: " + msg, file=sys.stderr)
    sys.exit(1)


def main(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    if re.search(rb"(?<!\r)\n", data) or re.search(rb"\r(?!\n)", data):
        fail("a line end other than CR LF")
    msg = email.message_from_bytes(data, policy=email.policy.default)
    if msg.defects:
        fail("defects in the message: %r" % msg.defects)
    if msg.get_content_type() != "multipart/related":
        fail("not multipart/related but " + msg.get_content_type())
    if msg.get_param("type") != "text/html":
        fail("the related type is not text/html")
    boundary = msg.get_boundary()
    lines = data.split(b"\r\n")
    opens = sum(1 for l in lines if l == b"--" + boundary.encode())
    closes = sum(1 for l in lines if l == b"--" + boundary.encode() + b"--")
    parts = list(msg.iter_parts())
    if opens != len(parts) or closes != 1:
        fail("%d parts but %d opening and %d closing boundaries" % (len(parts), opens, closes))
    for p in parts:
        if p.defects:
            fail("defects in a part: %r" % p.defects)
    page = parts[0]
    if page.get_content_type() != "text/html":
        fail("the first part is not the page")
    base = page["Content-Location"]
    if not base:
        fail("the page has no Content-Location")
    text = page.get_content()
    if "<html" not in text or "</html>" not in text:
        fail("the page is not a whole HTML document")
    by_location = {p["Content-Location"]: p for p in parts[1:]}
    refs = Refs()
    refs.feed(text)
    if not refs.images:
        fail("the page has no pictures")
    for src in refs.images:
        where = urllib.parse.urljoin(base, src)
        part = by_location.get(where)
        if part is None:
            fail("picture %s (%s) is not in the archive" % (src, where))
        body = part.get_content()
        if part.get_content_type() != "image/png" or body[:8] != b"\x89PNG\r\n\x1a\n" or not body.endswith(
                b"IEND\xaeB`\x82"):
            fail("picture %s is not a whole PNG" % src)
    for href in refs.links:
        if href.startswith("#") and href[1:] not in refs.anchors:
            fail("a link to %s, which the page lacks" % href)
    print("check_help_file: %d parts, %d pictures, %d links: valid" % (len(parts), len(refs.images), len(refs.links)))


if __name__ == "__main__":
    main(sys.argv[1])
