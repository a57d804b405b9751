#pragma once
// Words of a read paragraph that the codec keeps for the writer and Qt's format does not hold,
// for outputs that can say them.

#include <QHash>
#include <QString>

class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// \contextualspace: no space between this paragraph and a neighbour that says it too.
bool contextualSpacing(const QTextBlockFormat &format);

// The paragraph's style (\sN) by the number the file gave it; -1 when it names none.
int paragraphStyle(const QTextBlockFormat &format);
// The names of the document's paragraph styles by number, as its style sheet gives them.
QHash<int, QString> paragraphStyleNames(const QTextDocument &doc);

} // namespace rtf
