#pragma once
// The six formatting buttons of the frame's toolbar: what a click does to the active document's
// selection, and the pressed state each shows for a selection.
#include "platform/RichTextBox.h"

#include <QKeyCombination>
#include <optional>

class FrameServices;
class ToolbarButton;

namespace editing {

struct FormatButton {
    const char *key;
    // A character attribute to toggle, or else
    std::optional<RichTextBox::CharAttr> attribute;
    // the paragraph alignment to set.
    RichTextBox::Alignment alignment;
    // The text box's own key for the same formatting.
    QKeyCombination boxKey;
};

// In the order in which the selection-change handler sets them.
inline constexpr FormatButton FormatButtons[] = {
    {"Bold", RichTextBox::CharAttr::Bold, RichTextBox::rtfLeft, Qt::CTRL | Qt::Key_B},
    {"Italic", RichTextBox::CharAttr::Italic, RichTextBox::rtfLeft, Qt::CTRL | Qt::Key_I},
    {"Underline", RichTextBox::CharAttr::Underline, RichTextBox::rtfLeft, Qt::CTRL | Qt::Key_U},
    {"Align Left", std::nullopt, RichTextBox::rtfLeft, Qt::CTRL | Qt::Key_L},
    {"Center", std::nullopt, RichTextBox::rtfCenter, Qt::CTRL | Qt::Key_E},
    {"Align Right", std::nullopt, RichTextBox::rtfRight, Qt::CTRL | Qt::Key_R},
};

// 1 when the box's selection has the button's attribute or alignment throughout, else 0.
int pressedState(const FormatButton &format, const RichTextBox &box);

// A click: an attribute toggles (mixed stays mixed, which the box refuses) and the button then
// shows the state the text has; an alignment is set, and the button group shows it.
void click(FrameServices &frame, const FormatButton &format, ToolbarButton *button);

} // namespace editing
