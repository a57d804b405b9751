#pragma once
// The tables the frame is built from: its menu tree and its toolbar, each entry with the
// handler it runs.
#include "editing/FormatCommands.h"
#include "platform/Toolbar.h"

#include <QKeySequence>
#include <array>

class frmMain;

struct FrameMenuEntry {
    const char *name;
    const char *parent; // nullptr: on the menu bar
    const char *caption;
    QKeySequence shortcut;
    void (frmMain::*handler)(); // nullptr: a menu
};

// In order; an entry that others name as parent is a menu.
extern const std::array<FrameMenuEntry, 43> FrameMenuTree;

// The toolbar, left to right: each button's key (also its tooltip and its picture's key in the
// image list), picture, style, and what a click runs.
struct FrameToolbarEntry {
    const char *key; // nullptr: a separator
    const char *picture;
    ToolbarButton::Style style;
    void (frmMain::*command)();            // a frame command, or
    const editing::FormatButton *format;   // a formatting button
};

extern const std::array<FrameToolbarEntry, 17> FrameToolbar;
