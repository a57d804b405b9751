/*
 * Runs the printer dialog for printing and page setup as a chain of steps, where a failed step is
 * recorded and the next one still runs. Both return the recorded error number, and in print a
 * cancelled dialog ends the chain before anything is printed.
 */
#include "PrintCommands.h"

#include "editing/ActiveDocument.h"
#include "frame/FrameServices.h"
#include "platform/CommonDialog.h"
#include "platform/NoticeBox.h"
#include "platform/RichTextBox.h"
#include "platform/VbError.h"

namespace files {

int print(FrameServices &frame)
{
    vb::ResumeNext onError;
    if (frame.childCount() == 0)
        return onError.lastError();
    CommonDialog &dialog = *frame.commonDialog();
    onError.step([&] {
        dialog.DialogTitle = QStringLiteral("Print");
        // Makes Cancel raise an error, which the check after ShowPrinter relies on.
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::cdlPDReturnDC + CommonDialog::cdlPDNoPageNums;
    });
    // The flags were assigned afresh above, so the selection flag is present only when text is
    // selected now.
    onError.step([&] {
        if (editing::activeText(frame)->SelLength() != 0)
            dialog.Flags = dialog.Flags + CommonDialog::cdlPDSelection;
    });
    onError.step([&] { dialog.ShowPrinter(); });
    if (onError.lastError() == vb::ErrCancel)
        return onError.lastError();
    onError.step([&] { editing::activeText(frame)->SelPrint(dialog.hDC()); });
    return onError.lastError();
}

int pageSetup(FrameServices &frame)
{
    vb::ResumeNext onError;
    CommonDialog &dialog = *frame.commonDialog();
    onError.step([&] {
        dialog.DialogTitle = QStringLiteral("Page Setup");
        dialog.CancelError = true;
    });
    onError.step([&] { dialog.ShowPrinter(); });
    return onError.lastError();
}

void properties(FrameServices &frame)
{
    notice::show(QStringLiteral("Add 'mnuFileProperties_Click' code."), frame.frameWidget());
}

} // namespace files
