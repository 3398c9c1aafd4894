#pragma once

#include <QByteArray>
#include <QString>

namespace tovrell {

// What the user types becomes Windows-1251 bytes; a character that code page lacks is
// written as an HTML numeric character reference ("&#10003;"), so nothing typed is lost.
QByteArray toCp1251(const QString &text);

// Windows-1251 bytes as text for display; toCp1251() turns it back into the same bytes.
QString fromCp1251(const QByteArray &bytes);

} // namespace tovrell
