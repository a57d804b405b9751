/*
 * Keeps a non-owning pointer to the frame, null until set.
 */
#include "FrameServices.h"

static FrameServices *g_frame = nullptr;

FrameServices *mainFrame()
{
    return g_frame;
}

void setMainFrame(FrameServices *frame)
{
    g_frame = frame;
}
