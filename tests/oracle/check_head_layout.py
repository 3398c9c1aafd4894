#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the head layout against html5lib, a parser that follows the HTML standard, reading
with scripts on as a browser does: for every fixture page and a few hundred generated heads,
nothing of the head lies after the cut, nothing in front of the cut belongs to the body, and
the elements and comments put into the head are the ones html5lib puts there.

Usage: check_head_layout.py HEADLAYOUT_DUMP PAGES_FOLDER
Pages are bytes; both sides read them as Latin-1, one character for each byte, which keeps
every structural character where it is whatever the page's encoding. html5lib 1.1 knows no
<template> (it puts one into the body), so pages with templates are checked only for how their
parts tile."""

import json
import os
import random
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import html5lib

PARTS = [
    b"<!DOCTYPE html>", b"<html lang=ru>", b"<HTML\n>", b"<head>", b"</head>", b"<head x=1>",
    b"\n", b"  ", b"\r\n", b"<!-- c -->", b"<!-->", b"<!--->", b"<!-- a --!>", b"<?xml v?>",
    b"<!x>", b"</ x>", b"</>", b"</div>", b"<meta charset=utf-8>", b"<meta content='a>b'>",
    b'<meta name="n" content="<body>">', b"<title>T<body></title>",
    b"<script>var a='<body>';</script>", b"<script><!--<script></script>--></script>",
    b"<style>/*<body>*/</style>", b"<noscript><img src=x></noscript>",
    b"<noscript><body class=x></noscript>", b"<base href=/>", b"<link rel=icon>",
    b"<template><body><div>x</div></template>", b"<template><svg><style></template>",
    b"<template><textarea></template></textarea></template>",
    b"<template>a<template>b</template>c</template>",
    b"<template><svg><![CDATA[</template>]]></svg></template>",
    b"<template><math><mi><style></template></style></template>",
    b"<template><svg><p><style></template></style></template>",
    b"<template><table><tr><td><style></template></style></template>",
    b"<noframes>x</noframes>", b"<html data-a=1>", b"<b>", b"<div>", b"<svg>", b"<img>",
    b"<body>", b"<frameset>", b"</body>", b"</html>", b"</br>", b"text", b"< 3",
    b"<plaintext>", b"\0", b"\xe2\x80\xa8", b"<!-- open", b"<script>open", b'<meta open="',
    b"<title>open", b"<meta a=1 A=2 b=&amp;>", b"<link href='x' rel=\"y\"/>",
]

SPACE = " \t\n\f\r"


def generated_heads(count):
    """Heads of random parts; every other one without templates, for html5lib to compare."""
    generator = random.Random(20240611)
    plain = [part for part in PARTS if b"<template" not in part]
    for number in range(count):
        parts = plain if number % 2 else PARTS
        yield b"".join(generator.choice(parts) for _ in range(generator.randint(1, 13)))


def parse(page):
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"),
                                 namespaceHTMLElements=False)
    return parser.parse(page.decode("latin-1"), scripting=True)


def head_of(document):
    return document.find("head")


def check(page, layout):
    """The failures of one page, as sentences."""
    failures = []
    cut = layout["cut"]
    if cut != layout["headEnd"]:
        failures.append(f"cut {cut} but the head's end alone is {layout['headEnd']}")
    at = 0
    for item in layout["items"]:
        if item["begin"] != at or item["end"] <= item["begin"]:
            failures.append(f"parts do not tile at {at}: {item}")
        at = item["end"]
    if at != cut:
        failures.append(f"parts end at {at}, the cut is at {cut}")

    if b"<template" in page.lower():
        return failures  # html5lib 1.1 reads no templates; the unit tests cover them
    whole = parse(page)
    front = parse(page[:cut])
    if ElementTree.tostring(head_of(whole)) != ElementTree.tostring(head_of(front)):
        failures.append("the head read from the part in front of the cut differs")
    body = parse(page[:cut] + b"<body>").find("body")
    if len(body) or (body.text or "").strip(SPACE):
        failures.append("something in front of the cut lands in the body: "
                        + repr(ElementTree.tostring(body)))

    head = head_of(whole)
    expected = [(child.tag, list(child.attrib.items())) for child in head
                if isinstance(child.tag, str)]
    ours = []
    for item in layout["items"]:
        if item["kind"] != "element" or item["place"] != "head":
            continue
        attributes = []
        for name, value, raw_begin, raw_end in item["attributes"]:
            raw = page[raw_begin:raw_end]
            # Named references past the basic ones are left to the browser: compare the name.
            attributes.append((name, None if b"&" in raw else value))
        ours.append((item["tag"], attributes))
    expected = [(tag, [(name, value if ours_value is not None else None)
                       for (name, value), (_, ours_value) in zip(attrs, our_attrs)]
                 + attrs[len(our_attrs):])
                for (tag, attrs), (_, our_attrs) in zip(expected, ours)] + expected[len(ours):]
    if ours != expected:
        failures.append(f"head elements {ours} but html5lib has {expected}")

    comments = [child.text for child in head if child.tag is ElementTree.Comment]
    our_comments = [page[item["begin"]:item["end"]].replace(b"\r\n", b"\n").replace(b"\r", b"\n")
                    .replace(b"\0", "\ufffd".encode("latin-1", "replace")).decode("latin-1")
                    for item in layout["items"]
                    if item["kind"] == "comment" and item["place"] == "head"]
    if len(comments) != len(our_comments) or not all(
            text in ours_text for text, ours_text in zip(comments, our_comments)):
        failures.append(f"head comments {our_comments} but html5lib has {comments}")
    return failures


def dumped_layouts(dump, pages_folder, heads):
    """Each fixture page of the folder and each generated head, with the head layout the dump
    gives it: (name, page, layout), in that order."""
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.join(pages_folder, name) for name in sorted(os.listdir(pages_folder))
                 if name.endswith(".html")]
        for number, head in enumerate(heads):
            path = os.path.join(folder, f"generated-{number}.html")
            with open(path, "wb") as file:
                file.write(head)
            paths.append(path)
        output = subprocess.run([dump, *paths], check=True, capture_output=True).stdout
        for path, line in zip(paths, output.decode().splitlines()):
            with open(path, "rb") as file:
                yield os.path.basename(path), file.read(), json.loads(line)


def main():
    dump, pages_folder = sys.argv[1:3]
    pages = failed = compared = 0
    for name, page, layout in dumped_layouts(dump, pages_folder, generated_heads(400)):
        pages += 1
        compared += b"<template" not in page.lower()
        failures = check(page, layout) if layout["complete"] else ["not complete"]
        if failures:
            failed += 1
            print(f"{name}: {page!r}")
            for failure in failures:
                print("   ", failure)
    print(f"{pages} pages ({compared} compared with html5lib), {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
