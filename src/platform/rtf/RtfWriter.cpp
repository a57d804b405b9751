// The RTF writer: a document, or a range of it, out as RTF that word processors read.
#include "RtfCodePages.h"
#include "RtfCodec.h"
#include "RtfInternal.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace rtf {
namespace {

// Character formatting in RTF's own units: fs is in half-points, fg and bg are colour table
// indexes with 0 for the automatic colour, valign is 1 for raised and 2 for lowered, caps is 1 for
// all capitals and 2 for small ones. The defaults stand for a reader's state at the start of the
// body. No font has number -1, so the first setState call writes a \f word.
struct RunState {
    int bold = 0, italic = 0, underline = 0, strike = 0, valign = 0, font = -1, fs = 24, fg = 0,
        bg = 0, hidden = 0, caps = 0;
};

// What runInfo works out from one character format. When raw is not empty it is written instead of
// the run's text.
struct RunInfo {
    RunState state;
    QString href;
    QByteArray raw;
    bool image = false;
};

// num is the number written after \f, not the entry's place in m_fonts: fonts kept from a file
// bring their own numbers, which may have gaps.
struct FontEntry {
    int num;
    QString name;
    int charset;
};

// RTF measures in twips, 1440 to the inch. At 96 pixels to the inch that is 15 per pixel, so 48 px
// becomes 720.
int twips(double px) { return int(std::lround(px * 15.0)); }

// Builds the output back to front: the body goes into m_out first, and fonts, colours and lists
// get their numbers as runs and paragraphs need them. Only then can run() write the header tables,
// which have to stand before the body. The tables gathered stay in the object, so one Writer
// serves one run() call.
class Writer {
public:
    // start and end are document positions, with end exclusive. With whole set, the range is not
    // consulted.
    Writer(const QTextDocument *doc, int start, int end, bool whole)
        : m_doc(doc), m_start(start), m_end(end), m_whole(whole)
    {
    }
    QByteArray run();
    // Limits a selection to a block of cells of one table.
    void setCells(QTextTable *table, int row, int rows, int col, int cols)
    {
        m_cellTable = table;
        m_cellRow = row;
        m_cellRows = rows;
        m_cellCol = col;
        m_cellCols = cols;
    }

private:
    void word(const char *w) { word(w, 0, false); }
    // Writes a control word and leaves its delimiter pending in m_space, so a space is spent only
    // if plain text comes next. The name stops at byte 32 of the buffer, which leaves 16 bytes for
    // the number; an int needs at most 11.
    void word(const char *w, int n, bool withNumber = true)
    {
        char buf[48];
        char *d = buf;
        *d++ = '\\';
        while (*w && d < buf + 32)
            *d++ = *w++;
        if (withNumber)
            d = std::to_chars(d, buf + sizeof buf, n).ptr;
        m_out.append(buf, d - buf);
        m_space = true;
    }
    // A brace ends the control word before it, so no delimiter stays pending. A space written
    // after it would be read as text.
    void open() { m_out.append('{'); m_space = false; }
    void close() { m_out.append('}'); m_space = false; }
    // Readers skip line breaks in RTF, but a break still ends a control word. It can therefore
    // stand in for the delimiter.
    void newline() { m_out.append('\n'); m_space = false; }
    void text(QStringView s, QByteArray &out, bool &space);
    void text(QStringView s) { text(s, m_out, m_space); }

    int fontIndex(const QString &family);
    int colorIndex(const QColor &c);
    const RunInfo &runInfo(const QTextFragment &f);
    void setState(const RunState &s);

    void writeFrame(QTextFrame *frame, int level);
    void writeItems(const std::vector<QTextFrame::iterator> &items, int level, bool cell);
    void writeTable(QTextTable *table, int level, int row0 = 0, int rows = -1, int col0 = 0,
                    int cols = -1);
    void writeBlock(const QTextBlock &block, int level, const char *terminator);
    void writeParagraphProps(const QTextBlock &block, int level);
    void writeImage(const QTextFragment &f, const QTextImageFormat &fmt);
    bool inRange(const QTextBlock &b) const;
    // Both ranges are half open, so ranges that only touch do not meet: a block from 4 to 10 is
    // outside a selection that starts at 10.
    bool intersects(int from, int to) const { return from < m_end && to > m_start; }

    const QTextDocument *m_doc;
    int m_start, m_end;
    // writeTable also switches this on while it writes cells, so it can be true for part of a
    // selection.
    bool m_whole;
    QByteArray m_out;
    // True while the last thing written is a control word that following plain text would run
    // into.
    bool m_space = false;
    // True while the last block written ended in \par. Only then may a page break before the next
    // block become \page.
    bool m_afterPar = false;
    // The formatting a reader holds at this point of the output. It must be put back whenever a
    // closing brace makes the reader drop changes, or setState will leave out words that are
    // needed.
    RunState m_state;
    // Keyed by the document's character format index, so a format used by many fragments is worked
    // out once.
    QHash<int, RunInfo> m_runs;

    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontByName;
    int m_nextFont = 0;
    // Entry 0 is the automatic colour, held as an invalid QColor. Real colours start at 1.
    std::vector<QColor> m_colors{QColor()};
    QHash<QRgb, int> m_colorByRgb;
    // A list's place here plus one is both its \ls number and its list id in the header.
    QList<QTextList *> m_lists;
    QHash<QTextList *, int> m_listIds;
    QString m_defaultFamily;
    // When set, run() writes this block of cells and the position range is not used.
    QTextTable *m_cellTable = nullptr;
    int m_cellRow = 0, m_cellRows = 0, m_cellCol = 0, m_cellCols = 0;
    int m_defaultFs = 24;
};

void Writer::text(QStringView s, QByteArray &out, bool &space)
{
    // Written straight into the buffer: at most "\\u-12345?" (9 bytes) per character.
    const qsizetype at = out.size();
    // The extra byte is for a delimiter already pending on entry. One raised here by \tab, \line
    // or \par fits in the share of the character that raised it.
    out.resize(at + s.size() * 9 + 1);
    char *const begin = out.data();
    char *d = begin + at;
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            // The reader swallows exactly one space after a control word. It is needed even when
            // the character is itself a space, or that space would be lost.
            if (space) {
                *d++ = ' ';
                space = false;
            }
            if (c == '\\' || c == '{' || c == '}')
                *d++ = '\\';
            *d++ = char(c);
            continue;
        }
        auto put = [&](const char *w) {
            while (*w)
                *d++ = *w++;
        };
        switch (c) {
        case '\t': put("\\tab"); space = true; continue;
        case 0x2028: put("\\line"); space = true; continue;
        case 0x2029: put("\\par"); space = true; continue;
        // \~, \- and \_ are control symbols and take no delimiter; a space after one would show up
        // in the text. Their backslash also ends any word before them.
        case 0x00A0: put("\\~"); space = false; continue;
        case 0x00AD: put("\\-"); space = false; continue;
        case 0x2011: put("\\_"); space = false; continue;
        default: break;
        }
        // Bytes from 0x80 up go as two lowercase hex digits, so 0xE9 gives \'e9. The digits are
        // always two, so no delimiter is needed after them.
        const int b = cp1252Byte(c);
        if (b >= 0x80) {
            *d++ = '\\';
            *d++ = '\'';
            *d++ = hex[b >> 4];
            *d++ = hex[b & 15];
            space = false;
        } else if (c < 0x20) {
            // Other control characters have no place in text; a pending delimiter stays.
            continue;
        } else {
            // Outside the code page: the UTF-16 unit as a signed number, then one fallback.
            put("\\u");
            d = std::to_chars(d, d + 8, int(int16_t(c))).ptr;
            *d++ = '?';
            space = false;
        }
    }
    // Cuts the buffer back from the worst-case size to what was really written.
    out.resize(d - begin);
}

// A font name as the font table can carry it: no ';' (it ends the entry), no control
// characters (text drops them) and no spaces at its ends (reading trims them). Runs and kept
// font entries meet under this one spelling.
static QString cleanFontName(QString name)
{
    name.remove(QLatin1Char(';'));
    name.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
    return name.trimmed();
}

// Gives the number for a family and adds a table entry the first time the family is met. A name
// that is empty after cleaning stands for the document's default family, so m_defaultFamily must
// be set before the first call.
int Writer::fontIndex(const QString &familyIn)
{
    QString family = cleanFontName(familyIn);
    if (family.isEmpty())
        family = m_defaultFamily;
    auto it = m_fontByName.constFind(family);
    if (it != m_fontByName.constEnd())
        return *it;
    // run() raises m_nextFont above the kept fonts' numbers first, so a new font cannot take a
    // number that kept groups refer to.
    const int num = m_nextFont++;
    // Charset 0 is the ANSI set, which matches the Windows-1252 bytes that text() writes as \'hh.
    m_fonts.push_back(FontEntry{num, family, 0});
    m_fontByName.insert(family, num);
    return num;
}

// Invalid and fully transparent colours become 0, the automatic entry.
int Writer::colorIndex(const QColor &c)
{
    if (!c.isValid() || c.alpha() == 0)
        return 0;
    // The colour table has no alpha, so a half-transparent red shares the entry of the opaque one.
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    auto it = m_colorByRgb.constFind(rgb);
    if (it != m_colorByRgb.constEnd())
        return *it;
    m_colors.push_back(QColor(rgb));
    const int idx = int(m_colors.size() - 1);
    m_colorByRgb.insert(rgb, idx);
    return idx;
}

// Turns a fragment's format into RTF terms and caches the result. On the way it registers the
// fonts and colours used, which is how they reach the header. The reference points into m_runs, so
// don't hold it across another call, which may insert and move entries.
const RunInfo &Writer::runInfo(const QTextFragment &frag)
{
    const int key = frag.charFormatIndex();
    auto it = m_runs.find(key);
    if (it != m_runs.end())
        return *it;
    const QTextCharFormat f = frag.charFormat();
    RunInfo info;
    RunState &s = info.state;
    s.bold = isBold(f) ? 1 : 0;
    s.italic = f.fontItalic() ? 1 : 0;
    s.underline = f.fontUnderline() ? 1 : 0;
    s.strike = f.fontStrikeOut() ? 1 : 0;
    s.caps = f.fontCapitalization() == QFont::AllUppercase ? 1
           : f.fontCapitalization() == QFont::SmallCaps   ? 2
                                                          : 0;
    s.valign = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
             : f.verticalAlignment() == QTextCharFormat::AlignSubScript   ? 2
                                                                          : 0;
    QString family;
    // The family list takes precedence and only its first name is used. The older single-family
    // property is the fallback, and fontIndex replaces an empty name with the default family.
    const QVariant fams = f.property(QTextFormat::FontFamilies);
    if (fams.isValid())
        family = fams.toStringList().value(0);
    if (family.isEmpty())
        family = f.property(QTextFormat::FontFamily).toString();
    s.font = fontIndex(family);
    // Half-points, so 10.5 pt becomes 21. A format without a point size gets the document's
    // default.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        s.fs = std::clamp(int(std::lround(f.fontPointSize() * 2)), 2, 3276);
    else
        s.fs = m_defaultFs;
    // Hidden text takes its colour from its own property, not from the format's foreground.
    // Without that property it stays at the automatic colour.
    s.hidden = f.property(HiddenProperty).toBool() ? 1 : 0;
    if (s.hidden) {
        const QVariant c = f.property(HiddenColorProperty);
        if (c.isValid())
            s.fg = colorIndex(c.value<QBrush>().color());
    } else if (f.hasProperty(QTextFormat::ForegroundBrush)
               && f.foreground().style() != Qt::NoBrush) {
        s.fg = colorIndex(f.foreground().color());
    }
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.bg = colorIndex(f.background().color());
    if (f.isAnchor())
        info.href = f.anchorHref();
    info.raw = f.property(RawRtfProperty).toByteArray();
    info.image = f.isImageFormat();
    return *m_runs.insert(key, info);
}

// Writes only what differs from m_state, then records s as current. Each property therefore needs
// a word for switching it off as well as on, since nothing here resets the whole character state.
void Writer::setState(const RunState &s)
{
    RunState &c = m_state;
    if (s.font != c.font)
        word("f", s.font);
    if (s.fs != c.fs)
        word("fs", s.fs);
    if (s.bold != c.bold)
        s.bold ? word("b") : word("b0");
    if (s.italic != c.italic)
        s.italic ? word("i") : word("i0");
    if (s.underline != c.underline)
        s.underline ? word("ul") : word("ulnone");
    if (s.strike != c.strike)
        s.strike ? word("strike") : word("strike0");
    if (s.valign != c.valign)
        word(s.valign == 1 ? "super" : s.valign == 2 ? "sub" : "nosupersub");
    if (s.fg != c.fg)
        word("cf", s.fg);
    if (s.bg != c.bg)
        word("highlight", s.bg);
    if (s.hidden != c.hidden)
        s.hidden ? word("v") : word("v0");
    // Capitals and small capitals are two separate switches in RTF. Going from one to the other
    // turns the old one off first: \caps0\scaps.
    if (s.caps != c.caps) {
        if (c.caps)
            word(c.caps == 1 ? "caps0" : "scaps0");
        if (s.caps)
            word(s.caps == 1 ? "caps" : "scaps");
    }
    c = s;
}

// A block's length counts its paragraph separator, so an empty block still has length 1 and can be
// in range.
bool Writer::inRange(const QTextBlock &b) const
{
    if (m_whole)
        return true;
    return intersects(b.position(), b.position() + b.length());
}

// The iterators are collected first because writeItems has to look at the items before and after
// the current one.
void Writer::writeFrame(QTextFrame *frame, int level)
{
    std::vector<QTextFrame::iterator> items;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it)
        items.push_back(it);
    writeItems(items, level, false);
}

// Writes the contents of a frame or a cell in order. level is the table nesting depth, 0 outside
// tables. With cell set, the last block ends in a cell mark instead of \par.
void Writer::writeItems(const std::vector<QTextFrame::iterator> &items, int level, bool cell)
{
    const size_t n = items.size();
    auto isTable = [&](size_t i) {
        return i < n && qobject_cast<QTextTable *>(items[i].currentFrame()) != nullptr;
    };
    for (size_t i = 0; i < n; ++i) {
        QTextFrame *child = items[i].currentFrame();
        if (child) {
            // Otherwise the first paragraph in a table could write \page on the strength of a \par
            // that came before the table.
            m_afterPar = false;
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                // The extra position on each side takes in the table's own boundary characters. A
                // table the selection touches here is written with all its cells, even if only
                // part of it is selected.
                if (m_whole || intersects(table->firstPosition() - 1, table->lastPosition() + 1))
                    writeTable(table, level + 1);
            } else {
                writeFrame(child, level);
            }
            continue;
        }
        const QTextBlock block = items[i].currentBlock();
        if (!block.isValid() || !inRange(block))
            continue;
        const bool last = i + 1 == n;
        // Blocks that only hold a table's place in the document are not paragraphs of it.
        if (block.length() == 1) {
            if (i == 0 && isTable(i + 1))
                continue;
            // Inside a cell the empty block after a nested table is kept, because it carries the
            // mark that ends the cell.
            if (!cell && last && i > 0 && isTable(i - 1))
                continue;
        }
        // Stays null when the selection ends before the paragraph's separator. The text then goes
        // out without a paragraph mark.
        const char *terminator = nullptr;
        if (cell && last) {
            terminator = level > 1 ? "nestcell" : "cell";
        } else {
            // The separator is the block's last position. A block at 10 with length 6 has it at
            // 15, so a selection ending at 15 leaves the mark out and one ending at 16 writes it.
            const bool markInRange = m_whole || block.position() + block.length() - 1 < m_end;
            if (markInRange)
                terminator = "par";
        }
        // A page break before a paragraph follows the mark of the one before it.
        if (m_afterPar && (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            word("page");
        writeBlock(block, level, terminator);
        m_afterPar = terminator && !std::strcmp(terminator, "par");
    }
}

// Gives the right edge of each column in twips from the table's left edge. Stored edges are used
// only when there is one for each column; otherwise they no longer fit the table and the edges
// come from the column widths.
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
        // Columns without a usable width share 9360 twips, or 6.5 inches, equally: three columns
        // end at 3120, 6240 and 9360. Percentages are taken of the same total, so 25 percent is
        // 2340.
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

// Writes a block of rows and columns; -1 for rows or cols means the table's full count. A level 1
// row has its definition before its cells and ends in \row. A nested row's definition comes after
// its cells, in a \nesttableprops group.
void Writer::writeTable(QTextTable *table, int level, int row0, int rows, int col0, int cols)
{
    if (rows < 0)
        rows = table->rows();
    if (cols < 0)
        cols = table->columns();
    std::vector<int> xs;
    {
        // The boundaries of the columns written, from the left edge of the first.
        const std::vector<int> all = cellBoundaries(table);
        // With edges at 3000, 6000 and 9000 and a block starting at column 1, left is 3000 and the
        // edges written are 3000 and 6000.
        const int left = col0 > 0 ? all[size_t(col0 - 1)] : 0;
        for (int c = col0; c < col0 + cols; ++c)
            xs.push_back(all[size_t(c)] - left);
    }
    auto rowDef = [&](int r) {
        word("trowd");
        word("trgaph", 108);
        for (int c = col0; c < col0 + cols; ++c) {
            // Merged cells: the grid stays whole, the cells under a span say where they belong.
            const QTextTableCell cell = table->cellAt(r, c);
            // Spans are clipped to the block being written. A cell over columns 0 to 2, in a block
            // of two columns starting at 1, becomes \clmgf at column 1 and \clmrg at column 2. If
            // only one column or row of the span is left, no merge word is written.
            const int top = std::max(cell.row(), row0), left = std::max(cell.column(), col0);
            const int bottom = std::min(cell.row() + cell.rowSpan(), row0 + rows);
            const int right = std::min(cell.column() + cell.columnSpan(), col0 + cols);
            if (bottom - top > 1)
                word(top == r ? "clvmgf" : "clvmrg");
            if (right - left > 1)
                word(left == c ? "clmgf" : "clmrg");
            word("cellx", xs[size_t(c - col0)]);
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
            // Text after the table must be held to the selection again.
            m_whole = saved;
        }
        if (level == 1) {
            word("row");
        } else {
            // The star lets readers that don't know nested tables skip the whole group.
            open();
            word("*");
            word("nesttableprops");
            rowDef(r);
            word("nestrow");
            close();
            // Only readers without nested tables use this group. The \par in it keeps each nested
            // row on a line of its own for them.
            open();
            word("nonesttables");
            word("par");
            close();
        }
        newline();
    }
}

// Writes everything that belongs before a paragraph's text, including its list number. It starts
// from \pard, which clears the previous paragraph's settings, so values equal to RTF's defaults
// are left out: left alignment and zero margins need no word.
void Writer::writeParagraphProps(const QTextBlock &block, int level)
{
    const QTextBlockFormat bf = block.blockFormat();
    word("pard");
    if (level > 0) {
        word("intbl");
        if (level > 1)
            word("itap", level);
    }
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        word("qj");
    else if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & (Qt::AlignRight))
        word("qr");
    QTextList *list = block.textList();
    if (list) {
        // Lists are numbered in the order they are first met. A list that no written paragraph
        // uses never reaches the header.
        int id = m_listIds.value(list, -1);
        if (id < 0) {
            m_lists.append(list);
            id = int(m_lists.size() - 1);
            m_listIds.insert(list, id);
        }
        // The list table in run() limits the indent the same way, and the two must agree. Indent 2
        // gives \li1440, with \fi-360 hanging the number to its left. The block's own left margin
        // and text indent are not used for list items.
        const int indent = std::clamp(list->format().indent(), 1, 9);
        word("fi", -360);
        word("li", 720 * indent);
        word("ls", id + 1);
        // Each QTextList becomes an RTF list with a single level, so nesting shows only through
        // the indent.
        word("ilvl", 0);
    } else {
        if (int v = twips(bf.leftMargin()))
            word("li", v);
        if (int v = twips(bf.textIndent()))
            word("fi", v);
    }
    if (int v = twips(bf.rightMargin()))
        word("ri", v);
    if (int v = twips(bf.topMargin()))
        word("sb", v);
    if (int v = twips(bf.bottomMargin()))
        word("sa", v);
    if (bf.hasProperty(QTextFormat::LineHeightType)) {
        const double h = bf.lineHeight();
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // \sl counts 240 as single spacing when \slmult is 1, so 150 percent is \sl360.
            // Exactly 100 percent is what \pard already gives.
            if (std::lround(h) != 100 && h > 0) {
                word("sl", int(std::lround(h * 240 / 100.0)));
                word("slmult", 1);
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            // The sign carries the meaning: a positive \sl is a minimum height and a negative one
            // an exact height. For 20 px, this case writes 300 and the fixed one -300.
            word("sl", twips(h));
            word("slmult", 0);
            break;
        case QTextBlockFormat::FixedHeight:
            word("sl", -twips(h));
            word("slmult", 0);
            break;
        default:
            break;
        }
    }
    // The word for a tab's kind has to come before its \tx. Left tabs have no such word.
    for (const QTextOption::Tab &t : bf.tabPositions()) {
        if (t.type == QTextOption::RightTab)
            word("tqr");
        else if (t.type == QTextOption::CenterTab)
            word("tqc");
        else if (t.type == QTextOption::DelimiterTab)
            word("tqdec");
        word("tx", twips(t.position));
    }
    if (bf.layoutDirection() == Qt::RightToLeft)
        word("rtlpar");
    // A selection that starts inside an item takes only part of its text, so the number is left
    // out.
    if (list && (m_whole || block.position() >= m_start)) {
        // The number as text, for readers without lists; ours drops it.
        open();
        word("listtext");
        const QString item = list->itemText(block);
        if (item.isEmpty()) {
            word("bullet");
        } else {
            text(item);
        }
        word("tab");
        close();
    }
}

// Kept PNG bytes (kind 1) or JPEG bytes (kind 2) go out as they are, without being encoded again.
// Otherwise the image resource is encoded as PNG, and if there is none either, nothing is written.
void Writer::writeImage(const QTextFragment &, const QTextImageFormat &fmt)
{
    const QString name = fmt.name();
    QByteArray data = fmt.property(PictDataProperty).toByteArray();
    int kind = fmt.property(PictKindProperty).toInt();
    QImage img;
    // Only pictures the document carries are written; nothing is fetched from a name.
    if (name.startsWith(QLatin1String(internal::PictScheme) + QLatin1Char(':'))) {
        const QVariant res = m_doc->resource(QTextDocument::ImageResource, QUrl(name));
        img = res.value<QImage>();
    }
    if (data.isEmpty() || (kind != 1 && kind != 2)) {
        if (img.isNull())
            return;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        kind = 1;
    }
    const int pw = img.isNull() ? 0 : img.width();
    const int ph = img.isNull() ? 0 : img.height();
    // The size set in the format wins. Otherwise one image pixel counts as one 96 dpi pixel, so
    // 200 pixels give 3000 twips.
    const int gw = fmt.width() > 0 ? twips(fmt.width()) : pw * 15;
    const int gh = fmt.height() > 0 ? twips(fmt.height()) : ph * 15;
    open();
    word("pict");
    word(kind == 2 ? "jpegblip" : "pngblip");
    word("picw", pw);
    word("pich", ph);
    word("picwgoal", gw);
    word("pichgoal", gh);
    static const char hex[] = "0123456789abcdef";
    QByteArray h;
    h.reserve(data.size() * 2 + data.size() / 64 + 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Each line holds 64 bytes, or 128 hex digits. The break before the first byte is
        // essential: it ends \pichgoal, whose number would otherwise run on into the hex digits.
        if (i % 64 == 0)
            h.append('\n');
        const uchar b = uchar(data[i]);
        h.append(hex[b >> 4]).append(hex[b & 15]);
    }
    m_out.append(h);
    close();
}

// Writes one paragraph: its properties, then the fragments in range, then the closing word. A null
// terminator leaves the paragraph unfinished.
void Writer::writeBlock(const QTextBlock &block, int level, const char *terminator)
{
    writeParagraphProps(block, level);
    QString openHref;
    RunState beforeLink;
    auto closeLink = [&] {
        if (openHref.isNull())
            return;
        // These close the inner result group, \fldrslt and \field. The reader then returns to the
        // formatting it had before the field, so m_state has to go back as well.
        close();
        close();
        close();
        m_state = beforeLink;
        openHref = QString();
    };
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        int from = frag.position(), to = from + frag.length();
        if (!m_whole) {
            // A fragment can stick out of the selection at either end, so only the overlap is
            // written.
            from = std::max(from, m_start);
            to = std::min(to, m_end);
            if (from >= to)
                continue;
        }
        const RunInfo &info = runInfo(frag);
        // Neighbouring fragments with the same target share one field, even when their formatting
        // differs.
        if (info.href != openHref) {
            closeLink();
            if (!info.href.isEmpty()) {
                beforeLink = m_state;
                openHref = info.href;
                QString url = info.href;
                // A quote would end the field's argument, and a backslash is an escape character
                // within field instructions. text() then escapes for RTF itself, so one backslash
                // in the address becomes four in the output.
                url.replace(QLatin1Char('"'), QLatin1String("%22"));
                url.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                open();
                word("field");
                open();
                word("*");
                word("fldinst");
                open();
                text(QStringLiteral("HYPERLINK \"") + url + QLatin1Char('"'));
                close();
                close();
                open();
                word("fldrslt");
                open();
            }
        }
        // Must come after the link's groups are opened, so that the formatting is set inside them
        // and ends with them.
        setState(info.state);
        if (!info.raw.isEmpty()) {
            m_out.append(info.raw);
            m_space = false;
            continue;
        }
        const QString t = frag.text();
        const QStringView part = QStringView(t).mid(from - frag.position(), to - from);
        if (info.image) {
            const QTextImageFormat imf = frag.charFormat().toImageFormat();
            // Neighbouring images with the same format form one fragment with one character for
            // each, so each character writes its own picture.
            for (qsizetype k = 0; k < part.size(); ++k)
                writeImage(frag, imf);
            continue;
        }
        text(part);
    }
    // The field has to end before the paragraph mark. A link that goes on in the next block opens
    // a new field there.
    closeLink();
    // LibreOffice drops a paragraph whose mark is raised or lowered, text and all.
    if (terminator && m_state.valign != 0) {
        word("nosupersub");
        m_state.valign = 0;
    }
    if (terminator)
        word(terminator);
    newline();
}

// Loads the kept tables, writes the body, then puts the header together in front of it. The order
// matters: kept numbers must be taken before new ones are given out, and the tables are complete
// only once the body is done.
QByteArray Writer::run()
{
    m_defaultFamily = m_doc->defaultFont().family();
    // A default font sized in pixels has no positive point size. The default then stays at 24
    // half-points, or 12 pt.
    if (m_doc->defaultFont().pointSizeF() > 0)
        m_defaultFs = std::clamp(int(std::lround(m_doc->defaultFont().pointSizeF() * 2)), 2, 3276);
    QByteArray info, sections;
    if (m_whole) {
        info = m_doc->property(internal::InfoProperty).toByteArray();
        sections = m_doc->property(internal::SectionsProperty).toByteArray();
        // Kept groups refer to fonts and colours by their numbers in the file they came from.
        const QVariantList fonts = m_doc->property(internal::FontsProperty).toList();
        for (const QVariant &v : fonts) {
            const QVariantList e = v.toList();
            // Each entry holds a number, a name and a charset. Malformed entries and numbers
            // outside 0 to 32767 are skipped, and the first of several entries with the same
            // number wins.
            if (e.size() != 3)
                continue;
            FontEntry fe{e[0].toInt(), cleanFontName(e[1].toString()), e[2].toInt()};
            if (fe.num < 0 || fe.num > 32767)
                continue;
            bool dup = false;
            for (const FontEntry &o : m_fonts)
                dup = dup || o.num == fe.num;
            if (dup)
                continue;
            m_fonts.push_back(fe);
            // Kept numbers 0 and 5 make the next new font 6.
            m_nextFont = std::max(m_nextFont, fe.num + 1);
            const int cp = codePageForCharset(fe.charset);
            // Runs may share a kept font only if its charset suits the Windows-1252 bytes text()
            // writes. Other kept fonts stay in the table for the kept groups, and a run naming
            // such a family gets a new entry.
            if ((cp == 1252 || cp == 0) && !m_fontByName.contains(fe.name))
                m_fontByName.insert(fe.name, fe.num);
        }
        const QVariantList colors = m_doc->property(internal::ColorsProperty).toList();
        if (!colors.isEmpty()) {
            m_colors.clear();
            for (const QVariant &v : colors)
                m_colors.push_back(v.value<QColor>());
            if (m_colors.empty())
                m_colors.emplace_back();
            // Entry 0 is left out because index 0 always means the automatic colour. When a colour
            // appears twice, runs use the first entry.
            for (size_t i = 1; i < m_colors.size(); ++i) {
                const QColor &c = m_colors[i];
                if (c.isValid() && !m_colorByRgb.contains(c.rgb() & 0xFFFFFF))
                    m_colorByRgb.insert(c.rgb() & 0xFFFFFF, int(i));
            }
        }
    }
    // Makes sure the font table has an entry even if no text is written. For a selection, the
    // default family gets number 0 here, the font that \deff0 names.
    fontIndex(m_defaultFamily);

    m_out.reserve(m_doc->characterCount() * 2 + 1024);
    if (m_whole) {
        writeFrame(m_doc->rootFrame(), 0);
    } else if (m_start < m_end) {
        // A selection inside one table cell is that cell's text, not the table.
        QTextCursor at(const_cast<QTextDocument *>(m_doc));
        at.setPosition(m_start);
        QTextTable *table = at.currentTable();
        const QTextTableCell cell = table ? table->cellAt(m_start) : QTextTableCell();
        if (m_cellTable) {
            writeTable(m_cellTable, 1, m_cellRow, m_cellRows, m_cellCol, m_cellCols);
        } else if (cell.isValid() && cell.firstPosition() <= m_start && m_end <= cell.lastPosition()) {
            std::vector<QTextFrame::iterator> items;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                items.push_back(it);
            // Level 0 and no cell mark give plain paragraphs without \intbl. The range still
            // applies, so only the selected part of the cell is written.
            writeItems(items, 0, false);
        } else {
            writeFrame(m_doc->rootFrame(), 0);
        }
    }
    QByteArray body;
    // Leaves m_out empty, so the header can be built in it and the body appended last.
    body.swap(m_out);

    QByteArray &o = m_out;
    o.reserve(body.size() + 4096);
    o.append("{\\rtf1\\ansi\\ansicpg1252\\deff0");
    o.append("{\\fonttbl");
    for (const FontEntry &f : m_fonts) {
        o.append("{\\f").append(QByteArray::number(f.num)).append("\\fnil\\fcharset");
        o.append(QByteArray::number(std::max(0, f.charset))).append(' ');
        bool space = false;
        QString name = f.name;
        name.remove(QLatin1Char(';'));
        if (codePageForCharset(std::max(0, f.charset)) == 1252) {
            text(name, o, space);
        } else {
            // A name is read in its font's own code page, so \'hh in Windows-1252 would come
            // back as other characters: beyond ASCII the name goes as \uN.
            for (const QChar ch : std::as_const(name)) {
                if (ch.unicode() < 0x80)
                    text(QStringView(&ch, 1), o, space);
                else
                    o.append("\\u").append(QByteArray::number(int(int16_t(ch.unicode())))).append('?');
            }
        }
        o.append(";}");
    }
    // The first semicolon is the automatic entry 0, so the loop starts at 1. An invalid colour
    // writes only its semicolon, which keeps the later entries at their numbers.
    o.append("}\n{\\colortbl;");
    for (size_t i = 1; i < m_colors.size(); ++i) {
        const QColor &c = m_colors[i];
        if (c.isValid()) {
            o.append("\\red").append(QByteArray::number(c.red()));
            o.append("\\green").append(QByteArray::number(c.green()));
            o.append("\\blue").append(QByteArray::number(c.blue()));
        }
        o.append(';');
    }
    o.append("}\n");
    if (!m_lists.isEmpty()) {
        o.append("{\\*\\listtable");
        for (qsizetype i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat lf = m_lists[i]->format();
            int nfc = 0;
            switch (lf.style()) {
            case QTextListFormat::ListUpperRoman: nfc = 1; break;
            case QTextListFormat::ListLowerRoman: nfc = 2; break;
            case QTextListFormat::ListUpperAlpha: nfc = 3; break;
            case QTextListFormat::ListLowerAlpha: nfc = 4; break;
            case QTextListFormat::ListDecimal: nfc = 0; break;
            // 23 is RTF's number format for bullets, so the disc, circle and square styles all end
            // up here.
            default: nfc = 23; break;
            }
            const QByteArray id = QByteArray::number(i + 1);
            const QByteArray li = QByteArray::number(720 * std::clamp(lf.indent(), 1, 9));
            o.append("\n{\\list\\listtemplateid").append(id).append("\\listsimple{\\listlevel\\levelnfc");
            o.append(QByteArray::number(nfc)).append("\\levelnfcn").append(QByteArray::number(nfc));
            o.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
            // The text starts with its length in characters. A bullet has length 1. A number has
            // length 2: \'00 stands for the level's number and a dot follows it, so the third item
            // reads "3.". The \'01 in \levelnumbers says where in the text that number stands.
            if (nfc == 23)
                o.append("{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}");
            else
                o.append("{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}");
            o.append("\\fi-360\\li").append(li).append("\\lin").append(li);
            o.append("}{\\listname ;}\\listid").append(id).append('}');
        }
        // Paragraphs don't name a list directly. Their \ls number picks an override, which leads
        // to the list; here both numbers are the same.
        o.append("}\n{\\*\\listoverridetable");
        for (qsizetype i = 0; i < m_lists.size(); ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            o.append("{\\listoverride\\listid").append(id).append("\\listoverridecount0\\ls").append(id).append('}');
        }
        o.append("}\n");
    }
    o.append(info);
    o.append("\\viewkind4\\uc1\n");
    o.append(sections);
    o.append(body);
    o.append("}\n");
    return o;
}

} // namespace

// A null document gives an empty array. An empty document still gives a complete RTF file.
QByteArray writeDocument(const QTextDocument *doc)
{
    if (!doc)
        return QByteArray();
    Writer w(doc, 0, std::numeric_limits<int>::max(), true);
    return w.run();
}

// With nothing selected the result is a valid RTF file without body text. Kept info, sections,
// fonts and colours are not carried over, since run() reads them only for a whole document.
QByteArray writeSelection(const QTextCursor &cursor)
{
    const QTextDocument *doc = cursor.document();
    if (!doc)
        return QByteArray();
    Writer w(doc, cursor.selectionStart(), cursor.selectionEnd(), false);
    // A selection across several cells is a rectangle, which a plain position range can't express.
    // If the cursor reports no usable block, the range from selectionStart to selectionEnd is
    // written instead.
    if (cursor.hasComplexSelection() && cursor.currentTable()) {
        int row, rows, col, cols;
        cursor.selectedTableCells(&row, &rows, &col, &cols);
        if (row >= 0 && rows > 0 && col >= 0 && cols > 0)
            w.setCells(cursor.currentTable(), row, rows, col, cols);
    }
    return w.run();
}

} // namespace rtf
