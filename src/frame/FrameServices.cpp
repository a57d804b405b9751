#include "FrameServices.h"

#include <QPointer>
#include <QWidget>

namespace {
FrameServices *g_frame = nullptr;
// Watches the frame's window, so that a frame destroyed without clearing the link is not reached.
QPointer<QWidget> g_frameWindow;
} // namespace

FrameServices *mainFrame()
{
    return g_frameWindow ? g_frame : nullptr;
}

void setMainFrame(FrameServices *frame)
{
    g_frame = frame;
    g_frameWindow = frame ? frame->frameWidget() : nullptr;
}
