#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The compiled-in SVG art, drawn sharp for the screen's pixel ratio.
namespace Pictures {

// A 16 x 16 button glyph, e.g. glyph("arrow-right").
QIcon glyph(const QString &name);

// A side picture at its design size of 120 x 226, for a frame that may cut off its right edge.
QPixmap sidePicture(const QString &name, qreal devicePixelRatio);

} // namespace Pictures
