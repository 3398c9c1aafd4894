// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"
#include "head/HeadComposer.h"

#include <QByteArray>
#include <QString>

namespace tovrell {

// A value a page gives for an answer (its bytes as ExistingHead keeps them), as the steps show
// it: in the page's encoding, every character reference read as a browser reads it there, the
// title's as an element's text, a META's content as an attribute's value.
QString shownPageValue(const QByteArray &value, const TextEncoding &encoding, WizardLine line);

} // namespace tovrell
