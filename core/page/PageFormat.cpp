// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageFormat.h"

#include "encoding/EncodingLabels.h"

#include <QFileInfo>

namespace tovrell {

namespace {

bool namedXhtml(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xhtml") || suffix == QLatin1String("xht");
}

// The labels browsers and XML readers both read as windows-1252; any other label of it (ISO-8859-1,
// latin1 ...) means Latin-1 to an XML reader.
bool namesWindows1252Itself(const QByteArray &label)
{
    const QByteArray name = label.trimmed().toLower();
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252";
}

constexpr char32_t AsciiEnd = 0x80;
constexpr char32_t Latin1End = 0x100;

} // namespace

HeadFormat headFormatOf(const PageDescription &page, const TextEncoding &encoding)
{
    const ExistingHead &head = page.head;
    HeadFormat format;
    format.syntax = head.saysXhtml || namedXhtml(page.path) ? HeadSyntax::Xhtml : HeadSyntax::Html;
    if (head.mediaType && !head.mediaType->isEmpty())
        format.mediaType = *head.mediaType;
    for (const std::optional<QByteArray> &label : {head.charsetLabel, head.xmlEncodingLabel}) {
        if (label && encodingNameForLabel(*label) == encoding.name()) {
            format.charsetLabel = *label;
            break;
        }
    }
    return format;
}

TextEncoding writingEncodingOf(const PageDescription &page)
{
    const TextEncoding &encoding = page.charset.encoding;
    if (headFormatOf(page, encoding).syntax != HeadSyntax::Xhtml || page.charset.byteOrderMark)
        return encoding;
    const std::optional<QByteArray> &label = page.head.xmlEncodingLabel;
    const std::optional<QByteArray> readByXml =
        label ? encodingNameForLabel(*label) : std::optional<QByteArray>("utf-8");
    if (readByXml != encoding.name())
        return encoding.limitedTo(AsciiEnd);
    if (label && encoding.name() == "windows-1252" && !namesWindows1252Itself(*label))
        return encoding.limitedTo(Latin1End);
    return encoding;
}

} // namespace tovrell
