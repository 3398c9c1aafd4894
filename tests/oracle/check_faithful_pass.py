#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a pass with no change against html5lib, a parser that follows the HTML standard,
reading with scripts on as a browser does: for every fixture page and a few hundred generated
pages, the page the pass writes reads as the page before did, but for what the wizard writes
itself. That is: the same parts in front of the html element (document type, comments), the
same document mode, the html and head elements with the same attributes, the same elements and
comments in the head in the same order (tag, attributes, text) other than the title and the
META tags the wizard writes, and the same body. The wizard puts the head's <base> elements first,
in front of every URL the head gives: they are compared there.

A page that ends inside a comment, a script or another text a browser does not read as markup
has no place the wizard's lines could go where a browser would read them and the page its own
parts as before: such pages are counted and left out.

Usage: check_faithful_pass.py NOCHANGE_PASS PAGES_FOLDER
Pages are bytes, read as Latin-1, one character for each byte, which keeps every structural
character where it is whatever the page's encoding. html5lib 1.1 knows no <template> (it puts
one into the body), so pages with templates are left to the unit tests."""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import html5lib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_head_layout import generated_heads  # noqa: E402

SPACE = " \t\n\f\r"
WIZARD_NAMES = {"description", "keywords", "author", "reply-to", "generator", "robots"}
WIZARD_HTTP_EQUIVS = {"refresh", "pragma", "content-type"}


def parse(page):
    """The document as html5lib reads it, and its mode."""
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree", fullTree=True),
                                 namespaceHTMLElements=False)
    document = parser.parse(page.decode("latin-1"), scripting=True)
    return document, parser.compatMode


def written_by_the_wizard(element):
    if element.tag == "title":
        return True
    if element.tag != "meta":
        return False
    attributes = {name.lower(): value for name, value in element.attrib.items()}
    return ("charset" in attributes
            or attributes.get("name", "").strip(SPACE).lower() in WIZARD_NAMES
            or attributes.get("http-equiv", "").strip(SPACE).lower() in WIZARD_HTTP_EQUIVS)


def node(element):
    """One element or comment as a comparable value."""
    if element.tag is ElementTree.Comment:
        return ("#comment", element.text)
    return (element.tag, list(element.attrib.items()), "".join(element.itertext()))


def ends_open(page):
    """True when the page ends inside text a browser does not read as markup."""
    document, _ = parse(page + b"<p id=faithful-pass-end>")
    return not any(element.get("id") == "faithful-pass-end" for element in document.iter())


def reading(page):
    """What a browser reads from the page that a pass with no change must keep."""
    document, mode = parse(page)
    html = document.find("html")
    head = html.find("head")
    body = html.find("body")
    if body is None:
        body = html.find("frameset")
    return {
        "in front of the html element": [node(child) for child in document if child is not html],
        "document mode": mode,
        "html attributes": list(html.attrib.items()),
        "head attributes": list(head.attrib.items()),
        "head": ([node(child) for child in head if child.tag == "base"]
                 + [node(child) for child in head
                    if child.tag != "base" and not written_by_the_wizard(child)]),
        "body": ElementTree.tostring(body) if body is not None else None,
    }


# Pages whose document mode turns on what stands in front of the html element: a document type
# after any other token is ignored, and the page stays in quirks mode; one after comments and
# white space, or one that names an old public identifier, decides it.
DOCUMENT_MODE_PAGES = [
    b"</p>\n<!DOCTYPE html>\n<html><head><title>T</title></head><body><p>b</p></body></html>\n",
    b"</div><!DOCTYPE html><title>T</title><p>b",
    b"<p></p><!DOCTYPE html><html><head></head><body>b",
    b"<!-- c -->\n<!DOCTYPE html><html><head><title>T</title></head><body>b",
    b'<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN"><title>T</title><body>b',
    b'</p><!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" '
    b'"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd"><html><head></head><body>b',
]


def generated_pages(count):
    """The head layout oracle's generated heads, each followed by a short body."""
    for head in generated_heads(count):
        yield head + b"\n<body>\n<p>b</p>\n</body>\n</html>\n"


def main():
    nochange_pass, pages_folder = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as folder:
        befores = {}
        for name in sorted(os.listdir(pages_folder)):
            if name.endswith(".html"):
                shutil.copyfile(os.path.join(pages_folder, name), os.path.join(folder, name))
        for number, page in enumerate(DOCUMENT_MODE_PAGES):
            with open(os.path.join(folder, f"document-mode-{number}.html"), "wb") as file:
                file.write(page)
        for number, page in enumerate(generated_pages(600)):
            with open(os.path.join(folder, f"generated-{number}.html"), "wb") as file:
                file.write(page)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as file:
                befores[name] = file.read()
        subprocess.run([nochange_pass, *(os.path.join(folder, name) for name in befores)],
                       check=True)
        failed = compared = open_ended = 0
        for name, before in befores.items():
            if b"<template" in before.lower():
                continue  # html5lib 1.1 reads no templates
            if ends_open(before):
                open_ended += 1
                continue
            compared += 1
            with open(os.path.join(folder, name), "rb") as file:
                after = file.read()
            expected, written = reading(before), reading(after)
            failures = [f"{what}: {expected[what]!r}\n     but written {written[what]!r}"
                        for what in expected if expected[what] != written[what]]
            if failures:
                failed += 1
                print(f"{name}: {before!r}\n  written: {after!r}")
                for failure in failures:
                    print("   ", failure)
        print(f"{len(befores)} pages, {compared} compared with html5lib ({open_ended} ending "
              f"open left out), {failed} failed")
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
