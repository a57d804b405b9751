// Pasting markup at a cursor: into the paragraph the selection was, or into selected cells.
#include "Reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

namespace rtf::reader {

// Runs before the reading and pairs with endPaste(), which puts back the tail format and list
// noted here. They are read before the selection is removed, since removing it joins its first and
// last paragraphs into one.
void beginPaste(Context &ctx)
{
    QTextCursor &cur = ctx.cur;
    // The paragraph the paste ends in keeps its own format.
    QTextCursor end(cur);
    end.setPosition(cur.selectionEnd());
    ctx.tailFormat = end.blockFormat();
    ctx.tailList = end.block().textList();
    QTextCursor start(cur);
    start.setPosition(cur.selectionStart());
    ctx.headList = start.block().textList();
    if (cur.hasSelection())
        cur.removeSelectedText();
    ctx.body.formatAtFirstMark();
}

void endPaste(Context &ctx)
{
    Body &body = ctx.body;
    // A paste ending with a paragraph mark ends its last paragraph there.
    if (body.pendingBreak())
        body.ensureContext();
    // True when the last paragraph is numbered, either by a list (\ls above 0) or by legacy \pn.
    body.settleListText(body.finalPara.ls > 0 || body.finalPara.pnKind > 0);
    // Without a break, the paste left no separate tail paragraph to restore.
    if (body.brokeAny()) {
        ctx.cur.setBlockFormat(ctx.tailFormat);
        const QTextBlock tail = ctx.cur.block();
        if (ctx.tailList && !tail.textList())
            ctx.tailList->add(tail);
    }
}

namespace {

// Markup pasted over a block of selected cells fills those cells from the table it carries.
bool pasteIntoCells(QByteArrayView bytes, QTextCursor &cursor)
{
    QTextTable *target = cursor.currentTable();
    int row, rows, col, cols;
    cursor.selectedTableCells(&row, &rows, &col, &cols);
    if (!target || row < 0 || rows <= 0 || col < 0 || cols <= 0)
        return false;
    // Read into a scratch document first: a false from here or from the table search leaves the
    // target untouched, and insertRtf() goes on to an ordinary paste.
    QTextDocument source;
    if (!readDocument(bytes, &source).ok())
        return false;
    QTextTable *from = nullptr;
    // Looks only at tables directly in the root frame and takes the first; one nested in a cell is
    // not found.
    for (QTextFrame *f : source.rootFrame()->childFrames())
        if ((from = qobject_cast<QTextTable *>(f)))
            break;
    if (!from)
        return false;
    // One edit block, so that a single undo takes back all the cells.
    cursor.beginEditBlock();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const QTextTableCell cell = target->cellAt(row + i, col + j);
            QTextCursor c = cell.firstCursorPosition();
            c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            // Tested after the clearing: a 2x2 table pasted over 3x3 selected cells fills four and
            // leaves the other five empty. Source cells beyond the selection are dropped.
            if (i >= from->rows() || j >= from->columns())
                continue;
            const QTextTableCell src = from->cellAt(i, j);
            QTextCursor s = src.firstCursorPosition();
            s.setPosition(src.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            // Set before the insert, while the emptied cell is still a single paragraph.
            c.setBlockFormat(s.blockFormat());
            c.insertFragment(QTextDocumentFragment(s));
        }
    }
    cursor.endEditBlock();
    // With row 1, rows 2, col 0 and cols 3 this is cell (2, 2), the last one selected.
    cursor = target->cellAt(row + rows - 1, col + cols - 1).lastCursorPosition();
    return true;
}

} // namespace
} // namespace rtf::reader

namespace rtf {

Status insertRtf(QByteArrayView bytes, QTextCursor &cursor)
{
    if (!cursor.document()) {
        Status s;
        s.failure = Failure::NotRtf;
        s.message = QStringLiteral("There is no document to paste into.");
        return s;
    }
    if (looksLikeRtf(bytes) && cursor.hasComplexSelection() && reader::pasteIntoCells(bytes, cursor))
        return Status();
    reader::Reader r(bytes, cursor.document(), cursor, false);
    const Status s = r.run();
    if (s.ok()) {
        // The caller's cursor takes the reader's end position only on success.
        cursor = r.cursor();
        cursor.clearSelection();
    }
    return s;
}

} // namespace rtf
