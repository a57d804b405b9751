// Printing the rich text box's selection, or its whole text on the document's paper.
#include "RichTextBox.h"

#include "VbError.h"
#include "rtf/PictureDrawing.h"
#include "rtf/ShownLayout.h"
#include "pages/Paper.h"
#include "pages/RtfPaper.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <memory>

void RichTextBox::SelPrint(QPrinter *printer) const
{
    if (!printer)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("No printer was given"));
    completeLoad();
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
    if (!selection.hasSelection()) {
        // The whole document on its own paper when it gives one, else the printer's, with its
        // headers, footers and footnotes.
        pages::PaperLayout paper(*doc, pages::paperOf(*document(), printer->pageLayout()), printer);
        if (!paper.print())
            vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("The printer cannot be printed on"));
        return;
    }

    QPainter painter(printer);
    if (!painter.isActive())
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("The printer cannot be printed on"));
    // The text fills the page within the printer's margins, laid out for the printer itself. Qt's
    // own document printing would add margins of its own and a page number at every foot.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    rtf::drawPictures(doc.get()); // metafiles as vectors on paper
    layout->setPaintDevice(printer);
    rtf::fitIndentsToDevice(doc.get());
    const QSizeF page(printer->width(), printer->height());
    doc->setPageSize(page);
    const int pages = doc->pageCount();
    QAbstractTextDocumentLayout::PaintContext context;
    // Black text on white paper, whatever the screen's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer->newPage())
            break;
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        layout->draw(&painter, context);
        rtf::drawListLabels(&painter, doc.get(), view, Qt::black);
        rtf::drawParagraphBorders(&painter, doc.get(), view, Qt::black);
        painter.restore();
    }
}
