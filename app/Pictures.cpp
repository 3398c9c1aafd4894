// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace tovrell::gui {

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

QPixmap render(QSvgRenderer &renderer, const QSize &size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QHash<QString, QIcon> &drawnGlyphs()
{
    static QHash<QString, QIcon> drawn;
    return drawn;
}

QHash<QString, QPixmap> &drawnPictures()
{
    static QHash<QString, QPixmap> drawn;
    return drawn;
}

// Pixmaps must be gone before the application is.
void forgetDrawn()
{
    drawnGlyphs().clear();
    drawnPictures().clear();
}

void forgetDrawnWithApplication()
{
    static const bool registered = (qAddPostRoutine(forgetDrawn), true);
    Q_UNUSED(registered);
}

} // namespace

namespace Pictures {

// Each picture is parsed and drawn once per size: the windows show the same few pictures on
// many pages, and drawing them again for every page made start-up slow.
QIcon glyph(const QString &name)
{
    forgetDrawnWithApplication();
    QIcon &icon = drawnGlyphs()[name];
    if (icon.isNull()) {
        // Pixmaps for 100% and 200% scale, so the glyph is never scaled up from a blurry bitmap.
        QSvgRenderer renderer(resourcePath(name));
        const QSize size(16, 16);
        icon.addPixmap(render(renderer, size, 1.0));
        icon.addPixmap(render(renderer, size, 2.0));
    }
    return icon;
}

QIcon windowIcon(const QString &name)
{
    QSvgRenderer renderer(resourcePath(name));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64})
        icon.addPixmap(render(renderer, QSize(side, side), 1.0));
    return icon;
}

QPixmap picture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    forgetDrawnWithApplication();
    const QString key = QStringLiteral("%1 %2x%3 @%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap &pixmap = drawnPictures()[key];
    if (pixmap.isNull()) {
        QSvgRenderer renderer(resourcePath(name));
        pixmap = render(renderer, size, devicePixelRatio);
    }
    return pixmap;
}

} // namespace Pictures

} // namespace tovrell::gui
