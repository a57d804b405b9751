#pragma once
// Tables: row definitions (\trowd, \cellx, merges), cell and row marks, nesting by \itap, and
// the QTextTables they become.
#include "GroupState.h"
#include "KeptWords.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QHash>
#include <QTextDocumentFragment>
#include <QTextTableCellFormat>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

class QTextDocument;
class QTextTable;

namespace rtf::reader {

struct Context;

// How a cell joins its neighbours: the first of a horizontal or vertical run of merged cells,
// or one merged into the cell before it or above it.
enum CellMerge : uint8_t { MergeFirst = 1, MergeInto = 2, VMergeFirst = 4, VMergeInto = 8 };

class Tables {
public:
    explicit Tables(Context &ctx);

    // Row definition words, which act wherever they appear; false for any other word.
    bool definitionWord(Kw kw, const Token &t);
    // \cell, \row and their nested forms, and \nesttableprops, in the body.
    bool markWord(Kw kw, const Token &t);
    // A word of a row's or a cell's border (the group's border owner says whose).
    void borderWord(const Keyword &k, const Token &t);

    // The table level of a paragraph with this state.
    static int level(const ParaState &p)
    {
        const int level = p.intbl ? std::max(1, p.itap) : std::max(0, p.itap);
        return std::min(level, MaxTableDepth);
    }
    int depth() const { return int(m_tables.size()); }
    // The table being read at the deepest level; none outside tables.
    QTextTable *innermost() const { return m_tables.empty() ? nullptr : m_tables.back().table; }
    // Opens or closes tables until the cursor is at this level.
    void setLevel(int level);
    // True while the next content starts a cell that has no place yet.
    bool needsCell() const { return !m_tables.empty() && !m_tables.back().positioned; }
    void positionCell();

    // A whole read document's tables as word processors show them, beyond what Qt's format
    // holds: room for the empty paragraphs beside them, and rows that their \trrh makes taller
    // than their text, made so by padding in a cell. Called first within the reading's edit
    // (layOut false), where a change costs no layout: false when rows hold what only the laid-out
    // document measures (tables, pictures), for a second call after the edit (layOut true).
    bool showTableLayout(bool layOut);

private:
    struct Ctx {
        QTextTable *table = nullptr;
        int row = 0, col = 0;
        bool positioned = true;
        int usedRows = 1;  // rows the input reached; the table grows ahead of them
        std::vector<std::vector<uint8_t>> merges;  // per row, per column; applied at the end
        // A top-level table's column boundaries, the union of its rows' \cellx: a cell wider
        // than a column of another row spans columns. Empty: cells take columns in order.
        std::vector<int> grid;
        std::vector<int> cellStart, cellEnd;  // the columns of the current row's cells
        std::vector<int> cellOwnX;  // the row's own boundary of each cell shown on a near one, else 0
        std::vector<QByteArray> rowWords;  // per row; set on the table when it ends
        std::vector<int> widthsSet;  // the boundaries the table's column widths come from
        int left = 0;  // twips: the first row's \trleft, where the first column begins
    };

    // A side of a cell's border as the row definition gives it.
    struct Border {
        int style = 0;   // 0 not given, 3 none, 4 solid, 5 double, 6 dotted, 7 dashed
        int width = 0;   // twips
        int color = 0;
        bool operator==(const Border &o) const
        {
            return style == o.style && width == o.width && color == o.color;
        }
    };
    // Padding by side (SideTop...), in twips, as a row or a cell gives it; -1 where it says
    // none (a unit word other than twips says none too).
    struct Padding {
        int twips[4] = {-1, -1, -1, -1};
        int unit[4] = {3, 3, 3, 3};
        int side(int s) const { return unit[s] == 3 ? twips[s] : -1; }
        bool operator==(const Padding &o) const
        {
            return std::equal(std::begin(twips), std::end(twips), std::begin(o.twips))
                && std::equal(std::begin(unit), std::end(unit), std::begin(o.unit));
        }
    };
    // What a cell shows of its definition: borders, shading, vertical alignment, padding.
    struct CellLook {
        Border sides[4];
        int pattern = 0, shading = 0;
        int valign = -1;  // 0 top, 1 centre, 2 bottom
        bool any = false;
        Padding padding;  // the cell's own
        int shownPadding[4] = {0, 0, 0, 0};  // twips: the cell's, else the row's, else the gap
        bool operator==(const CellLook &o) const
        {
            return std::equal(std::begin(sides), std::end(sides), std::begin(o.sides))
                && pattern == o.pattern && shading == o.shading && valign == o.valign && any == o.any
                && padding == o.padding
                && std::equal(std::begin(shownPadding), std::end(shownPadding), std::begin(o.shownPadding));
        }
    };
    // Cell formats built so far, by their words: rows repeat a few definitions (first, middle
    // and last row), and building a format with borders costs more than finding it.
    struct BuiltCell {
        CellLook look;
        QTextTableCellFormat format;
    };
    // The row definition beyond the cell boundaries, for each nesting level.
    struct RowExtras {
        WordList rowWords;
        int gap = -1;  // \trgaph: half the space between cells, each cell's left and right padding
        int left = 0;  // \trleft: where the first cell begins
        Padding padding;
        std::vector<QByteArray> cellWords;  // per cell
        std::vector<CellLook> looks;        // per cell
    };
    QTextTableCellFormat cellFormat(const QByteArray &words, const CellLook &look);
    static bool paddingWord(Padding &p, QByteArrayView rest, int param, bool cell);
    void applyRowExtras(Ctx &ctx, int level);
    void applyLook(QTextTableCellFormat &cf, const CellLook &look) const;

    void endCell(int level);
    void endRow(int level);
    void applyWidths(Ctx &ctx, int level);
    static void applyMerges(Ctx &ctx);
    void layoutRow(Ctx &ctx);
    static int cellColumn(const Ctx &ctx, int cell);
    int definitionLevel() const;
    // A top-level row about to start with no \trowd of its own yet: some writers give each
    // row's definition after its cells, so the one that will come is looked up ahead.
    void defineRowAhead();
    QTextDocumentFragment takeParagraphText();
    std::vector<std::vector<int>> scanRowDefinitions() const;

    Context &m_ctx;
    std::vector<Ctx> m_tables;
    std::vector<std::vector<int>> m_rowDefs;
    std::vector<std::vector<uint8_t>> m_rowMerges;
    uint8_t m_cellMerge = 0;  // merge words seen before the next \cellx
    bool m_freshDefinition = false;  // a top-level \trowd came since the last \row
    int m_rowsEnded = 0;             // top-level rows ended so far
    bool m_scanned = false;
    std::vector<std::vector<int>> m_aheadDefs;  // each top-level row's \cellx at its \row
    std::vector<RowExtras> m_rowExtras;
    std::vector<std::pair<int, QTextTable *>> m_made;  // every table made, with its depth (0 top)
    QHash<QByteArray, BuiltCell> m_builtCells;
    WordList m_cellWords;  // words of the cell whose \cellx is still to come
    CellLook m_cellLook;
};

} // namespace rtf::reader
