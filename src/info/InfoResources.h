#pragma once
// The pictures the information windows show.
#include <QPixmap>

namespace info {
// Registers the pictures compiled into this library and the shared icons; safe to call often.
void initResources();
// The pencil picture the splash window shows too, drawn at `size`.
QPixmap pencilPixmap(const QSize &size);
// The picture of the Aiglon web server's main window.
QPixmap aiglonPixmap();
} // namespace info
