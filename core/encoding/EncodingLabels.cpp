// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/EncodingLabels.h"

#include <QHash>
#include <initializer_list>

namespace tovrell {

namespace {

// Only SingleByte is ever asked for, by isSingleByteEncoding.
enum Kind
{
    SingleByte, // one of the legacy single-byte encodings
    // Every encoding of more than one byte per character, the UTF-16 pair, replacement and
    // x-user-defined.
    Other,
};

// One encoding's lower-case name, its kind and the lower-case labels that stand for it.
struct EncodingAndLabels
{
    // The name encodingNameForLabel returns and isSingleByteEncoding expects.
    const char *name;
    Kind kind;
    std::initializer_list<const char *> labels;
};

// Every encoding of the Encoding Standard with every label browsers accept for it.
const EncodingAndLabels Encodings[] = {
    {"utf-8",
     Other,
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"ibm866", SingleByte, {"866", "cp866", "csibm866", "ibm866"}},
    {"iso-8859-2",
     SingleByte,
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {"iso-8859-3",
     SingleByte,
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
      "iso_8859-3:1988", "l3", "latin3"}},
    {"iso-8859-4",
     SingleByte,
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
      "iso_8859-4:1988", "l4", "latin4"}},
    {"iso-8859-5",
     SingleByte,
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {"iso-8859-6",
     SingleByte,
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
      "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
      "iso_8859-6", "iso_8859-6:1987"}},
    {"iso-8859-7",
     SingleByte,
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {"iso-8859-8",
     SingleByte,
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
      "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
    {"iso-8859-8-i", SingleByte, {"csiso88598i", "iso-8859-8-i", "logical"}},
    {"iso-8859-10",
     SingleByte,
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {"iso-8859-13", SingleByte, {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"iso-8859-14", SingleByte, {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"iso-8859-15",
     SingleByte,
     {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"iso-8859-16", SingleByte, {"iso-8859-16"}},
    {"koi8-r", SingleByte, {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"koi8-u", SingleByte, {"koi8-ru", "koi8-u"}},
    {"macintosh", SingleByte, {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"windows-874",
     SingleByte,
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"windows-1250", SingleByte, {"cp1250", "windows-1250", "x-cp1250"}},
    {"windows-1251", SingleByte, {"cp1251", "windows-1251", "x-cp1251"}},
    {"windows-1252",
     SingleByte,
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    {"windows-1253", SingleByte, {"cp1253", "windows-1253", "x-cp1253"}},
    {"windows-1254",
     SingleByte,
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"windows-1255", SingleByte, {"cp1255", "windows-1255", "x-cp1255"}},
    {"windows-1256", SingleByte, {"cp1256", "windows-1256", "x-cp1256"}},
    {"windows-1257", SingleByte, {"cp1257", "windows-1257", "x-cp1257"}},
    {"windows-1258", SingleByte, {"cp1258", "windows-1258", "x-cp1258"}},
    {"x-mac-cyrillic", SingleByte, {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {"gbk",
     Other,
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {"gb18030", Other, {"gb18030"}},
    {"big5", Other, {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"euc-jp", Other, {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"iso-2022-jp", Other, {"csiso2022jp", "iso-2022-jp"}},
    {"shift_jis",
     Other,
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    {"euc-kr",
     Other,
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {"replacement",
     Other,
     {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
    {"utf-16be", Other, {"unicodefffe", "utf-16be"}},
    {"utf-16le",
     Other,
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {"x-user-defined", Other, {"x-user-defined"}},
};

// The table is flattened into a map from label to name. Should a label appear twice, the later
// entry replaces the earlier one.
QHash<QByteArray, QByteArray> namesByLabel()
{
    QHash<QByteArray, QByteArray> names;
    for (const EncodingAndLabels &encoding : Encodings) {
        for (const char *label : encoding.labels)
            names.insert(label, encoding.name);
    }
    return names;
}

// These are the only five bytes trimmed; a vertical tab or NUL around a label makes it unknown.
bool isAsciiWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

std::optional<QByteArray> encodingNameForLabel(QByteArrayView label)
{
    // The map is built once, on the first call; the language makes that first initialisation
    // happen only once even across threads.
    static const QHash<QByteArray, QByteArray> names = namesByLabel();
    // Only the ends are trimmed; a space inside, as in "utf 8", keeps the label unknown.
    while (!label.isEmpty() && isAsciiWhitespace(label.front()))
        label = label.sliced(1);
    while (!label.isEmpty() && isAsciiWhitespace(label.back()))
        label.chop(1);
    // The lookup is made on the lower-cased label. "\tUTF8\r\n" is trimmed to "UTF8", lowered to
    // "utf8" and found as "utf-8". A label that is empty after trimming is in no entry, so it
    // gives nothing.
    const auto found = names.constFind(label.toByteArray().toLower());
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

// The name is compared exactly with the table's names, by a walk over the table. It must be lower
// case and a name, not a label: "KOI8-R" and "latin1" both give false, as does any name not in the
// table.
bool isSingleByteEncoding(QByteArrayView name)
{
    for (const EncodingAndLabels &encoding : Encodings) {
        if (name == encoding.name)
            return encoding.kind == SingleByte;
    }
    return false;
}

} // namespace tovrell
