// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ShownValue.h"

#include "markup/CharacterReferences.h"

namespace tovrell {

QString shownPageValue(const QByteArray &value, const TextEncoding &encoding, WizardLine line)
{
    // The bytes are decoded in the page's encoding before references are read. The title's are
    // read as element text, and every other line's as an attribute value.
    return decodeCharacterReferences(encoding.decode(value), line == WizardLine::Title
                                                                 ? ReferencePlace::Text
                                                                 : ReferencePlace::AttributeValue);
}

} // namespace tovrell
