#include "InfoResources.h"

#include "Resources.h"

#include <QPainter>
#include <QSvgRenderer>

static void initInfoResources()
{
    Q_INIT_RESOURCE(info);
}

namespace info {

void initResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initInfoResources();
    resources::init();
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
