// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The merge of a head and a page, as rows (head, existing, expected) for a data-driven test.
namespace mergecases {

extern const QByteArray Head;

// The same merge in the plainest terms: the page held whole, cut where the tokeniser finds its
// <body tag when it reads the page in one piece, breaks made CR LF by replacements.
QByteArray referenceMerge(const QByteArray &head, const QByteArray &existing);

// Adds the columns and the rows.
void addRows();

} // namespace mergecases
