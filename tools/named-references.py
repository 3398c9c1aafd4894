#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes core/markup/NamedReferences.inc: the HTML standard's named character references, as
# Python's html.entities.html5 holds them, sorted by name for a binary search. Run it again only
# when the standard adds a name (it has not since 2014).
import html.entities
import pathlib

target = pathlib.Path(__file__).resolve().parent.parent / "core" / "markup" / "NamedReferences.inc"
lines = [
    "// SPDX-License-Identifier: GPL-3.0-or-later",
    "// Made by tools/named-references.py: the HTML standard's named character references, sorted",
    "// by name; a name without its ';' is one browsers also take in its legacy form.",
]
for name in sorted(html.entities.html5, key=lambda n: n.encode()):
    characters = html.entities.html5[name]
    first = ord(characters[0])
    second = ord(characters[1]) if len(characters) > 1 else 0
    lines.append('{"%s", 0x%X, 0x%X},' % (name, first, second))
target.write_text("\n".join(lines) + "\n")
