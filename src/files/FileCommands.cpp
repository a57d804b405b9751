#include "FileCommands.h"

#include "editing/ActiveDocument.h"
#include "editing/frmDocument.h"
#include "frame/FrameServices.h"
#include "platform/CommonDialog.h"
#include "platform/NoticeBox.h"
#include "platform/RichTextBox.h"
#include "platform/VbError.h"

#include <QDir>

namespace files {

const QString NoDocumentNotice = QStringLiteral("The active window holds no document to save.");

namespace {
// The dialog's title, filter and cancel behaviour for one showing.
void prepare(CommonDialog &dialog, const QString &title, const QString &filter)
{
    dialog.DialogTitle = title;
    dialog.Filter = filter;
    dialog.CancelError = false;
}

// A failed read or write is reported with the file and the reason, then ends the command.
[[noreturn]] void report(FrameServices &frame, const QString &action, const QString &path, const vb::Error &e)
{
    notice::show(QStringLiteral("Could not %1 \"%2\".\n\n%3").arg(action, QDir::toNativeSeparators(path), e.description()),
                 frame.frameWidget());
    throw e;
}

// Save and Save As with a browser window in front: there is nothing to write.
bool noDocumentToSave(FrameServices &frame)
{
    if (editing::documentIsActive(frame))
        return false;
    notice::show(NoDocumentNotice, frame.frameWidget());
    return true;
}

void load(FrameServices &frame, const QString &path)
{
    try {
        editing::activeText(frame)->LoadFile(path);
    } catch (const vb::Error &e) {
        report(frame, QStringLiteral("open"), path, e);
    }
}

void write(FrameServices &frame, const QString &path)
{
    try {
        editing::activeText(frame)->SaveFile(path);
    } catch (const vb::Error &e) {
        report(frame, QStringLiteral("save"), path, e);
    }
}
} // namespace

void open(FrameServices &frame, Family f)
{
    // No child window, or a browser window in front: the file goes into a new document window.
    if (!editing::documentIsActive(frame))
        frame.CreateDocumentWindow();
    CommonDialog &dialog = *frame.commonDialog();
    prepare(dialog, family(f).openTitle, family(f).filter);
    dialog.ShowOpen();
    const QString path = dialog.FileName();
    if (path.isEmpty())
        return;
    load(frame, path);
    editing::activeDocument(frame)->setCaption(path);
}

void save(FrameServices &frame, Family f)
{
    if (frame.childCount() == 0 || noDocumentToSave(frame))
        return;
    QString path = editing::activeDocument(frame)->Caption();
    if (isUntitled(path)) {
        CommonDialog &dialog = *frame.commonDialog();
        prepare(dialog, family(f).saveTitle, family(f).filter);
        dialog.ShowSave();
        path = dialog.FileName();
        if (path.isEmpty())
            return;
    }
    write(frame, path);
}

void saveAs(FrameServices &frame, Family f)
{
    if (frame.childCount() == 0 || noDocumentToSave(frame))
        return;
    CommonDialog &dialog = *frame.commonDialog();
    prepare(dialog, family(f).saveAsTitle, family(f).saveAsFilter);
    dialog.ShowSave();
    const QString path = dialog.FileName();
    if (path.isEmpty())
        return;
    editing::activeDocument(frame)->setCaption(path);
    write(frame, path);
}

} // namespace files
