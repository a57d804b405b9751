#pragma once
// A sizeable window without a maximize button. Some window managers offer maximize on every
// window they may resize, whatever the window asks: such a window then goes back to its size.
class QWidget;

namespace info {
void refuseMaximize(QWidget *window);
} // namespace info
