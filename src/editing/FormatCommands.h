#pragma once
// The toolbar's formatting commands on the active document's selection.
class FrameServices;
class ToolbarButton;

namespace editing {
enum class Attribute { Bold, Italic, Underline };
// Toggles the attribute (mixed stays mixed, which the box refuses) and shows the state the
// text then has on the button.
void toggle(FrameServices &frame, Attribute attribute, ToolbarButton *button);
// 0 left, 1 right, 2 centre.
void align(FrameServices &frame, int code);
} // namespace editing
