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

// The cascade, bottom window first and the window in front last: each window keeps its own size
// when it is usable (empty: it has none) and otherwise takes the working size. Each sits `step`
// lower than the one before and a horizontal step to its right; when the next would leave the
// area at the bottom, a new pass starts at the top, right of the last window by `captionRoom` (at
// least a step), so that every title bar keeps that much of its start in view. The horizontal
// step is `step`, or less where the passes would not fit across the area; where they cannot fit
// even one above another, the cascade starts again at the top left.
QList<QRect> cascade(const QSize &area, const QList<QSize> &ownSizes, int step, int captionRoom = 0);

// Tile: `count` windows one above another over the full width (horizontal), or side by side over
// the full height.
QList<QRect> tile(const QSize &area, int count, bool horizontal);

// Icons of minimized windows, in rows from the bottom left, each row as far as the width allows.
QList<QPoint> arrangeIcons(const QSize &area, const QList<QSize> &iconSizes);

} // namespace arrangement
