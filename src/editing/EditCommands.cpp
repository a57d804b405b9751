#include "EditCommands.h"

#include "ActiveDocument.h"
#include "frame/FrameServices.h"
#include "platform/NoticeBox.h"
#include "platform/RichTextBox.h"
#include "platform/VbError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace editing {

namespace {
QClipboard *clipboard()
{
    QClipboard *c = QGuiApplication::clipboard();
    if (!c)
        vb::raise(521, QStringLiteral("Can't open Clipboard"));
    return c;
}

// The copy step: the selection's markup, as plain text. It fails when the clipboard did not
// take the text, so that Cut never throws away what was not copied.
void copyStep(FrameServices &frame)
{
    QClipboard *c = clipboard();
    const QString markup = activeText(frame)->SelRTF();
    c->setText(markup);
    if (c->text() != markup)
        vb::raise(521, QStringLiteral("Can't open Clipboard"));
}
} // namespace

void copy(FrameServices &frame)
{
    vb::ResumeNext onError;
    onError.step([&] { copyStep(frame); });
}

void cut(FrameServices &frame)
{
    vb::ResumeNext onError;
    // The selection is removed only when it reached the clipboard.
    if (onError.step([&] { copyStep(frame); }))
        onError.step([&] { activeText(frame)->setSelText(QString()); });
}

void paste(FrameServices &frame)
{
    vb::ResumeNext onError;
    onError.step([&] {
        const QString text = clipboard()->text();
        activeText(frame)->setSelRTF(text);
    });
}

void undo(FrameServices &frame)
{
    notice::show(QStringLiteral("Add 'mnuEditUndo_Click' code."), frame.frameWidget());
}

} // namespace editing
