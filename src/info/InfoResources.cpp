#include "InfoResources.h"

#include <QPainter>
#include <QSvgRenderer>

// Both pictures' files live in static libraries, whose resources need registering by hand; the
// shared icons may already be registered, which Qt tolerates.
static void initInfoResources()
{
    Q_INIT_RESOURCE(info);
    Q_INIT_RESOURCE(wrenpad);
}

namespace info {

void initResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initInfoResources();
}

QPixmap pencilPixmap(const QSize &size)
{
    initResources();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/icons/pencil.svg"));
    if (svg.isValid()) {
        QPainter p(&pixmap);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return pixmap;
}

QPixmap aiglonPixmap()
{
    initResources();
    return QPixmap(QStringLiteral(":/info/aiglon.gif"));
}

} // namespace info
