#include "Cp1251Text.h"

#include "Errors.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <bitset>
#include <charconv>
#include <cstdint>

namespace tovrell {

namespace {

const char *const kCodePage = "windows-1251";

// Qt reaches Windows-1251 through ICU; a Qt built without it has no such converter, and
// writing anything else would put wrong bytes into the user's page.
void requireValid(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw Error(QStringLiteral("The Windows-1251 text converter is not available"));
}

// The UTF-16 code units the code page can write: exactly those the converter encodes alone,
// without error, into one byte. A character outside this set must never reach the encoder,
// which would write byte 0x1A for it.
using FittingSet = std::bitset<0x10000>;

FittingSet findFittingCharacters()
{
    QStringDecoder decoder(kCodePage);
    requireValid(decoder);
    QByteArray allBytes(256, Qt::Uninitialized);
    for (int byte = 0; byte < 256; ++byte)
        allBytes[byte] = char(byte);
    const QString decoded = decoder.decode(allBytes);

    FittingSet fitting;
    for (const QChar ch : decoded) {
        QStringEncoder encoder(kCodePage);
        const QByteArray encoded = encoder.encode(QString(ch));
        if (!encoder.hasError() && encoded.size() == 1)
            fitting.set(ch.unicode());
    }
    return fitting;
}

const FittingSet &fittingCharacters()
{
    static const FittingSet fitting = findFittingCharacters();
    return fitting;
}

void appendReference(QByteArray &out, char32_t codePoint)
{
    char reference[16] = "&#";
    char *const end =
        std::to_chars(reference + 2, reference + sizeof reference - 1, std::uint32_t(codePoint))
            .ptr;
    *end = ';';
    out.append(reference, end + 1 - reference);
}

} // namespace

// Characters are checked against the code page before any reaches the encoder: runs of
// characters that fit go through one fresh encoder, which therefore never meets an error (a
// text that fits whole is one run); every other character becomes a numeric character reference.
QByteArray toCp1251(const QString &text)
{
    const FittingSet &fitting = fittingCharacters();
    QStringEncoder encoder(kCodePage);
    requireValid(encoder);

    QByteArray out;
    out.reserve(text.size());
    const qsizetype length = text.size();
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            out += encoder.encode(QStringView(text).sliced(runStart, end - runStart));
    };

    qsizetype i = 0;
    while (i < length) {
        const QChar ch = text.at(i);
        if (fitting.test(ch.unicode())) {
            ++i;
            continue;
        }
        flushRun(i);
        if (ch.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            appendReference(out, QChar::surrogateToUcs4(ch, text.at(i + 1)));
            i += 2;
        } else if (ch.isSurrogate()) {
            // Half a surrogate pair is no character at all; the replacement character
            // stands in for it, as a browser would show it.
            appendReference(out, QChar::ReplacementCharacter);
            ++i;
        } else {
            appendReference(out, ch.unicode());
            ++i;
        }
        runStart = i;
    }
    flushRun(length);

    if (encoder.hasError())
        throw Error(QStringLiteral("The Windows-1251 text converter rejected a character it "
                                   "accepted before"));
    return out;
}

QString fromCp1251(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodePage);
    requireValid(decoder);
    // The byte the code page leaves undefined (0x98) comes back as the C1 control U+0098,
    // which toCp1251() writes as that byte again: every byte survives the way there and back.
    return decoder.decode(bytes);
}

} // namespace tovrell
