#include "Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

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

} // namespace

namespace Pictures {

QIcon glyph(const QString &name)
{
    // Pixmaps for 100% and 200% scale, so the glyph is never scaled up from a blurry bitmap.
    QSvgRenderer renderer(resourcePath(name));
    const QSize size(16, 16);
    QIcon icon;
    icon.addPixmap(render(renderer, size, 1.0));
    icon.addPixmap(render(renderer, size, 2.0));
    return icon;
}

QPixmap picture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(name));
    return render(renderer, size, devicePixelRatio);
}

} // namespace Pictures
