/*
 * Computes places for child windows from sizes alone, touching no widget. Results keep the input's
 * order, one per window, since frmMain applies them by index. The cascade settles each window's
 * size first, then tries ever smaller horizontal steps until a layout fits.
 */
#include "WindowArrangement.h"

#include <algorithm>

namespace arrangement {

bool isUsable(const QSize &size, const QSize &area)
{
    // Multiplying avoids rounding a third down: in an area 1000 wide, 333 fails (999) and 334
    // passes.
    return size.isValid() && size.width() * 3 >= area.width() && size.height() * 3 >= area.height();
}

QSize workingSize(const QSize &area)
{
    return QSize(std::max(1, area.width() * 2 / 3), std::max(1, area.height() * 2 / 3));
}

namespace {

// The cascade with horizontal step `dx`; empty when a window would leave the area at the right.
// With `wrap`, such a window starts again at the top left instead.
QList<QRect> cascadeWith(const QSize &area, const QList<QSize> &sizes, int dy, int dx, int passGap, bool wrap)
{
    QList<QRect> out;
    out.reserve(sizes.size());
    QPoint at;
    for (const QSize &size : sizes) {
        if (!out.isEmpty()) {
            at += QPoint(dx, dy);
            if (at.y() + size.height() > area.height())
                at = QPoint(out.constLast().x() + passGap, 0);
        }
        if (at.x() + size.width() > area.width()) {
            if (!wrap)
                return {};
            at = QPoint(0, 0);
        }
        out.append(QRect(at, size));
    }
    return out;
}

} // namespace

QList<QRect> cascade(const QSize &area, const QList<QSize> &ownSizes, int step, int captionRoom)
{
    QList<QSize> sizes;
    sizes.reserve(ownSizes.size());
    // Bounded to the area, every window fits at the origin, so a wrapped cascade can restart there
    // without another check.
    for (const QSize &own : ownSizes)
        sizes.append((isUsable(own, area) ? own : workingSize(area)).boundedTo(area));
    const int dy = std::max(step, 1);
    // The widest horizontal step that lets every pass fit across the area.
    for (int dx = dy; dx >= 0; --dx) {
        // The gap is at least 1, so a new pass still moves right when dx is 0.
        const QList<QRect> out = cascadeWith(area, sizes, dy, dx, std::max({dx, captionRoom, 1}), false);
        if (out.size() == sizes.size())
            return out;
    }
    return cascadeWith(area, sizes, dy, dy, std::max(dy, captionRoom), true);
}

QList<QRect> tile(const QSize &area, int count, bool horizontal)
{
    QList<QRect> out;
    for (int i = 0; i < count; ++i) {
        if (horizontal) {
            // Neighbours compute their shared edge alike, so rounding leaves no gap: height 100
            // for 3 windows gives 33, 33 and 34.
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
        // Here y is the row's bottom edge. Testing x > 0 lets an icon wider than the area start a
        // row without leaving an empty one.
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
