#pragma once

#include "Errors.h"
#include "Utf8Validator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tovrell {

// The 8-bit encodings a page can be written in. Windows-1251 is the program's own; a page
// that is UTF-8 gets its head in UTF-8, so the page stays readable in a browser.
enum class PageEncoding
{
    Windows1251,
    Utf8,
};

// What a page on disk says about its encoding.
struct PageCharset
{
    PageEncoding encoding = PageEncoding::Windows1251;
    bool byteOrderMark = false; // the page starts with the UTF-8 byte order mark
};

inline constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

// A page in UTF-16 or UTF-32 cannot take an 8-bit head; it is refused and never touched.
class WideEncodingError : public Error
{
public:
    WideEncodingError();
};

// True when the page's first bytes (four, where it has them) are a UTF-16 or UTF-32 byte
// order mark: FF FE, FE FF, FF FE 00 00 or 00 00 FE FF.
bool startsWithWideByteOrderMark(QByteArrayView start);

// Decides a page's encoding from its bytes, fed in order in pieces of any size, stopping as
// soon as the rest cannot change the outcome:
// 1. the UTF-8 byte order mark means UTF-8;
// 2. else the first charset a META tag in front of the first "<body" declares: "utf-8" or
//    "utf8" means UTF-8, any other name Windows-1251;
// 3. else bytes that are well-formed UTF-8 with at least one byte above 0x7F mean UTF-8;
// 4. else Windows-1251.
// A UTF-16 or UTF-32 byte order mark throws WideEncodingError.
class PageEncodingDetector
{
public:
    void feed(const char *data, qsizetype size);
    // No later byte can change the outcome.
    bool isDecided() const { return m_decided.has_value(); }
    // The outcome once decided or once every byte is fed.
    PageCharset result() const;

private:
    void feedText(const char *data, qsizetype size);
    // Scans [begin, end) for META tags and the first "<body"; returns where an unfinished tag
    // starts that the next piece completes, or `end`.
    const char *scanTags(const char *begin, const char *end);
    void decide(PageEncoding encoding, bool byteOrderMark = false);

    QByteArray m_start; // the first bytes, until the byte order mark is known
    bool m_startKnown = false;
    bool m_beforeBody = true;
    QByteArray m_unfinishedTag;
    Utf8Validator m_utf8;
    std::optional<PageCharset> m_decided;
};

// The encoding of the page at `path`, read only as far as it takes to decide. A page that
// cannot be read is taken as Windows-1251: writing it reports the failure.
// Throws WideEncodingError.
PageCharset detectPageCharset(const QString &path);

// True when the regular file at `path` starts with a UTF-16 or UTF-32 byte order mark.
bool isWidePage(const QString &path);

// The text as the page's bytes: Windows-1251 (characters it lacks as "&#N;") or UTF-8.
QByteArray encodeForPage(const QString &text, PageEncoding encoding);

} // namespace tovrell
