// Printing the rich text box's selection or whole text.
#include "RichTextBox.h"

#include "VbError.h"

#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

void RichTextBox::SelPrint(QPrinter *printer) const
{
    if (!printer)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("No printer was given"));
    // A copy keeps formatting, tables and pictures; outside a selection, it is cut away.
    std::unique_ptr<QTextDocument> doc(document()->clone());
    const QTextCursor selection = textCursor();
    if (selection.hasSelection()) {
        QTextCursor c(doc.get());
        c.setPosition(selection.selectionEnd());
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        c.setPosition(0);
        c.setPosition(selection.selectionStart(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // What to print is decided here, from the selection alone: whatever range the dialog
    // left on the printer would otherwise cut pages away.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setFromTo(0, 0);
    doc->print(printer);
}
