#pragma once
// The RTF codec: bytes in, QTextDocument out, and back. QtCore and QtGui only.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

class QTextDocument;
class QTextCursor;

namespace rtf {

// Why a read failed.
enum class Failure {
    None,
    NotRtf,  // the bytes do not begin with {\rtf
};

// Outcome of a read: a failure with what was wrong, and what was mended on the way (groups
// left open at the end, surplus closing braces, text after the last one).
struct Status {
    Failure failure = Failure::None;
    QString message;
    QStringList repairs;
    bool ok() const { return failure == Failure::None; }
};

// Reads a whole RTF document into an empty document.
Status readDocument(QByteArrayView bytes, QTextDocument *doc);
// Reads RTF at the cursor, replacing its selection; the last paragraph of the markup merges with
// the text after the cursor, so a fragment inside one paragraph adds no paragraph break.
Status insertRtf(QByteArrayView bytes, QTextCursor &cursor);

// The whole document as RTF.
QByteArray writeDocument(const QTextDocument *doc);
// The cursor's selection as an RTF document (a document with no text for a bare caret).
QByteArray writeSelection(const QTextCursor &cursor);

// The one rule for "this run is bold", shared by the text box, the writer and the tests.
inline bool isBold(const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; }
// Underlined in any style: Qt's fontUnderline() is true for a single line only.
inline bool isUnderlined(const QTextCharFormat &f)
{
    return f.hasProperty(QTextFormat::TextUnderlineStyle)
        ? f.underlineStyle() != QTextCharFormat::NoUnderline && f.underlineStyle() != QTextCharFormat::SpellCheckUnderline
        : f.fontUnderline();
}

// True when the bytes begin, after white space, with {\rtf.
bool looksLikeRtf(QByteArrayView bytes);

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
    FieldIdProperty,                // int: the innermost field whose result the run is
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
};

// Space before and after that a paragraph's words give after its text, as pandoc writes at the
// end of a list: Word applies it, LibreOffice does not, and the saved file gives it there again.
enum LateSpacing { LateBefore = 1, LateAfter = 2 };

// The page size and margins the document gives, if it gives them.
struct PageSetup {
    int paperWidth = 12240, paperHeight = 15840;  // twips
    int left = 1800, right = 1800, top = 1440, bottom = 1440;
    bool landscape = false;
};
bool documentPageSetup(const QTextDocument &doc, PageSetup *setup);

} // namespace rtf
