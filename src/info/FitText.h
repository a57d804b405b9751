#pragma once
// The windows keep the designer's places; fonts differ between machines, so a label whose text
// would overflow its place is drawn in a smaller font instead of losing the end of its text.
class QLabel;
class QWidget;

namespace info {
// The classic dialog font size the places were designed for.
void useDesignFont(QWidget *window);
// Shrinks the label's font, down to `minPoints`, until its text fits its place.
void fitText(QLabel *label, double minPoints = 6.0);
} // namespace info
