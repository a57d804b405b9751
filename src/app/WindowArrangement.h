#pragma once
// Where Cascade, Tile and Arrange Icons put the frame's child windows: geometry alone, over the
// size of the workspace and the windows' sizes.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace arrangement {

// A size a person can work in: at least a third of the area each way.
bool isUsable(const QSize &size, const QSize &area);
// The size a child window gets when it has none that is usable: two thirds of the area.
QSize workingSize(const QSize &area);

// The cascade, bottom window first: each window keeps its own size when it is usable (empty: it
// has none) and otherwise takes the working size; each sits `step` further right and down than
// the one before, and the cascade starts again at the top left when the next would leave the area.
QList<QRect> cascade(const QSize &area, const QList<QSize> &ownSizes, int step);

// Tile: `count` windows one above another over the full width (horizontal), or side by side over
// the full height.
QList<QRect> tile(const QSize &area, int count, bool horizontal);

// Icons of minimized windows, in rows from the bottom left, each row as far as the width allows.
QList<QPoint> arrangeIcons(const QSize &area, const QList<QSize> &iconSizes);

} // namespace arrangement
