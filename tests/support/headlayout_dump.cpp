// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the head layout of each file named on the command line as one JSON line: where the
// head ends and its parts. Bytes are given as Latin-1 characters, one for each byte.
#include "markup/HeadLayout.h"
#include "posix/PieceIo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace tovrell;

namespace {

// Indexed by the enum's value, so the names must stay in the order of HeadItem::Kind's seven
// kinds.
const char *kindName(HeadItem::Kind kind)
{
    static const char *const names[] = {"doctype", "comment",    "html",   "head",
                                        "element", "whitespace", "ignored"};
    return names[int(kind)];
}

const char *placeName(HeadItem::Place place)
{
    // Likewise in the order of HeadItem::Place's four places.
    static const char *const names[] = {"document", "before-head", "head", "after-head"};
    return names[int(place)];
}

QJsonObject itemJson(const HeadItem &item)
{
    QJsonArray attributes;
    // Each attribute becomes [name, value, raw begin, raw end]. Latin-1 gives one character per
    // byte, so the bytes can be read back exactly.
    for (const MarkupAttribute &attribute : item.attributes)
        attributes.append(QJsonArray{QString::fromLatin1(attribute.name),
                                     QString::fromLatin1(attribute.value), attribute.raw.begin,
                                     attribute.raw.end});
    return {{"kind", kindName(item.kind)},
            {"place", placeName(item.place)},
            {"begin", item.span.begin},
            {"end", item.span.end},
            {"tag", QString::fromLatin1(item.tagName)},
            {"attributes", attributes}};
}

} // namespace

int main(int argc, char *argv[])
{
    // With no files named, nothing is printed and 0 is returned. The first file that cannot be
    // opened stops the run with 1, after the earlier files' lines are already out.
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot open\n", argv[i]);
            return 1;
        }
        // The layout and the head's end are read separately through the same reader on the file's
        // handle.
        const ReadAt read = readerAt(file.handle());
        const HeadLayout layout = readHeadLayout(read);
        const std::optional<qint64> end = findHeadEnd(read);
        QJsonArray items;
        for (const HeadItem &item : layout.items)
            items.append(itemJson(item));
        const QJsonObject line{{"file", QString::fromLocal8Bit(argv[i])},
                               {"complete", layout.outcome == HeadLayout::Outcome::Complete},
                               {"cut", layout.cut},
                               {"headEnd", end ? *end : -1},
                               {"items", items}};
        // Compact JSON keeps each file's object on a single line.
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    }
    return 0;
}
