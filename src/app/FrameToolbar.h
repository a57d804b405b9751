#pragma once
// The frame's toolbar, left to right: one table gives each button's key (also its tooltip and
// its picture's key in the image list), picture, style, and what a click runs.
#include "editing/FormatCommands.h"
#include "platform/Toolbar.h"

#include <array>

class frmMain;

struct FrameToolbarEntry {
    const char *key; // nullptr: a separator
    const char *picture;
    ToolbarButton::Style style;
    void (frmMain::*command)();            // a frame command, or
    const editing::FormatButton *format;   // a formatting button
};

extern const std::array<FrameToolbarEntry, 17> FrameToolbar;
