// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/PageFormat.h"

#include "encoding/EncodingLabels.h"

#include <QFileInfo>

namespace tovrell {

namespace {

bool namedXhtml(const QString &path)
{
    // The suffix is the text after the last dot, compared lower-cased, so "Page.XHTML" and
    // "a.b.xht" both count as XHTML.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xhtml") || suffix == QLatin1String("xht");
}

} // namespace

HeadFormat headFormatOf(const PageDescription &page, const TextEncoding &encoding)
{
    const ExistingHead &head = page.head;
    HeadFormat format;
    format.syntax =
        head.saysXhtml || namedXhtml(page.path) ? HeadSyntax::Xhtml : HeadSyntax::Html;
    if (head.mediaType && !head.mediaType->isEmpty())
        format.mediaType = *head.mediaType;
    // The META's label is tried before the XML declaration's. The first one that maps to the
    // encoding the head is written in wins; a label naming another encoding is skipped, leaving
    // charsetLabel unset.
    for (const std::optional<QByteArray> &label : {head.charsetLabel, head.xmlEncodingLabel}) {
        if (label && encodingNameForLabel(*label) == encoding.name()) {
            format.charsetLabel = *label;
            break;
        }
    }
    return format;
}

} // namespace tovrell
