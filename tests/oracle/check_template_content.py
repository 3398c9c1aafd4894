#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks where the head ends on pages whose head holds templates against Gumbo, a parser that
reads template content by the HTML standard's tree builder (html5lib 1.1 knows no template).
For every fixture page and a few thousand generated heads (templates holding table parts,
column groups, svg and MathML with their integration points and CDATA sections, formatting
elements the adoption agency rearranges, text elements, nested templates, and nesting thousands
deep), the cut the head layout gives must be where Gumbo's tree starts the body: the source
position of the body (or frameset) element, which Gumbo takes from the tag that makes it, be it
<body>, the first thing the body holds (a tag, a character other than white space, an end tag
of body, html or br) or the end of the page.

Gumbo follows the standard as it stood in 2016, and reads with scripts off; what it reads by
rules the standard has since changed is left out of what it judges: noscript (raw text with
scripts on), select and its parts (read by the body's rules since 2025), search (an element of
2023), and the </p> and </br> that break out of svg and MathML since 2019.

Usage: check_template_content.py HEADLAYOUT_DUMP PAGES_FOLDER
Pages are bytes; Gumbo is handed them as Latin-1 characters in UTF-8, one character for each
byte, and its positions are taken back to the page's bytes."""

import ctypes
import os
import random
import re
import sys

from gumbo import gumboc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_head_layout import dumped_layouts  # noqa: E402

TEMPLATE_PARTS = [
    "<table>", "</table>", "<caption>", "</caption>", "<colgroup>", "</colgroup>", "<col>",
    "<col/>", "</col>", "<tbody>", "</tbody>", "<thead>", "</thead>", "<tfoot>", "<tr>", "</tr>",
    "<td>", "</td>", "<th>", "</th>",
    "<svg>", "</svg>", "<math>", "</math>", "<mi>", "</mi>", "<mtext>", "<mglyph>",
    "<malignmark>", "<annotation-xml>", "<annotation-xml encoding=text/html>",
    "<annotation-xml encoding='APPLICATION/XHTML+XML'>", "</annotation-xml>",
    "<foreignObject>", "</foreignObject>", "<desc>", "</desc>", "<title>", "<g>", "</g>",
    "<path/>", "<script/>", "</script>",
    "<![CDATA[ > </template> ]]>", "<![CDATA[x]]>", "<![CDATA[ <style> ]]>",
    "<a>", "</a>", "<a href=x>", "<b>", "</b>", "<i>", "</i>", "<font color=red>", "<font>",
    "<font size=2>", "</font>", "<nobr>", "</nobr>", "<u class=c>", "</u>", "<s>", "</s>",
    "<big>", "<em>", "</em>", "<strong>", "</strong>", "<code>", "<tt>",
    "<div>", "</div>", "<p>", "<span>", "</span>", "<li>", "</li>", "<ul>", "</ul>", "<ol>",
    "<dd>", "<dt>", "</dd>", "<h1>", "</h2>", "<h3>", "<pre>", "<listing>", "<button>",
    "</button>", "<form>", "</form>", "<applet>", "</applet>", "<object>", "</object>",
    "<marquee>", "<ruby>", "</ruby>", "<rt>", "<rp>", "<rb>", "<rtc>", "<center>", "<dl>",
    "<input>", "<input type=hidden>", "<input type=HIDDEN>", "<img>", "<br>", "<hr>", "<image>",
    "<wbr>", "<embed>", "<param>",
    "<style>s</style>", "<style>", "<script>a<b</script>", "<script>", "<title>t</title>",
    "<textarea>x</template></textarea>", "<xmp><x></xmp>", "<iframe></template></iframe>",
    "<noembed>n</noembed>", "<noframes>f</noframes>", "<plaintext>",
    "<template>", "</template>", "</template>",
    "<body>", "<html>", "<head>", "</head>", "<frameset>", "<frame>", "</body>", "</html>",
    "x", " ", "\n", "\0", "<!-- c -->", "<!doctype html>", "</x>", "<x>", "<custom-el>",
    "</custom-el>", "<meta>", "<link>", "<base>",
]

TEXT_PARTS = {"<style>s</style>", "<style>", "<script>a<b</script>", "<script>", "<title>t</title>",
              "<textarea>x</template></textarea>", "<xmp><x></xmp>", "<iframe></template></iframe>",
              "<noembed>n</noembed>", "<noframes>f</noframes>", "<plaintext>"}
# The elements built up in front of a probe: no text element, which would hide the probe.
CONTEXT_PARTS = [part for part in TEMPLATE_PARTS if part not in TEXT_PARTS and "CDATA" not in part]
# A probe is read as text, or as a CDATA section, or as neither, by what is open around it;
# what follows it ends the head at a different place for each reading.
PROBES = ["<style>", "<textarea>", "<script>", "<title>", "<xmp>", "<iframe>", "<noembed>",
          "<noframes>", "<![CDATA[ > ", "<plaintext>"]
AFTER_PROBE = ("</template><meta name=a>x</style></textarea></script></title></xmp></iframe>"
               "</noembed></noframes>]]></template>y")

BEFORE = ["", "<!DOCTYPE html>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
          "<html>", "<!DOCTYPE html><html lang=ru><head>", "<head>", "</p>"]
AFTER = ["", "<meta name=a>", "<title>T</title>", "</head>", "<body>b", "text", "<link>",
         "</template>", "<p>p"]

# What Gumbo reads by rules the standard has since changed (see above).
NOT_JUDGED = re.compile(rb"<noscript|<select|<option|<optgroup|<search|</p\b|</br\b", re.I)


def generated_heads(count):
    """Random mixes of template content, and content built up in front of a probe; one in forty
    nested thousands deep (which Gumbo reads in time that grows with the square of the depth)."""
    generator = random.Random(20250822)
    for number in range(count):
        probing = number % 2 == 0
        parts = [generator.choice(CONTEXT_PARTS if probing else TEMPLATE_PARTS)
                 for _ in range(generator.randint(1, 24))]
        if number % 40 < 2:
            parts.insert(generator.randrange(len(parts) + 1),
                         generator.choice(["<div>", "<b>", "<svg><g>", "<table>", "<span>",
                                           "<template>", "<a><div>", "<i class=x>",
                                           "<table><tr><td>"]) * 2000)
        if probing:
            ending = generator.choice(PROBES) + AFTER_PROBE
        else:
            ending = (generator.choice(["</template>", ""])
                      + "".join(generator.choice(AFTER) for _ in range(generator.randint(0, 3))))
        yield (generator.choice(BEFORE) + "<template>" + "".join(parts) + ending).encode("latin-1")


def body_start(page):
    """Where Gumbo's tree starts the body (or the frameset), in the page's bytes."""
    text = page.decode("latin-1").encode("utf-8")
    back = []
    for offset, byte in enumerate(page):
        back.extend([offset, offset] if byte >= 0x80 else [offset])
    back.append(len(page))
    options = gumboc.Options.in_dll(gumboc._dll, "kGumboDefaultOptions")
    buffer = ctypes.create_string_buffer(text, len(text))
    output = gumboc._parse_with_options(ctypes.byref(options), buffer, len(text))
    try:
        for child in output.contents.root.contents.v.element.children:
            if (child.type.value == gumboc.NodeType.ELEMENT.value
                    and child.v.element.tag.value in (gumboc.Tag.BODY.value,
                                                      gumboc.Tag.FRAMESET.value)):
                return back[child.v.element.start_pos.offset]
        return None
    finally:
        gumboc._destroy_output(ctypes.byref(options), output)


def main():
    dump, pages_folder = sys.argv[1:3]
    pages = failed = judged = 0
    for name, page, layout in dumped_layouts(dump, pages_folder, generated_heads(3000)):
        pages += 1
        gumbo = body_start(page)
        if NOT_JUDGED.search(page[:max(layout["cut"], gumbo or 0)]):
            continue
        judged += 1
        if layout["cut"] != gumbo or layout["headEnd"] != gumbo:
            failed += 1
            shown = page if len(page) < 400 else page[:200] + b" ... " + page[-150:]
            print(f"{name}: {shown!r}\n    the head ends at {layout['cut']} (the cut alone: "
                  f"{layout['headEnd']}), Gumbo starts the body at {gumbo}")
    print(f"{pages} pages, {judged} judged by Gumbo, {failed} failed")
    return 1 if failed or judged < pages // 2 else 0


if __name__ == "__main__":
    sys.exit(main())
