#pragma once
// Looks up the frame's active child window as a document window, afresh at every step.
class FrameServices;
class frmDocument;
class RichTextBox;

namespace editing {
// Fails with error 91 when no child window is open, 438 when the active one is no document.
frmDocument *activeDocument(FrameServices &frame);
RichTextBox *activeText(FrameServices &frame);
// The active child window is a document window (false with none open).
bool documentIsActive(FrameServices &frame);
} // namespace editing
