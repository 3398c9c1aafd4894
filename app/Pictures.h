// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tovrell::gui {

// The compiled-in SVG art, drawn sharp for the screen's pixel ratio, once per size.
namespace Pictures {

// A 16 x 16 button glyph, e.g. glyph("arrow-right").
QIcon glyph(const QString &name);

// The icon a window shows in its frame and task bar, drawn at the sizes desktops ask for,
// e.g. windowIcon("torch"). Drawn here, it needs no icon plugin at start-up.
QIcon windowIcon(const QString &name);

// The picture drawn to fill `size`, sharp at the given device pixel ratio,
// e.g. picture("torch", QSize(65, 57), 2.0).
QPixmap picture(const QString &name, const QSize &size, qreal devicePixelRatio);

} // namespace Pictures

} // namespace tovrell::gui
