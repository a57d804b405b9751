#pragma once
// What an editor over a read document asks the codec before it lets an edit through: the text a
// kept shape shows, and the groups kept at a place in the text, must not be cut into or taken on.
#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace rtf {

// False when an edit of the cursor's selection (or at its caret, backwards or forwards) would
// change the text of a kept shape. Next to a kept group, the cursor's format is cleared of it,
// so the new text takes the body's format.
bool editAllowed(QTextCursor &c, bool backwards);
// True when the character at pos is text a kept shape shows.
bool isKeptShapeText(const QTextDocument *doc, int pos);

// RTF markup given as text to the bytes the reader takes: Latin-1 where it fits; other
// characters as Unicode escapes that keep their own fallback count, so nothing above U+00FF is lost.
QByteArray markupBytes(const QString &markup);

} // namespace rtf
