#pragma once

#include <QByteArray>

// The merge of a head and a page, as rows (head, existing, expected) for a data-driven test.
namespace mergecases {

extern const QByteArray Head;

// The same merge in the plainest terms: breaks made CR LF by replacements, the page cut at
// the first "<body" found in a lower-case copy.
QByteArray referenceMerge(const QByteArray &head, const QByteArray &existing);

// Adds the columns and the rows.
void addRows();

} // namespace mergecases
