#pragma once
// Shared between the reader and the writer: names of what a document keeps for the writer.
#include "RtfCodec.h"

#include <QByteArray>
#include <QStringView>
#include <QTextFormat>

namespace rtf::internal {

// Document (QObject) properties holding what was read but is not shown.
inline constexpr char InfoProperty[] = "wrenpadRtfInfo";          // QByteArray: the \info group
inline constexpr char SectionsProperty[] = "wrenpadRtfSections";  // QByteArray: header/footer groups
inline constexpr char FontsProperty[] = "wrenpadRtfFonts";        // QVariantList of {num, name, charset}
// int: the font table entry the file names as its default (\deff), which kept groups rely on
inline constexpr char DefaultFontProperty[] = "wrenpadRtfDefaultFont";
inline constexpr char ColorsProperty[] = "wrenpadRtfColors";      // QVariantList of QColor (entry 0 auto)
inline constexpr char PictSerialProperty[] = "wrenpadRtfPictSerial";
inline constexpr char DocWordsProperty[] = "wrenpadRtfDocWords";      // QByteArray: \paperw...
inline constexpr char FirstSectionProperty[] = "wrenpadRtfSection";   // QByteArray: first section's words
inline constexpr char DocGroupsProperty[] = "wrenpadRtfDocGroups";    // QByteArray: \stylesheet, \revtbl
// QVariantList {list table group, override table group, largest \listid, largest \ls}
inline constexpr char ListTablesProperty[] = "wrenpadRtfListTables";
// QVariantList of {instruction group, parent field id}; field ids count from 1
inline constexpr char FieldsProperty[] = "wrenpadRtfFields";
// bool: the file's first text states no size (\fs): each reader's default stays in force
inline constexpr char SizesUnstatedProperty[] = "wrenpadRtfSizesUnstated";
// bool: the file leaves out of its paragraphs what their style gives (LibreOffice's files), so
// they were read with their style's look
inline constexpr char StyleLooksProperty[] = "wrenpadRtfStyleLooks";

// The most columns a table takes, and the largest indent or cell width in twips (22 inches)
// that reading keeps; a cell boundary may lie two of those from the table's left edge.
inline constexpr int MaxTableColumns = 63;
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

} // namespace rtf::internal
