#include "WindowArrangement.h"

#include <algorithm>

namespace arrangement {

bool isUsable(const QSize &size, const QSize &area)
{
    return size.isValid() && size.width() * 3 >= area.width() && size.height() * 3 >= area.height();
}

QSize workingSize(const QSize &area)
{
    return QSize(std::max(1, area.width() * 2 / 3), std::max(1, area.height() * 2 / 3));
}

QList<QRect> cascade(const QSize &area, const QList<QSize> &ownSizes, int step)
{
    QList<QRect> out;
    out.reserve(ownSizes.size());
    step = std::max(step, 1);
    int offset = 0;
    for (const QSize &own : ownSizes) {
        const QSize size = (isUsable(own, area) ? own : workingSize(area)).boundedTo(area);
        if (offset > 0 && (offset + size.width() > area.width() || offset + size.height() > area.height()))
            offset = 0;
        out.append(QRect(QPoint(offset, offset), size));
        offset += step;
    }
    return out;
}

QList<QRect> tile(const QSize &area, int count, bool horizontal)
{
    QList<QRect> out;
    for (int i = 0; i < count; ++i) {
        if (horizontal) {
            const int y0 = area.height() * i / count, y1 = area.height() * (i + 1) / count;
            out.append(QRect(0, y0, area.width(), y1 - y0));
        } else {
            const int x0 = area.width() * i / count, x1 = area.width() * (i + 1) / count;
            out.append(QRect(x0, 0, x1 - x0, area.height()));
        }
    }
    return out;
}

QList<QPoint> arrangeIcons(const QSize &area, const QList<QSize> &iconSizes)
{
    QList<QPoint> out;
    int x = 0;
    int y = area.height();
    for (const QSize &s : iconSizes) {
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        out.append(QPoint(x, y - s.height()));
        x += s.width();
    }
    return out;
}

} // namespace arrangement
