// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/AttributeFactsReader.h"

#include "markup/ByteCursor.h"
#include "markup/CharacterReferences.h"

#include <QSet>
#include <algorithm>

namespace tovrell {

namespace {

// A name given twice is told while it is one of the tag's first names: this many.
constexpr qsizetype NamesRemembered = 16;

// Spreads a 64-bit value over all its bits (splitmix64's finaliser), so that a sum of mixed
// values tells sets apart.
quint64 mixed(quint64 value)
{
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

} // namespace

bool AttributeFactsReader::wanted(const QByteArray &tagName)
{
    static const QSet<QByteArray> asked = {
        "a",     "b",      "big",    "code", "em", "font",           "i",    "nobr", "s",
        "small", "strike", "strong", "tt",   "u",  "annotation-xml", "input"};
    return asked.contains(tagName);
}

void AttributeFactsReader::startAttribute()
{
    finishAttribute();
    m_name = ByteHash();
    m_value = ByteHash();
    m_nameSize = 0;
    m_valueSize = 0;
    m_open = true;
}

void AttributeFactsReader::nameByte(char lowerCaseByte)
{
    m_name.add(lowerCaseByte);
    if (m_nameSize < qsizetype(m_nameStart.size()))
        m_nameStart[size_t(m_nameSize)] = lowerCaseByte;
    ++m_nameSize;
}

void AttributeFactsReader::valueByte(char byte)
{
    m_value.add(byte);
    if (m_valueSize < qsizetype(m_valueStart.size()))
        m_valueStart[size_t(m_valueSize)] = byte;
    ++m_valueSize;
}

bool AttributeFactsReader::nameIs(QByteArrayView name) const
{
    return m_nameSize == name.size() && m_nameSize <= qsizetype(m_nameStart.size()) &&
           QByteArrayView(m_nameStart.data(), m_nameSize) == name;
}

bool AttributeFactsReader::valueIsOneOf(std::initializer_list<QByteArrayView> values) const
{
    if (m_valueSize > qsizetype(m_valueStart.size()))
        return false;
    const QByteArray value = decodeBasicReferences(QByteArray(m_valueStart.data(), m_valueSize));
    return std::any_of(values.begin(), values.end(),
                       [&](QByteArrayView one) { return equalsIgnoringAsciiCase(value, one); });
}

// A name given again is dropped with its value, as the tokeniser drops it.
void AttributeFactsReader::finishAttribute()
{
    if (!m_open)
        return;
    m_open = false;
    if (std::find(m_firstNames.cbegin(), m_firstNames.cend(), m_name.value) != m_firstNames.cend())
        return;
    if (m_firstNames.size() < NamesRemembered)
        m_firstNames.append(m_name.value);
    m_sum += mixed(mixed(m_name.value) + m_value.value);
    m_facts.fingerprint = mixed(m_sum + ++m_count);
    if (nameIs("color") || nameIs("face") || nameIs("size")) {
        m_facts.colorFaceOrSize = true;
    } else if (nameIs("encoding") && !m_encodingSeen) {
        m_encodingSeen = true;
        m_facts.htmlEncoding = valueIsOneOf({"text/html", "application/xhtml+xml"});
    } else if (nameIs("type") && !m_typeSeen) {
        m_typeSeen = true;
        m_facts.hiddenType = valueIsOneOf({"hidden"});
    }
}

} // namespace tovrell
