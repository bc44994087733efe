"""Checks HTML pages as a strict reader would: each parses without a single
error (html5lib, strict), each inline <svg> is well-formed XML, and nothing
in them refers outside the page (no script, no src, no href but to a
fragment, no url() or @import in styles, no address with a scheme).

usage: check_html.py PAGE.html...
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

import html5lib

OUTSIDE = [
    (re.compile(r"<script", re.I), "a script"),
    (re.compile(r"\bsrc\s*=", re.I), "a src attribute"),
    (re.compile(r"""\bhref\s*=\s*["']?(?!#)""", re.I), "an href to outside the page"),
    (re.compile(r"url\s*\(", re.I), "a url() in a style"),
    (re.compile(r"@import", re.I), "an @import"),
    (re.compile(r"<(link|iframe|object|embed|img|base)\b", re.I), "an element that loads"),
    (re.compile(r"[a-z][a-z0-9+.-]*://", re.I), "an address"),
]


def check(path):
    faults = []
    with open(path, "rb") as page:
        data = page.read()
    try:
        html5lib.HTMLParser(strict=True).parse(data)
    except html5lib.html5parser.ParseError as error:
        faults.append("not strict HTML: %s" % error)
    text = data.decode("utf-8")
    drawings = re.findall(r"<svg\b.*?</svg>", text, re.S)
    if not drawings:
        faults.append("no inline <svg>")
    for number, drawing in enumerate(drawings, 1):
        try:
            ElementTree.fromstring(drawing)
        except ElementTree.ParseError as error:
            faults.append("drawing %d is not XML: %s" % (number, error))
    for pattern, what in OUTSIDE:
        found = pattern.search(text)
        if found:
            line = text.count("\n", 0, found.start()) + 1
            faults.append("%s on line %d" % (what, line))
    return ["%s: %s" % (path, fault) for fault in faults]


def main():
    faults = [fault for path in sys.argv[1:] for fault in check(path)]
    for fault in faults:
        print("FAIL:", fault)
    print("%d pages, %d faults" % (len(sys.argv) - 1, len(faults)))
    return 1 if faults or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
