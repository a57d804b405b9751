/*
 * Resolves the frame's active child to a document or its text box on demand and keeps no pointer
 * between calls, so the answer follows the window now in front.
 */
#include "ActiveDocument.h"

#include "frame/FrameServices.h"
#include "frmDocument.h"
#include "platform/VbError.h"

#include <QMdiSubWindow>

namespace editing {

frmDocument *activeDocument(FrameServices &frame)
{
    QMdiSubWindow *child = frame.activeChild();
    if (!child)
        vb::raise(vb::ErrObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    auto *doc = qobject_cast<frmDocument *>(child);
    // The cast gives null for a child of another class, which is error 438 rather than 91.
    if (!doc)
        vb::raise(vb::ErrNoSuchMember, QStringLiteral("Object doesn't support this property or method"));
    return doc;
}

RichTextBox *activeText(FrameServices &frame)
{
    return activeDocument(frame)->rtfText;
}

bool documentIsActive(FrameServices &frame)
{
    return qobject_cast<frmDocument *>(frame.activeChild()) != nullptr;
}

} // namespace editing
