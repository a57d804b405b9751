#pragma once
// Shared between the reader and the writer: the format properties of what a run, paragraph or
// table keeps for the writer, and the word tables both use.
#include "rtf/Codec.h"
#include "rtf/PageSetup.h"

#include <QByteArray>
#include <QStringView>
#include <QList>
#include <QTextFormat>

#include <algorithm>
#include <utility>

namespace rtf {

// Custom text format properties the codec uses for what it keeps but does not show.
enum FormatProperty {
    HiddenProperty = 0x100100,      // bool: hidden text (\v)
    RawRtfProperty,                 // QByteArray: written instead of the run's text
    PictDataProperty,               // QByteArray: a picture's original PNG or JPEG bytes
    PictKindProperty,               // int: 1 PNG, 2 JPEG
    HiddenColorProperty,            // QBrush: the text colour of hidden text
    CellXProperty,                  // QList<int>: a table's cell boundaries in twips
    ListStartProperty,              // int: a list's first number
    KeptWordsProperty,              // QByteArray: words of a run, paragraph or cell not shown
    SectionProperty,                // QByteArray: a paragraph starts a section with these words
    UnderlineKindProperty,          // int: which underline word, when not plain \ul
    BackgroundKindProperty,         // int: \highlight 0, \cb 1, \chcbpat 2
    TabLeadersProperty,             // QList<int>: the leader of each tab stop
    RowWordsProperty,               // QByteArrayList: a table's row words, row by row
    FieldProperty,                  // FieldRef: the innermost field whose result the run is
    RawBeforeProperty,              // QByteArray: written before the run (bookmarks, comments)
    RawAfterProperty,               // QByteArray: written after the run
    ListOverrideProperty,           // int: a list's \ls number in the file it came from
    ListLevelProperty,              // int: a list's \ilvl in the file it came from
    DeletedProperty,                // bool: deleted text of a tracked change
    ListIndentsProperty,            // QList<int>: a list paragraph's own \li and \fi in twips
    ShapeTextProperty,              // bool: text a text box shows; the kept shape is written instead
    FormatKeyProperty,              // int: tells apart formats Qt hashes alike (keyFormat)
    EmptyParagraphProperty,         // bool: an empty block before a table is a paragraph, not its place
    LateSpacingProperty,            // int: 1 space before, 2 after, given after the text (LateSpacing)
    StatedDefaultsProperty,         // int: look words the file gave at their default value (StyleSets bits)
    MetafileProperty,               // QByteArray: a WMF, EMF or old bitmap picture's bytes, drawn by the player
    MetafileShapeProperty,          // QList<int>: its metafile::Format, then a \wbitmap's width, height,
                                    // bytes a line, bits a pixel and planes
    MetafileCropProperty,           // QRectF: where a cropped picture's whole lies, in fractions of its shown box
    // Shown only, never written: a list level's label as its list table defines it.
    ListLabelTextProperty,          // QString: the level's text, \x00 to \x08 standing for level numbers
    ListLabelNumbersProperty,       // QList<int>: each level's number kind (\levelnfc) and first number
    ListLabelPlaceProperty,         // QList<int>: the \ls it counts under, its level, \li, \fi, \leveljc,
                                    // \levelfollow, and what it counts with: its \listid, or -1 - \ls
    ListLabelFontProperty,          // QString: the label's font family; empty for the paragraph's
    // Where the shown spacing differs from the file's, what the file gave, as plain numbers
    // (cheap for Qt to hash and compare, on every paragraph made):
    FileSpacingProperty,            // qreal: space before
    FileLineHeightTypeProperty,     // int: line height kind, -1 none
    FileLineHeightProperty,         // qreal: line height
    SectionBandsProperty,           // QByteArray: the header and footer groups a later section gives,
                                    // written back after its words
    ShownRowPaddingProperty,        // QList<qreal>: padding above and below a cell added to show its
                                    // row as tall as the row's height says
    ListContinuesProperty,          // bool: a list goes on from the last one of its \ls and level
                                    // (a long list is read in pieces: rtf/ListPieces.h)
    FileSpaceAfterProperty,         // qreal: space after, where the shown one differs (contextual spacing)
    RowCellXProperty,               // int: a cell's right boundary in its row, in twips, where it lies a
                                    // little off its column's (NearCellBoundary) and is shown at that one
};

// Space before and after that a paragraph's words give after its text, as pandoc writes at the
// end of a list: Word applies it, LibreOffice does not, and the saved file gives it there again.
enum LateSpacing { LateBefore = 1, LateAfter = 2 };

namespace internal {

// Qt has no row height: a row shorter than its \trrh gets the difference, `extra` pixels, as
// padding of its tallest cell, under the text, above it when the text sits at the bottom, half
// each side when in the middle; kept apart so that the writer leaves it out.
inline void addShownRowPadding(QTextTableCellFormat &f, qreal extra)
{
    const auto align = f.verticalAlignment();
    const qreal above = align == QTextCharFormat::AlignBottom ? extra
        : align == QTextCharFormat::AlignMiddle ? extra / 2 : 0;
    f.setTopPadding(f.topPadding() + above);
    f.setBottomPadding(f.bottomPadding() + extra - above);
    f.setProperty(ShownRowPaddingProperty, QVariant::fromValue(QList<qreal>{above, extra - above}));
}

// The indents a paragraph of a list with drawn labels is shown at, in twips: its own when it
// gives them (`own`: \li, \fi), else its level's (`place`: ListLabelPlaceProperty), else what
// the writer gives a list of its own.
inline std::pair<int, int> labelIndents(const QList<int> &own, const QList<int> &place, int listIndent)
{
    if (own.size() == 2 && (own[0] != 0 || own[1] != 0))
        return {own[0], own[1]};
    if (place.size() >= 4 && place[2] >= 0)
        return {place[2], place[3]};
    return {720 * std::max(1, listIndent), -360};
}
// Keeps a paragraph's own space before and line height beside the shown ones that replace them,
// for fileFormat() to give back; the first kept stays.
inline void keepFileSpacing(QTextBlockFormat &f)
{
    if (f.hasProperty(FileSpacingProperty))
        return;
    f.setProperty(FileSpacingProperty, f.topMargin());
    f.setProperty(FileLineHeightTypeProperty, f.hasProperty(QTextFormat::LineHeightType) ? f.lineHeightType() : -1);
    f.setProperty(FileLineHeightProperty, f.lineHeight());
}

// A paragraph format with the spacing its file gave, where the shown spacing differs.
inline QTextBlockFormat fileFormat(QTextBlockFormat f)
{
    if (f.hasProperty(FileSpaceAfterProperty)) {
        f.setBottomMargin(f.doubleProperty(FileSpaceAfterProperty));
        f.clearProperty(FileSpaceAfterProperty);
    }
    if (!f.hasProperty(FileSpacingProperty))
        return f;
    f.setTopMargin(f.doubleProperty(FileSpacingProperty));
    const int type = f.intProperty(FileLineHeightTypeProperty);
    if (type < 0) {
        f.clearProperty(QTextFormat::LineHeight);
        f.clearProperty(QTextFormat::LineHeightType);
    } else {
        f.setLineHeight(f.doubleProperty(FileLineHeightProperty), type);
    }
    f.clearProperty(FileSpacingProperty);
    f.clearProperty(FileLineHeightTypeProperty);
    f.clearProperty(FileLineHeightProperty);
    return f;
}
// A label that does not hang before the text takes the first line's start, up to a tab; no
// label, with no tab after it, takes nothing.
inline int labelTextIndent(int fi, bool none = false) { return fi < 0 ? 0 : none ? fi : fi + 360; }

// The most columns a table takes, and the largest indent or cell width in twips (22 inches)
// that reading keeps; a cell boundary may lie two of those from the table's left edge.
inline constexpr int MaxTableColumns = 63;
// Twips: a row's cell boundary this near one of another row of its table is shown on that one.
// Qt spreads a cell's least width over its columns from the first: a sliver of a column between
// the two would take half a cell's least width and push every column right of it.
inline constexpr int NearCellBoundary = 72;
inline constexpr int MaxTwips = 31680;
inline constexpr int MaxCellBoundary = 2 * MaxTwips;

// Underline words, by the kind number the reader and the writer share; 0 is plain \\ul.
inline constexpr const char *UnderlineWords[] = {
    "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
    "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"};
// Tab leader words, by the leader number the reader and the writer share; 0 is none.
inline constexpr const char *TabLeaderWords[] = {"", "tldot", "tlmdot", "tlhyph", "tlul", "tlth", "tleq"};
// Background words, by the kind number the reader and the writer share.
inline constexpr const char *BackgroundWords[] = {"highlight", "cb", "chcbpat"};

// Complex-script characters (right-to-left, Indic, Thai...), which Word and LibreOffice format
// with the words given for such text.
inline bool isComplexScript(char16_t u)
{
    return (u >= 0x0590 && u <= 0x109F) || (u >= 0x1780 && u <= 0x17FF) || (u >= 0xFB1D && u <= 0xFDFF)
        || (u >= 0xFE70 && u <= 0xFEFF);
}
inline bool hasComplexScript(QStringView text)
{
    for (const QChar ch : text)
        if (isComplexScript(ch.unicode()))
            return true;
    return false;
}

// Pictures enter a document under names of this scheme, never a file or an address.
inline constexpr char PictScheme[] = "wrenpad-pict";

// Qt hashes a format's byte arrays and lists by their type alone: formats that differ only there
// would each be compared with all the others, which grows with the square of their number.
// An int property, which Qt hashes by value, tells them apart.
inline void keyFormat(QTextFormat &f, size_t hash)
{
    const uint before = uint(f.intProperty(FormatKeyProperty));
    f.setProperty(FormatKeyProperty, int(uint(hash) ^ (before * 31u)));
}

// A cell's first block takes its character format from the cell's own format, so an empty first
// paragraph's mark (its height) shares that format with the cell's borders, shading and words.
// These are the properties of the mark's look there; the rest are the cell's.
inline bool isMarkLook(int property)
{
    return (property >= QTextFormat::FontCapitalization && property <= QTextFormat::TextUnderlineStyle)
        || property == QTextFormat::ForegroundBrush || property == HiddenProperty
        || property == HiddenColorProperty || property == UnderlineKindProperty;
}
// The cell's format takes the mark's look from another format, and keeps the rest its own.
inline void setMarkLook(QTextFormat &cell, const QTextFormat &from)
{
    const QMap<int, QVariant> own = cell.properties();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        if (isMarkLook(it.key()))
            cell.clearProperty(it.key());
    const QMap<int, QVariant> props = from.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        if (isMarkLook(it.key()))
            cell.setProperty(it.key(), it.value());
}
inline QTextCharFormat markLook(const QTextCharFormat &f)
{
    QTextCharFormat mark;
    setMarkLook(mark, f);
    return mark;
}

// Sets a property of kept bytes, keyed as above.
inline void setKeptBytes(QTextFormat &f, int property, const QByteArray &bytes)
{
    f.setProperty(property, bytes);
    keyFormat(f, qHash(bytes));
}

} // namespace internal
} // namespace rtf
