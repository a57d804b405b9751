#pragma once
// Cut, Copy and Paste move the selection's RTF markup through the clipboard's plain text.
class FrameServices;

namespace editing {
void copy(FrameServices &frame);
void cut(FrameServices &frame);
void paste(FrameServices &frame);
void undo(FrameServices &frame);
} // namespace editing
