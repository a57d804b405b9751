// Tables: row definitions with the words kept for rows and cells, then the cells row by row.
#include "Writer.h"

#include "core/Kept.h"

#include <QTextTable>
#include <QVariant>

namespace rtf::writer {

static std::vector<int> cellBoundaries(const QTextTable *t)
{
    const int cols = t->columns();
    std::vector<int> out;
    const QTextTableFormat tf = t->format();
    const QVariant stored = tf.property(CellXProperty);
    if (stored.isValid()) {
        const QList<int> xs = stored.value<QList<int>>();
        if (xs.size() == cols) {
            for (int x : xs)
                out.push_back(x);
            return out;
        }
    }
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        int w = 9360 / std::max(1, cols);
        if (c < widths.size()) {
            const QTextLength &l = widths[c];
            if (l.type() == QTextLength::FixedLength && l.rawValue() > 0)
                w = twips(l.rawValue());
            else if (l.type() == QTextLength::PercentageLength && l.rawValue() > 0)
                w = int(std::lround(9360 * l.rawValue() / 100.0));
        }
        // Boundaries past 44 inches are read as 44 inches: write what will be read.
        x = std::min(x + std::max(1, w), internal::MaxCellBoundary);
        out.push_back(x);
    }
    return out;
}

void Writer::writeTable(QTextTable *table, int level, int row0, int rows, int col0, int cols)
{
    if (rows < 0)
        rows = table->rows();
    if (cols < 0)
        cols = table->columns();
    // The boundaries of the columns written, from the left edge of the first.
    const std::vector<int> all = cellBoundaries(table);
    const int origin = col0 > 0 ? all[size_t(col0 - 1)] : 0;
    std::vector<int> xs;
    for (int c = col0; c < col0 + cols; ++c)
        xs.push_back(all[size_t(c)] - origin);
    const QByteArrayList rowWords = table->format().property(RowWordsProperty).value<QByteArrayList>();
    // A table read from a file keeps the gap its rows gave, none included; one made here has
    // Word's usual gap.
    const bool fromFile = table->format().hasProperty(CellXProperty);
    // A cell's right boundary as its row gave it, where the reader showed it on another row's
    // a little off; while it still lies between its neighbours' (an edit may have moved them).
    auto rowBoundary = [&](const QTextTableCell &cell, int c, int lastColumn) {
        const int x = xs[size_t(c - col0)];
        const QVariant own = cell.format().property(RowCellXProperty);
        if (c != lastColumn || c != cell.column() + cell.columnSpan() - 1 || !own.isValid())
            return x;
        const int ownX = own.toInt() - origin;
        const int before = c > col0 ? xs[size_t(c - col0 - 1)] : 0;
        const int after = c + 1 < col0 + cols ? xs[size_t(c - col0 + 1)] : internal::MaxCellBoundary;
        if (std::abs(ownX - x) > internal::NearCellBoundary || ownX <= before || ownX >= after)
            return x;
        return ownX;
    };
    auto rowDef = [&](int r) {
        word("trowd");
        const QByteArray kept = r < rowWords.size() ? rowWords[r] : QByteArray();
        if (!fromFile && !kept.contains("\\trgaph"))
            word("trgaph", 108);
        words(kept);
        for (int c = col0; c < col0 + cols; ++c) {
            // Merged cells: the grid stays whole, the cells under a span say where they belong.
            const QTextTableCell cell = table->cellAt(r, c);
            const int top = std::max(cell.row(), row0), left = std::max(cell.column(), col0);
            const int bottom = std::min(cell.row() + cell.rowSpan(), row0 + rows);
            const int right = std::min(cell.column() + cell.columnSpan(), col0 + cols);
            if (bottom - top > 1)
                word(top == r ? "clvmgf" : "clvmrg");
            if (right - left > 1)
                word(left == c ? "clmgf" : "clmrg");
            // A merged cell's parts each carry its words, so its borders go all round.
            words(cell.format().property(KeptWordsProperty).toByteArray());
            word("cellx", rowBoundary(cell, c, right - 1));
        }
    };
    for (int r = row0; r < row0 + rows; ++r) {
        if (level == 1) {
            rowDef(r);
            newline();
        }
        for (int c = col0; c < col0 + cols; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // Covered by a merged cell: an empty cell keeps the grid.
                word("pard");
                word("intbl");
                if (level > 1)
                    word("itap", level);
                word(level > 1 ? "nestcell" : "cell");
                newline();
                continue;
            }
            std::vector<QTextFrame::iterator> items;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                items.push_back(it);
            const bool saved = m_whole;
            m_whole = true;  // a table is written whole
            writeItems(items, level, true);
            m_whole = saved;
        }
        if (level == 1) {
            word("row");
        } else {
            open();
            word("*");
            word("nesttableprops");
            rowDef(r);
            word("nestrow");
            close();
            open();
            word("nonesttables");
            word("par");
            close();
        }
        newline();
    }
}

} // namespace rtf::writer
