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

// What a document is read for. Shown (on screen, on paper), it takes the spacing word processors
// show and the fonts they fall back to, which cost font lookups, the first in a process most of
// all; converted to text or markup, it needs neither. Saved RTF is the same either way. Read for
// its plain text (rtf::plainText), it keeps no look of runs but what leaves text out (hidden and
// deleted text), and none of cells: the text, its paragraphs, lists and tables are all there is,
// and nothing else is to be asked of the document.
enum class ReadFor { Showing, Converting, PlainText };

// Reads a whole RTF document into an empty document.
Status readDocument(QByteArrayView bytes, QTextDocument *doc, ReadFor purpose = ReadFor::Showing);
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

} // namespace rtf
