// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/ByteHash.h"
#include "markup/MarkupToken.h"

#include <QVarLengthArray>

namespace tovrell {

// Gathers a start tag's AttributeFacts from the bytes of its attributes as the tokeniser reads
// them, keeping a few bytes of each: the same facts whatever the tokeniser keeps of the tag.
class AttributeFactsReader
{
public:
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
    QByteArray m_nameStart;
    QByteArray m_valueStart;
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
