#include "FormatCommands.h"

#include "ActiveDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"
#include "platform/VbError.h"

namespace editing {

namespace {
RichTextBox::Tri read(RichTextBox *box, Attribute a)
{
    switch (a) {
    case Attribute::Bold:
        return box->SelBold();
    case Attribute::Italic:
        return box->SelItalic();
    case Attribute::Underline:
        return box->SelUnderline();
    }
    return std::nullopt;
}

void write(RichTextBox *box, Attribute a, RichTextBox::Tri v)
{
    switch (a) {
    case Attribute::Bold:
        box->setSelBold(v);
        break;
    case Attribute::Italic:
        box->setSelItalic(v);
        break;
    case Attribute::Underline:
        box->setSelUnderline(v);
        break;
    }
}

RichTextBox::Tri negate(RichTextBox::Tri v)
{
    return v ? RichTextBox::Tri(!*v) : std::nullopt;
}
} // namespace

void toggle(FrameServices &frame, Attribute attribute, ToolbarButton *button)
{
    vb::ResumeNext onError;
    onError.step([&] {
        RichTextBox *box = activeText(frame);
        write(box, attribute, negate(read(box, attribute)));
    });
    onError.step([&] { button->setValue(read(activeText(frame), attribute) == true ? 1 : 0); });
}

void align(FrameServices &frame, int code)
{
    vb::ResumeNext onError;
    onError.step([&] { activeText(frame)->setSelAlignment(code); });
}

} // namespace editing
