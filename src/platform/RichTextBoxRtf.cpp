// The rich text box's RTF and formatting members, over the codec.
#include "RichTextBox.h"

#include "VbError.h"

void RichTextBox::LoadFile(const QString &)
{
    vb::raise(vb::ErrNotRtf, QStringLiteral("RTF reading is not available yet"));
}

void RichTextBox::SaveFile(const QString &) const
{
    vb::raise(vb::ErrPathFileAccess, QStringLiteral("RTF writing is not available yet"));
}

QString RichTextBox::SelRTF() const { return QString(); }
void RichTextBox::setSelRTF(const QString &) {}

RichTextBox::Tri RichTextBox::selCharAttr(CharAttr) const { return false; }
void RichTextBox::setSelCharAttr(CharAttr, Tri value)
{
    if (!value)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}
RichTextBox::Tri RichTextBox::SelBold() const { return selCharAttr(CharAttr::Bold); }
RichTextBox::Tri RichTextBox::SelItalic() const { return selCharAttr(CharAttr::Italic); }
RichTextBox::Tri RichTextBox::SelUnderline() const { return selCharAttr(CharAttr::Underline); }
void RichTextBox::setSelBold(Tri v) { setSelCharAttr(CharAttr::Bold, v); }
void RichTextBox::setSelItalic(Tri v) { setSelCharAttr(CharAttr::Italic, v); }
void RichTextBox::setSelUnderline(Tri v) { setSelCharAttr(CharAttr::Underline, v); }
std::optional<int> RichTextBox::SelAlignment() const { return 0; }
void RichTextBox::setSelAlignment(std::optional<int>) {}
