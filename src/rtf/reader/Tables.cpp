#include "Context.h"

#include "rtf/Codec.h"
#include "KeptWords.h"
#include "core/Kept.h"
#include "rtf/ShownLayout.h"
#include "rtf/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextTable>

#include <limits>
#include <map>

namespace rtf::reader {

using internal::MaxTableColumns;

Tables::Tables(Context &ctx)
    : m_ctx(ctx), m_rowDefs(MaxTableDepth + 1), m_rowMerges(MaxTableDepth + 1),
      m_rowExtras(MaxTableDepth + 1)
{
}

// The table a row definition belongs to: nested rows are defined inside \nesttableprops.
int Tables::definitionLevel() const
{
    const Group &gr = m_ctx.g();
    const int level = gr.nestProps ? std::max(2, gr.para().itap) : 1;
    return std::clamp(level, 1, MaxTableDepth);
}

bool Tables::definitionWord(Kw kw, const Token &t)
{
    switch (kw) {
    case K_trowd: case K_cellx:
        // A table inside a text box is read as its paragraphs: the box sits in one place.
        if (m_ctx.g().shapeLevel >= 0)
            return true;
        break;
    case K_keepRow: case K_trgaph: case K_trrh: {
        RowExtras &extras = m_rowExtras[size_t(definitionLevel())];
        extras.rowWords.set(t);
        if (kw == K_trgaph)
            extras.gap = std::clamp(t.param, 0, internal::MaxTwips);
        else if (t.name == "trleft")
            extras.left = std::clamp(t.param, -internal::MaxTwips, internal::MaxTwips);
        else if (t.name.startsWith("trpadd"))
            paddingWord(extras.padding, t.name.sliced(6), t.param, false);
        return true;
    }
    case K_keepCell:
        m_cellWords.set(t);
        if (t.name.startsWith("clpad") && paddingWord(m_cellLook.padding, t.name.sliced(5), t.param, true))
            m_cellLook.any = true;
        return true;
    case K_cellPattern:
        m_cellLook.pattern = std::max(0, t.param);
        m_cellLook.any = true;
        m_cellWords.set(t);
        return true;
    case K_cellShading:
        m_cellLook.shading = std::clamp(t.param, 0, 10000);
        m_cellLook.any = true;
        m_cellWords.set(t);
        return true;
    case K_cellVAlign:
        m_cellLook.valign = t.name == "clvertalc" ? 1 : t.name == "clvertalb" ? 2 : 0;
        m_cellLook.any = true;
        m_cellWords.set(t);
        return true;
    case K_clmgf: m_cellMerge |= MergeFirst; return true;
    case K_clmrg: m_cellMerge |= MergeInto; return true;
    case K_clvmgf: m_cellMerge |= VMergeFirst; return true;
    case K_clvmrg: m_cellMerge |= VMergeInto; return true;
    default: return false;
    }
    const int level = definitionLevel();
    RowExtras &extras = m_rowExtras[size_t(level)];
    if (kw == K_trowd) {
        if (level == 1)
            m_freshDefinition = true;
        m_rowDefs[level].clear();
        m_rowMerges[level].clear();
        m_cellMerge = 0;
        extras = RowExtras();
        m_cellWords.clear();
        m_cellLook = CellLook();
        return true;
    }
    auto &def = m_rowDefs[level];
    auto &merges = m_rowMerges[level];
    if (def.size() < size_t(MaxTableColumns)) {
        def.push_back(std::clamp(t.param, 0, internal::MaxCellBoundary));
        merges.resize(def.size() - 1);
        merges.push_back(m_cellMerge);
        extras.cellWords.resize(def.size() - 1);
        extras.cellWords.push_back(m_cellWords.text);
        extras.looks.resize(def.size() - 1);
        extras.looks.push_back(m_cellLook);
    }
    m_cellMerge = 0;
    m_cellWords.clear();
    m_cellLook = CellLook();
    return true;
}

// A padding word's side and value, or its unit ("fl3": twips); a cell's left and top are
// swapped, as Word writes and reads them.
bool Tables::paddingWord(Padding &p, QByteArrayView rest, int param, bool cell)
{
    const bool unit = rest.startsWith("f");
    if (unit)
        rest = rest.sliced(1);
    if (rest.size() != 1)
        return false;
    int side = rest[0] == 't' ? SideTop : rest[0] == 'b' ? SideBottom : rest[0] == 'l' ? SideLeft
        : rest[0] == 'r' ? SideRight : -1;
    if (side < 0)
        return false;
    if (cell && (side == SideTop || side == SideLeft))
        side = side == SideTop ? SideLeft : SideTop;
    if (unit)
        p.unit[side] = param;
    else
        p.twips[side] = std::clamp(param, 0, internal::MaxTwips);
    return true;
}

void Tables::borderWord(const Keyword &k, const Token &t)
{
    const Group &gr = m_ctx.g();
    const bool cell = gr.borderOwner == BorderCell;
    // Border words repeat by design (\clbrdrt\brdrs\clbrdrb\brdrs): they are kept in order.
    if (cell)
        m_cellWords.append(t);
    else
        m_rowExtras[size_t(definitionLevel())].rowWords.append(t);
    if (!cell || gr.borderSide > SideRight)
        return;
    Border &b = m_cellLook.sides[gr.borderSide];
    m_cellLook.any = true;
    if (k.id == K_borderOf)
        b = Border{4, 0, 0};  // a side named with no style yet is a single line
    else if (k.symbol >= 3)
        b.style = k.symbol;
    else if (k.symbol == 1)
        b.width = std::clamp(t.param, 0, 1000);
    else if (k.symbol == 2)
        b.color = std::max(0, t.param);
}

void Tables::applyLook(QTextTableCellFormat &cf, const CellLook &look) const
{
    const std::vector<QColor> &colors = m_ctx.docTables.colors();
    auto color = [&](int i, QColor fallback) {
        return i > 0 && size_t(i) < colors.size() && colors[size_t(i)].isValid() ? colors[size_t(i)] : fallback;
    };
    static const QTextFrameFormat::BorderStyle styles[] = {
        QTextFrameFormat::BorderStyle_None, QTextFrameFormat::BorderStyle_None,
        QTextFrameFormat::BorderStyle_None, QTextFrameFormat::BorderStyle_None,
        QTextFrameFormat::BorderStyle_Solid, QTextFrameFormat::BorderStyle_Double,
        QTextFrameFormat::BorderStyle_Dotted, QTextFrameFormat::BorderStyle_Dashed};
    for (int side = 0; side < 4; ++side) {
        const Border &b = look.sides[side];
        if (!b.style)
            continue;
        // Lines of their own width, which adds up down a long table (\brdrw10 is two thirds
        // of a pixel); one with no width given is a hairline of one pixel.
        const double width = b.style == 3 ? 0.0 : b.width > 0 ? std::max(0.5, units::pixels(b.width)) : 1.0;
        const QBrush brush(color(b.color, Qt::black));
        const QTextFrameFormat::BorderStyle style = styles[std::clamp(b.style, 0, 7)];
        switch (side) {
        case SideTop: cf.setTopBorder(width); cf.setTopBorderBrush(brush); cf.setTopBorderStyle(style); break;
        case SideBottom: cf.setBottomBorder(width); cf.setBottomBorderBrush(brush); cf.setBottomBorderStyle(style); break;
        case SideLeft: cf.setLeftBorder(width); cf.setLeftBorderBrush(brush); cf.setLeftBorderStyle(style); break;
        default: cf.setRightBorder(width); cf.setRightBorderBrush(brush); cf.setRightBorderStyle(style); break;
        }
    }
    if (look.pattern > 0)
        cf.setBackground(color(look.pattern, Qt::white));
    else if (look.shading > 0)
        cf.setBackground(QColor::fromRgbF(1 - look.shading / 10000.0, 1 - look.shading / 10000.0,
                                          1 - look.shading / 10000.0));
    cf.setTopPadding(units::pixels(look.shownPadding[SideTop]));
    cf.setBottomPadding(units::pixels(look.shownPadding[SideBottom]));
    cf.setLeftPadding(units::pixels(look.shownPadding[SideLeft]));
    cf.setRightPadding(units::pixels(look.shownPadding[SideRight]));
    if (look.valign == 1)
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (look.valign == 2)
        cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
}

QTextTableCellFormat Tables::cellFormat(const QByteArray &words, const CellLook &look)
{
    auto known = m_builtCells.constFind(words);
    if (known != m_builtCells.constEnd() && known->look == look)
        return known->format;
    if (m_builtCells.size() >= 256)
        m_builtCells.clear();
    // A new cell's format holds nothing but its place, which setFormat keeps.
    QTextTableCellFormat cf;
    if (!words.isEmpty())
        internal::setKeptBytes(cf, KeptWordsProperty, words);
    applyLook(cf, look);
    m_builtCells.insert(words, BuiltCell{look, cf});
    return cf;
}

// The row's words go on the table, each cell's words and look on the cell.
void Tables::applyRowExtras(Ctx &ctx, int level)
{
    if (m_ctx.plainText)
        return;  // looks and words plain text has no use for
    const RowExtras &extras = m_rowExtras[size_t(std::clamp(level, 1, MaxTableDepth))];
    QTextTable *t = ctx.table;
    if (!extras.rowWords.text.isEmpty()) {
        if (ctx.rowWords.size() <= size_t(ctx.row))
            ctx.rowWords.resize(size_t(ctx.row) + 1);
        ctx.rowWords[size_t(ctx.row)] = extras.rowWords.text;
    }
    bool borders = false;
    // Each cell's words and look, and its own boundary where it is shown on another row's:
    // the writer gives them back. The row's definition and its words may differ in length.
    const size_t cells = std::max(extras.cellWords.size(), ctx.cellOwnX.size());
    for (size_t k = 0; k < cells; ++k) {
        const int ownX = k < ctx.cellOwnX.size() ? ctx.cellOwnX[k] : 0;
        CellLook look;
        bool dressed = false;
        if (k < extras.cellWords.size()) {
            look = extras.looks[k];
            // The cell's own padding, else the row's, else the gap on either side (none above
            // and below): the table's default is none.
            bool padded = extras.gap >= 0;
            for (int side = 0; side < 4; ++side) {
                int pad = look.padding.side(side);
                if (pad < 0)
                    pad = extras.padding.side(side);
                padded = padded || pad >= 0;
                if (pad < 0)
                    pad = side == SideLeft || side == SideRight ? std::max(0, extras.gap) : 0;
                look.shownPadding[side] = pad;
            }
            dressed = !extras.cellWords[k].isEmpty() || look.any || padded;
        }
        if (!dressed && ownX == 0)
            continue;
        const int col = cellColumn(ctx, int(k));
        if (ctx.row >= t->rows() || col >= t->columns())
            break;
        // Cells merge when the table ends, so each position is still a cell of its own.
        QTextTableCell cell = t->cellAt(ctx.row, col);
        QTextCharFormat f = dressed ? QTextCharFormat(cellFormat(extras.cellWords[k], look)) : cell.format();
        if (dressed) {
            // The cell's format replaces its empty first paragraph's mark, which keeps its look.
            if (const QTextBlock first = m_ctx.doc->findBlock(cell.firstPosition()); first.length() == 1)
                internal::setMarkLook(f, first.charFormat());
            for (const Border &b : look.sides)
                borders = borders || b.style != 0;
        }
        if (ownX != 0)
            f.setProperty(RowCellXProperty, ownX);
        cell.setFormat(f);
    }
    // Cells that draw their own borders take the place of the table's grey grid.
    if (borders && t->format().border() > 0) {
        QTextTableFormat tf = t->format();
        tf.setBorder(0);
        t->setFormat(tf);
    }
}

bool Tables::markWord(Kw kw, const Token &)
{
    Group &gr = m_ctx.g();
    switch (kw) {
    case K_cell: case K_nestcell: case K_row: case K_nestrow:
        // A table inside a text box is read as its paragraphs: the box sits in one place.
        if (gr.shapeLevel >= 0) {
            if (kw == K_cell || kw == K_nestcell)
                m_ctx.body.endParagraph(false);
            return true;
        }
        break;
    case K_nesttableprops:
        gr.nestProps = true;
        return true;
    default:
        return false;
    }
    switch (kw) {
    case K_cell:
        endCell(1);
        break;
    case K_nestcell:
        endCell(std::max(2, level(gr.para())));
        break;
    case K_row:
        endRow(1);
        ++m_rowsEnded;  // counted as the look-ahead counts them, table or not
        m_freshDefinition = false;
        break;
    default:  // K_nestrow
        endRow(std::max(2, std::min(depth(), std::max(2, gr.para().itap))));
        break;
    }
    return true;
}

void Tables::setLevel(int level)
{
    Body &body = m_ctx.body;
    while (depth() > level) {
        body.flushRun();
        QTextTable *t = m_tables.back().table;
        if (t->rows() > m_tables.back().usedRows)
            t->removeRows(m_tables.back().usedRows, t->rows() - m_tables.back().usedRows);
        applyMerges(m_tables.back());
        if (!m_tables.back().rowWords.empty()) {
            QTextTableFormat tf = t->format();
            QByteArrayList rows(m_tables.back().rowWords.begin(), m_tables.back().rowWords.end());
            tf.setProperty(RowWordsProperty, QVariant::fromValue(rows));
            internal::keyFormat(tf, qHash(rows));
            t->setFormat(tf);
        }
        m_tables.pop_back();
        m_ctx.cur = t->lastCursorPosition();
        m_ctx.cur.movePosition(QTextCursor::NextBlock);
        body.startBlock();
    }
    while (depth() < level) {
        body.flushRun();
        // A table that starts a cell goes into that cell.
        if (needsCell())
            positionCell();
        // A nested row's definition comes at the row's end, so the one at hand belongs to an
        // earlier table: nested tables start with one column and grow with their cells.
        const int newLevel = depth() + 1;
        if (newLevel == 1)
            defineRowAhead();
        const int cols = newLevel > 1 ? 1 : std::clamp(int(m_rowDefs[newLevel].size()), 1, MaxTableColumns);
        QTextTableFormat tf;
        tf.setCellPadding(0);
        tf.setBorder(1);
        tf.setCellSpacing(0);
        tf.setBorderCollapse(true);
        QTextTable *t = m_ctx.cur.insertTable(1, cols, tf);
        if (newLevel == 1)
            m_ctx.record.tableMade(t);
        m_made.emplace_back(newLevel - 1, t);
        Ctx ctx;
        ctx.table = t;
        ctx.positioned = true;
        if (newLevel == 1 && int(m_rowDefs[1].size()) == cols) {
            ctx.grid = m_rowDefs[1];
            if (!std::is_sorted(ctx.grid.begin(), ctx.grid.end())
                || std::adjacent_find(ctx.grid.begin(), ctx.grid.end()) != ctx.grid.end())
                ctx.grid.clear();
        }
        m_tables.push_back(ctx);
        if (newLevel == 1) {
            layoutRow(m_tables.back());
            applyWidths(m_tables.back(), newLevel);
        }
        m_ctx.cur = t->cellAt(0, 0).firstCursorPosition();
        body.startBlock();
        body.markBroke();
    }
}

void Tables::positionCell()
{
    Ctx &ctx = m_tables.back();
    QTextTable *t = ctx.table;
    // Each appendRows costs Qt a pass over the whole table: rows added one at a time make a
    // long table quadratic, so a long table grows a quarter ahead and drops the unused rows
    // when it ends. Each row made costs far more than the pass, so a short one grows by one.
    if (ctx.row >= t->rows())
        t->appendRows(ctx.row - t->rows() + std::clamp(t->rows() / 4, 1, 256));
    ctx.usedRows = std::max(ctx.usedRows, ctx.row + 1);
    if (ctx.col == 0 && m_tables.size() == 1)
        defineRowAhead();
    if (ctx.col == 0 && !ctx.grid.empty())
        layoutRow(ctx);
    int col = cellColumn(ctx, ctx.col);
    if (col >= t->columns()) {
        if (t->columns() < MaxTableColumns)
            t->appendColumns(col - t->columns() + 1);
        else
            col = t->columns() - 1;
    }
    m_ctx.cur.setPosition(t->cellAt(ctx.row, col).firstPosition());  // moved: no new cursor for each cell
    ctx.positioned = true;
    m_ctx.body.startBlock();
}

// Cells merged by their row definitions become one spanning cell. Only tables whose rows keep
// to one grid are merged; the cells merged away are empty in what writers produce.
void Tables::applyMerges(Ctx &ctx)
{
    QTextTable *t = ctx.table;
    const int rows = std::min(t->rows(), int(ctx.merges.size()));
    const int cols = t->columns();
    auto flags = [&](int r, int c) -> uint8_t {
        const auto &row = ctx.merges[size_t(r)];
        return size_t(c) < row.size() ? row[size_t(c)] : 0;
    };
    bool any = false;
    for (int r = 0; r < rows && !any; ++r)
        for (uint8_t f : ctx.merges[size_t(r)])
            any = any || f;
    if (!any)
        return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const uint8_t f = flags(r, c);
            if (!(f & (MergeFirst | VMergeFirst)) || (f & (MergeInto | VMergeInto)))
                continue;
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            int colSpan = 1, rowSpan = 1;
            if (f & MergeFirst)
                while (c + colSpan < cols && (flags(r, c + colSpan) & MergeInto))
                    ++colSpan;
            if (f & VMergeFirst)
                while (r + rowSpan < rows && (flags(r + rowSpan, c) & VMergeInto))
                    ++rowSpan;
            if (colSpan > 1 || rowSpan > 1) {
                // The merged cell ends where its last part did: that part's own boundary goes with it.
                const QVariant own = t->cellAt(r, c + colSpan - 1).format().property(RowCellXProperty);
                t->mergeCells(r, c, rowSpan, colSpan);
                QTextTableCell merged = t->cellAt(r, c);
                QTextCharFormat f = merged.format();
                if (colSpan > 1 && f.property(RowCellXProperty) != own) {
                    own.isValid() ? f.setProperty(RowCellXProperty, own) : f.clearProperty(RowCellXProperty);
                    merged.setFormat(f);
                }
            }
        }
    }
}

int Tables::cellColumn(const Ctx &ctx, int cell)
{
    if (ctx.grid.empty())
        return cell;
    if (size_t(cell) < ctx.cellStart.size())
        return ctx.cellStart[size_t(cell)];
    // Cells beyond the row's definition follow its last one.
    const int last = ctx.cellEnd.empty() ? -1 : ctx.cellEnd.back();
    return last + 1 + cell - int(ctx.cellStart.size());
}

// Places the cells of the row about to start on the table's columns, splitting a column where
// the row has a boundary inside it; the rows above then span both halves. A boundary a little
// off one of the grid's is shown on it, and keeps its own value for the writer.
void Tables::layoutRow(Ctx &ctx)
{
    ctx.cellStart.clear();
    ctx.cellEnd.clear();
    ctx.cellOwnX.clear();
    const std::vector<int> &def = m_rowDefs[1];
    if (ctx.grid.empty() || def.empty())
        return;
    QTextTable *t = ctx.table;
    std::vector<int> shownAt;  // the grid boundary each of the row's is shown on
    shownAt.reserve(def.size());
    int last = std::numeric_limits<int>::min();
    for (int x : def) {
        auto it = std::lower_bound(ctx.grid.begin(), ctx.grid.end(), x);
        if (it != ctx.grid.end() && *it == x) {
            shownAt.push_back(last = x);
            continue;
        }
        // The nearest boundary on either side, unless another of the row's own is shown there.
        const auto free = [&](int g) {
            return g > last && std::abs(g - x) <= internal::NearCellBoundary && std::find(def.begin(), def.end(), g) == def.end();
        };
        int near = 0;
        bool found = false;
        if (it != ctx.grid.end() && free(*it))
            near = *it, found = true;
        if (it != ctx.grid.begin() && free(*(it - 1)) && (!found || x - *(it - 1) < near - x))
            near = *(it - 1), found = true;
        if (found) {
            shownAt.push_back(last = near);
            continue;
        }
        shownAt.push_back(last = x);
        if (ctx.grid.size() >= size_t(MaxTableColumns))
            continue;
        const int j = int(it - ctx.grid.begin());  // the column the boundary splits
        ctx.grid.insert(it, x);
        if (j >= t->columns()) {
            t->appendColumns(1);
        } else {
            t->insertColumns(j + 1, 1);
            for (auto &row : ctx.merges) {
                if (size_t(j) >= row.size())
                    continue;
                const uint8_t f = row[size_t(j)];
                row.insert(row.begin() + j + 1, uint8_t(MergeInto | (f & VMergeInto)));
                if (!(f & MergeInto))
                    row[size_t(j)] = uint8_t(f | MergeFirst);
            }
        }
    }
    int next = 0;
    for (size_t k = 0; k < def.size(); ++k) {
        const auto it = std::lower_bound(ctx.grid.begin(), ctx.grid.end(), shownAt[k]);
        const int end = std::max(next, std::min(int(it - ctx.grid.begin()), int(ctx.grid.size()) - 1));
        ctx.cellStart.push_back(next);
        ctx.cellEnd.push_back(end);
        ctx.cellOwnX.push_back(shownAt[k] != def[k] ? def[k] : 0);
        next = end + 1;
    }
}

void Tables::applyWidths(Ctx &ctx, int level)
{
    const std::vector<int> &def = ctx.grid.empty() ? m_rowDefs[level] : ctx.grid;
    QTextTable *t = ctx.table;
    // Setting a table's format costs a pass over it: rows that repeat the widths skip it.
    if (def.empty() || int(def.size()) != t->columns() || def == ctx.widthsSet)
        return;
    const RowExtras &extras = m_rowExtras[size_t(std::clamp(level, 1, MaxTableDepth))];
    if (ctx.widthsSet.empty())
        ctx.left = std::min(extras.left, def.front() - 1);
    ctx.widthsSet = def;
    QTextTableFormat tf = t->format();
    // The first cell begins at the row's left edge (\trleft), which may lie left of the text's.
    // LibreOffice sets the whole table a cell's padding further left than Word, the first
    // cell's text at that edge: so it is shown here.
    const int padding = extras.padding.side(SideLeft) >= 0 ? extras.padding.side(SideLeft) : std::max(0, extras.gap);
    tf.setLeftMargin(units::pixels(ctx.left - padding));
    QList<QTextLength> widths;
    QList<int> cellx;
    int prev = ctx.left;
    for (int x : def) {
        widths.append(QTextLength(QTextLength::FixedLength, units::pixels(std::max(1, x - prev))));
        cellx.append(x);
        prev = x;
    }
    tf.setColumnWidthConstraints(widths);
    tf.setProperty(CellXProperty, QVariant::fromValue(cellx));
    internal::keyFormat(tf, qHash(cellx));
    t->setFormat(tf);
}

// The text of the paragraph being read, taken out of the body with the paragraph itself: the
// body is left as it was at the paragraph mark before it.
QTextDocumentFragment Tables::takeParagraphText()
{
    Body &body = m_ctx.body;
    if (body.pendingBreak() || !body.place().blockHasContent)
        return {};
    body.flushRun();
    const QTextBlock block = m_ctx.cur.block();
    const QTextBlock prev = block.previous();
    if (m_ctx.cur.position() != block.position() + block.length() - 1 || m_ctx.cur.currentFrame() != m_ctx.doc->rootFrame())
        return {};
    QTextCursor c(m_ctx.cur);
    c.setPosition(block.position(), QTextCursor::KeepAnchor);
    const QTextDocumentFragment text = c.selection();
    // The paragraph's own block goes too, unless it is the document's first; one right after a
    // table stays, as Qt keeps a block there.
    const bool joined = prev.isValid() && !QTextCursor(prev).currentTable()
        && QTextCursor(prev).currentFrame() == m_ctx.doc->rootFrame();
    if (joined)
        c.setPosition(prev.position() + prev.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    m_ctx.cur = c;
    body.returnTo({joined, false});
    return text;
}

void Tables::endCell(int level)
{
    Group &gr = m_ctx.g();
    Body &body = m_ctx.body;
    // The text before a cell mark belongs to the cell, though it came outside a table: writers
    // that leave out \intbl, or give it late ("a\intbl\cell"), start a table so.
    QTextDocumentFragment before;
    if (level == 1 && depth() == 0)
        before = takeParagraphText();
    if (Tables::level(gr.para()) < level) {
        // A cell mark outside a table paragraph still belongs to a table.
        ParaState &p = gr.changePara();
        p.intbl = true;
        if (level > 1)
            p.itap = level;
    }
    const ParaState &p = gr.para();
    body.ensureContext();
    if (!before.isEmpty())
        m_ctx.cur.insertFragment(before);
    body.flushRun();
    body.formatEmptyMark();
    body.finishParagraphFormat(body.endingLook(p));
    body.dropPendingBreak();
    if (depth() >= level && level > 0) {
        Ctx &ctx = m_tables[size_t(level - 1)];
        ++ctx.col;
        ctx.positioned = false;
    }
}

void Tables::endRow(int level)
{
    if (depth() < level || level <= 0)
        return;
    m_ctx.body.flushRun();
    while (depth() > level)
        setLevel(depth() - 1);
    Ctx &ctx = m_tables[size_t(level - 1)];
    applyWidths(ctx, level);
    if (ctx.row < ctx.table->rows())
        applyRowExtras(ctx, level);
    if (ctx.merges.size() <= size_t(ctx.row))
        ctx.merges.resize(size_t(ctx.row) + 1);
    const auto &cellFlags = m_rowMerges[size_t(std::clamp(level, 1, MaxTableDepth))];
    std::vector<uint8_t> &rowFlags = ctx.merges[size_t(ctx.row)];
    rowFlags.clear();
    for (size_t k = 0; k < cellFlags.size(); ++k) {
        const int from = cellColumn(ctx, int(k));
        const int to = ctx.grid.empty() || k >= ctx.cellEnd.size() ? from : ctx.cellEnd[k];
        if (from >= MaxTableColumns)
            break;
        if (rowFlags.size() < size_t(to) + 1)
            rowFlags.resize(size_t(to) + 1);
        uint8_t f = cellFlags[k];
        if (to > from && !(f & MergeInto))
            f |= MergeFirst;
        rowFlags[size_t(from)] = f;
        for (int c = from + 1; c <= to; ++c)
            rowFlags[size_t(c)] = uint8_t(MergeInto | (f & VMergeInto));
    }
    ++ctx.row;
    ctx.col = 0;
    ctx.positioned = false;
    m_ctx.body.dropPendingBreak();
}

void Tables::defineRowAhead()
{
    if (m_freshDefinition)
        return;
    if (!m_scanned) {
        m_aheadDefs = scanRowDefinitions();
        m_scanned = true;
    }
    if (size_t(m_rowsEnded) >= m_aheadDefs.size())
        return;
    const std::vector<int> &def = m_aheadDefs[size_t(m_rowsEnded)];
    if (def.empty() || def == m_rowDefs[1])
        return;
    // The row's own boundaries; its merges and words still come with its definition.
    m_rowDefs[1] = def;
    m_rowMerges[1].assign(def.size(), 0);
    m_rowExtras[1] = RowExtras();
}

// The \cellx list in force at each top-level \row, in order, from a pass over the tokens that
// leaves out the groups the reader does not read as body text.
std::vector<std::vector<int>> Tables::scanRowDefinitions() const
{
    std::vector<std::vector<int>> defs;
    std::vector<int> current;
    Tokenizer tok(m_ctx.tok.bytes());
    int depth = 0;
    bool groupStart = false;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        switch (t.kind) {
        case Token::GroupOpen:
            ++depth;
            groupStart = true;
            continue;
        case Token::GroupClose:
            --depth;
            break;
        case Token::Symbol:
            // A starred destination holds no rows of the body.
            if (t.symbol == '*' && groupStart && depth > 1)
                tok.skipGroup(), --depth;
            break;
        case Token::Word: {
            const Keyword *k = findKeyword(t.name.data(), t.name.size());
            if (!k)
                break;
            if (groupStart && depth > 1 && (k->flags & Destination) && k->id != K_field
                && k->id != K_fldrslt && k->id != K_shp && k->id != K_shptxt && k->id != K_listtext) {
                tok.skipGroup();
                --depth;
            } else if (k->id == K_trowd) {
                current.clear();
            } else if (k->id == K_cellx && current.size() < size_t(MaxTableColumns)) {
                current.push_back(std::clamp(t.param, 0, internal::MaxCellBoundary));
            } else if (k->id == K_row) {
                defs.push_back(current);
            }
            break;
        }
        default:
            break;
        }
        groupStart = false;
    }
    return defs;
}

namespace {

// The height an empty paragraph takes in a word processor: its line, as its format sets it,
// and the space around it.
qreal emptyParagraphHeight(const QTextBlock &b)
{
    const QTextBlockFormat bf = b.blockFormat();
    const QFontMetricsF fm(b.charFormat().font());
    const qreal single = fm.ascent() + fm.descent();
    qreal line = single + fm.leading();
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::FixedHeight: line = bf.lineHeight(); break;
    case QTextBlockFormat::MinimumHeight: line = std::max(line, bf.lineHeight()); break;
    case QTextBlockFormat::ProportionalHeight: line = single * bf.lineHeight() / 100; break;
    case QTextBlockFormat::LineDistanceHeight: line = single + bf.lineHeight(); break;
    default: break;
    }
    return line + bf.topMargin() + bf.bottomMargin();
}

// Qt lays out an empty paragraph right before or after a table as if it were not there; a
// word processor shows it as a line. The table keeps that room above and below it.
void showEmptyParagraphsBesideTables(QTextDocument *doc, const std::vector<std::pair<int, QTextTable *>> &tables)
{
    for (const auto &[depth, t] : tables) {
        const QTextBlock before = doc->findBlock(t->firstPosition() - 1);
        const QTextBlock after = doc->findBlock(t->lastPosition() + 1);
        const bool above = before.isValid() && before.length() == 1
            && before.blockFormat().boolProperty(EmptyParagraphProperty);
        // The block after a table that ends the document is Qt's, not a paragraph; so is the one
        // after a table nested in a cell (its cell's end).
        const bool below = depth == 0 && after.isValid() && after.length() == 1 && after.next().isValid();
        if (!above && !below)
            continue;
        QTextTableFormat tf = t->format();
        if (above)
            tf.setTopMargin(emptyParagraphHeight(before));
        if (below)
            tf.setBottomMargin(emptyParagraphHeight(after));
        t->setFormat(tf);
    }
}

// The height of a cell's text at the cell's width, its paragraphs set as the document's layout
// sets them, without laying out the document; -1 for a cell with a table or a picture in it,
// which only that layout measures.
qreal cellTextHeight(const QTextTable *t, const QTextTableCell &cell)
{
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    qreal width = 0;
    for (int c = cell.column(); c < cell.column() + cell.columnSpan(); ++c) {
        if (c >= widths.size() || widths[c].type() != QTextLength::FixedLength)
            return -1;
        width += widths[c].rawValue();
    }
    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
    width -= cf.leftPadding() + cf.rightPadding();
    qreal height = 0;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            return -1;
        const QTextBlock b = it.currentBlock();
        const QTextBlockFormat bf = b.blockFormat();
        QList<QTextLayout::FormatRange> formats;
        for (QTextBlock::iterator f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment fragment = f.fragment();
            if (fragment.charFormat().isImageFormat())
                return -1;
            formats.append({fragment.position() - b.position(), fragment.length(), fragment.charFormat()});
        }
        QTextLayout layout(b.text(), b.charFormat().font());
        layout.setFormats(formats);
        layout.beginLayout();
        const qreal lineWidth = std::max(1.0, width - bf.leftMargin() - bf.rightMargin() - std::abs(bf.textIndent()));
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            const qreal single = line.height(), given = bf.lineHeight();
            switch (bf.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight: height += single * given / 100; break;
            case QTextBlockFormat::FixedHeight: height += given; break;
            case QTextBlockFormat::MinimumHeight: height += std::max(single, given); break;
            case QTextBlockFormat::LineDistanceHeight: height += single + given; break;
            default: height += single; break;
            }
        }
        layout.endLayout();
        height += bf.topMargin() + bf.bottomMargin();
    }
    return height;
}

} // namespace

// Qt has no row height: a row shorter than its \trrh (at least, or exactly, which is shown as
// at least, since Qt cannot clip a cell) gets the difference as padding under its tallest cell,
// above it when that cell's text sits at the bottom. Inner tables go first: they make the rows
// around them taller.
bool Tables::showTableLayout(bool layOut)
{
    QTextDocument *doc = m_ctx.doc;
    if (!layOut)
        showEmptyParagraphsBesideTables(doc, m_made);
    const std::vector<std::pair<int, QTextTable *>> &tables = m_made;
    std::map<int, std::vector<std::pair<QTextTable *, std::vector<int>>>, std::greater<int>> byDepth;
    for (const auto &[depth, t] : tables) {
        std::vector<int> heights(size_t(t->rows()), 0);
        for (int r = 0; r < t->rows(); ++r)
            heights[size_t(r)] = rtf::rowHeight(t, r);
        if (std::any_of(heights.begin(), heights.end(), [](int h) { return h != 0; }))
            byDepth[depth].emplace_back(t, std::move(heights));
    }
    if (byDepth.empty())
        return true;
    // Cells of text only are measured on their own; others only in the laid-out document (and
    // while reading, Qt does not know yet which tables lie in which).
    bool measured = std::none_of(tables.begin(), tables.end(), [](const auto &t) { return t.first > 0; });
    for (const auto &[depth, level] : byDepth)
        for (const auto &[t, heights] : level)
            for (int r = 0; r < std::min(t->rows(), int(heights.size())) && measured; ++r)
                for (int c = 0; c < t->columns() && heights[size_t(r)] != 0 && measured; ++c)
                    measured = cellTextHeight(t, t->cellAt(r, c)) >= 0;
    if (measured == layOut)
        return measured;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (const auto &[depth, level] : byDepth) {
        if (layOut)
            layout->documentSize();  // laid out, with the padding given to inner tables
        std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> changes;
        for (const auto &[t, heights] : level) {
            const auto measure = [t = t](const QTextTableCell &cell) { return cellTextHeight(t, cell); };
            for (int r = 0; r < std::min(t->rows(), int(heights.size())); ++r) {
                if (heights[size_t(r)] == 0)
                    continue;
                for (auto &change : layOut ? rtf::rowHeightChanges(t, r) : rtf::rowHeightChanges(t, r, measure))
                    changes.push_back(std::move(change));
            }
        }
        QTextCursor edit(doc);
        edit.beginEditBlock();
        for (auto &[cell, format] : changes)
            cell.setFormat(format);
        edit.endEditBlock();
    }
    return true;
}

} // namespace rtf::reader
