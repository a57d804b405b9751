/*
 * Applies a formatting button to the active document's selection and works out its pressed state.
 * An attribute click reads the text back through pressedState, so the button shows what the box
 * holds.
 */
#include "FormatCommands.h"

#include "ActiveDocument.h"
#include "platform/Toolbar.h"
#include "platform/VbError.h"

namespace editing {

namespace {
RichTextBox::Tri negate(RichTextBox::Tri v)
{
    return v ? RichTextBox::Tri(!*v) : std::nullopt;
}
} // namespace

int pressedState(const FormatButton &format, const RichTextBox &box)
{
    // A mixed selection gives an empty value, which compares unequal to true and so counts as not
    // pressed.
    if (format.attribute)
        return box.SelAttr(*format.attribute) == true ? 1 : 0;
    return box.SelAlignment() == format.alignment ? 1 : 0;
}

void click(FrameServices &frame, const FormatButton &format, ToolbarButton *button)
{
    // Each step looks the text up afresh and is skipped by itself if it fails.
    vb::ResumeNext onError;
    if (!format.attribute) {
        onError.step([&] { activeText(frame)->setSelAlignment(format.alignment); });
        return;
    }
    const RichTextBox::CharAttr attribute = *format.attribute;
    onError.step([&] {
        RichTextBox *box = activeText(frame);
        box->setSelAttr(attribute, negate(box->SelAttr(attribute)));
    });
    // A separate step, so it still runs when the toggle failed.
    onError.step([&] { button->setValue(pressedState(format, *activeText(frame))); });
}

} // namespace editing
