#pragma once
// The RTF writer: a document, or a range of it, out as RTF that word processors read. What the
// reader kept of the file it came from goes back where it stood.
#include "rtf/Codec.h"
#include "core/CodePages.h"
#include "core/Record.h"
#include "core/StyleSheet.h"
#include "rtf/Units.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTextFrame>

#include <charconv>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextFragment;
class QTextImageFormat;
class QTextList;
class QTextTable;

namespace rtf::writer {

// Fields around a run, outermost first.
// A document's record; an empty one for a document made in the editor.
inline const KeptDocument &keptOrNone(const QTextDocument *doc)
{
    static const KeptDocument none;
    const KeptDocument *k = keptOf(doc);
    return k ? *k : none;
}
using FieldChain = std::vector<const KeptField *>;

struct RunState {
    int bold = 0, italic = 0, underline = 0, ulKind = 0, strike = 0, valign = 0, font = -1,
        fs = 24, fg = 0, bg = 0, bgKind = 0, hidden = 0;
    // 1 all capitals, 2 small capitals; 3 not known, so both are turned off; 4 capitals over
    // small capitals that may still be on
    int caps = 0;
    int dbch = 0;  // East Asian text: its font is the double-byte one (\dbch)
    // What the file last stated for complex-script text (Hebrew, Arabic, Thai...), which
    // readers draw with the associated words (\af, \afs, \ab, \ai); -1: nothing yet.
    int csFont = -1, csFs = -1, csBold = -1, csItalic = -1;
    int rtl = 0;  // \rtlch in force: plain words would go to complex-script text
};

struct RunInfo {
    RunState state;
    QString href;
    QByteArray raw, rawBefore, rawAfter, kept;
    const KeptField *field = nullptr;  // the innermost field whose result the run is
    bool image = false;
    bool shape = false;  // text a kept shape shows: the shape is written, not the text
};

struct FontEntry {
    int num;
    QString name;
    int charset;
    QByteArray words, groups;  // kept from the file: family, pitch; \panose, \falt
};

using units::twips;
// A font name as the font table can carry it.
QString cleanFontName(QString name);

class Writer {
public:
    Writer(const QTextDocument *doc, int start, int end, bool whole)
        : m_doc(doc), m_kept(keptOrNone(doc)), m_start(start), m_end(end), m_whole(whole)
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
    // Words kept from the file, as they came.
    void words(const QByteArray &w)
    {
        if (w.isEmpty())
            return;
        m_out.append(w);
        m_space = true;
    }
    void open() { m_out.append('{'); m_space = false; }
    void close() { m_out.append('}'); m_space = false; }
    void newline() { m_out.append('\n'); m_space = false; }
    // unicodeOnly: beyond ASCII every character goes as \uN, for text in a font whose code
    // page is not Windows-1252 (a reader decodes \'hh in the font's own code page).
    static void text(QStringView s, QByteArray &out, bool &space, bool unicodeOnly = false);
    void text(QStringView s) { text(s, m_out, m_space, m_unicodeFonts.contains(m_state.font)); }

    // Runs (Runs.cpp)
    int fontIndex(const QString &family);
    // Of kept entries that share a font's name (one per character set, as Word and Outlook
    // write them), the first whose code page has the text.
    int fontForText(int font, QStringView text);
    int colorIndex(const QColor &c);
    const RunInfo &runInfo(const QTextFragment &f);
    const RunInfo &runInfo(int key, const QTextCharFormat &f);
    // complex: the run's text has complex-script characters, which take the run's look too.
    void setState(const RunState &s, bool complex = false);
    // The paragraph style kept paragraph words name (\sN), or -1.
    static int styleOf(const QByteArray &kept);
    // What a style sets of the character state: unknown now, for the next run to state.
    void forgetState(uint32_t sets);

    // Paragraphs and fields (Body.cpp)
    void writeFrame(QTextFrame *frame, int level);
    void writeItems(const std::vector<QTextFrame::iterator> &items, int level, bool cell);
    // first, next: the fields this paragraph's and the next one's text begin in; those the
    // next continues stay open over the mark.
    void writeBlock(const QTextBlock &block, int level, const char *terminator,
                    const FieldChain &first, const FieldChain &next);
    FieldChain firstFieldChain(const QTextBlock &block);
    void writeParagraphProps(const QTextBlock &block, int level, bool listText);
    // Its parts: the style (returns what the style's look sets, StyleSheet bits), alignment,
    // indents and list, spacing, tab stops, and the list number as text.
    uint32_t writeParagraphStyle(const QTextBlockFormat &bf);
    void writeAlignment(const QTextBlockFormat &bf, uint32_t sets);
    void writeIndents(const QTextBlockFormat &bf, QTextList *list, uint32_t sets);
    void writeSpacing(const QTextBlockFormat &bf, uint32_t sets);
    void writeTabs(const QTextBlockFormat &bf);
    void writeListText(const QTextBlock &block, QTextList *list);
    void writeImage(const QTextFragment &f, const QTextImageFormat &fmt);
    void openLink(const QString &href);
    void writeRun(const QTextFragment &frag, const RunInfo &info, int from, int to, bool complexBlock);
    void writeParagraphEnd(const QTextBlock &block, const char *terminator, size_t openBefore,
                           const FieldChain &next);
    void writeRunText(const QTextFragment &frag, const RunInfo &info, QStringView part);
    FieldChain fieldChain(const KeptField *field) const;
    // Leaves open only the fields the next text is in; false when a field had to close.
    bool closeFieldsTo(const FieldChain &chain);
    void openFields(const FieldChain &chain);
    bool inRange(const QTextBlock &b) const;
    // A paragraph made only of a text box's text: its shape, or nothing, is written instead.
    bool writeShapeOnly(const QTextBlock &block);
    bool intersects(int from, int to) const { return from < m_end && to > m_start; }

    // Tables (Tables.cpp)
    void writeTable(QTextTable *table, int level, int row0 = 0, int rows = -1, int col0 = 0,
                    int cols = -1);

    // The document's header (Document.cpp)
    void readKept();
    QByteArray header() const;
    QByteArray listTables() const;

    const QTextDocument *m_doc;
    const KeptDocument &m_kept;  // what the reader kept of the file, or nothing
    int m_start, m_end;
    bool m_whole;
    QByteArray m_out;
    bool m_space = false;
    bool m_afterPar = false;
    bool m_afterSect = false;
    bool m_shapeWritten = false;  // a kept shape was written: the text it shows follows
    RunState m_state;
    StyleSheet m_styles;  // the kept style sheet's looks
    bool m_styleLooks = false;  // paragraphs were read with their style's look
    int m_lastStyle = 0;  // the paragraph style of the paragraph written last, 0 the default
    bool m_rtlSections = false;  // the kept document or section words make text right to left
    QHash<int, RunInfo> m_runs;

    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontByName;
    int m_nextFont = 0;
    bool m_smallCapsOffSaid = false;  // a \scaps0 was written and may still be in force
    int m_defaultFont = 0;  // \deff: the kept default, which kept groups' \plain returns to
    std::vector<QColor> m_colors{QColor()};
    QHash<QRgb, int> m_colorByRgb;
    QList<QTextList *> m_lists;
    QHash<QTextList *, int> m_listIds;
    QString m_defaultFamily;
    QTextTable *m_cellTable = nullptr;
    int m_cellRow = 0, m_cellRows = 0, m_cellCol = 0, m_cellCols = 0;
    int m_defaultFs = 24;
    QSet<int> m_unicodeFonts;  // kept fonts whose code page is not Windows-1252
    QSet<int> m_eastAsianFonts;
    // By the entry runs get: every entry of that name, with its code page (0: none to pick by).
    QHash<int, std::vector<std::pair<int, int>>> m_sameName;
    CodePageCoverage m_coverage;

    // Kept from the file the document came from.
    QByteArray m_listTable, m_overrideTable;
    int m_maxListId = 0, m_maxLs = 0;
    // Fields open around the text being written, outermost first, with the state before each.
    FieldChain m_openFields;
    std::vector<RunState> m_fieldSaved;
};

} // namespace rtf::writer
