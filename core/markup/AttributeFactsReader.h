// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/ByteHash.h"
#include "markup/MarkupToken.h"

#include <QVarLengthArray>
#include <array>

namespace tovrell {

// Gathers a start tag's AttributeFacts from the bytes of its attributes as the tokeniser reads
// them, keeping a few bytes of each: the same facts whatever the tokeniser keeps of the tag.
class AttributeFactsReader
{
public:
    // Whether the tree builder asks anything of the attributes of a tag of this name (a
    // formatting element's, font's, annotation-xml's, input's): the others are not looked at.
    static bool wanted(const QByteArray &tagName);

    void startAttribute();
    void nameByte(char lowerCaseByte);
    void valueByte(char byte);
    void finishAttribute();

    const AttributeFacts &facts() const { return m_facts; }

private:
    // The attribute's value, in any case and with its character references read, is one of
    // `values`; a value spelt in more bytes than are kept is none of them.
    bool valueIsOneOf(std::initializer_list<QByteArrayView> values) const;
    bool nameIs(QByteArrayView name) const;

    AttributeFacts m_facts;
    ByteHash m_name;
    ByteHash m_value;
    std::array<char, 8> m_nameStart{};
    std::array<char, 64> m_valueStart{};
    qsizetype m_nameSize = 0;
    qsizetype m_valueSize = 0;
    bool m_open = false;
    bool m_typeSeen = false;
    bool m_encodingSeen = false;
    quint64 m_sum = 0;
    quint64 m_count = 0;
    QVarLengthArray<quint64, 16> m_firstNames; // hashes of the tag's first sixteen names
};

} // namespace tovrell
