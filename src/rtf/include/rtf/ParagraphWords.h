#pragma once
// Words of a read paragraph that the codec keeps for the writer and Qt's format does not hold,
// for outputs that can say them.

#include <QColor>
#include <QHash>
#include <QString>

#include <array>

class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// \contextualspace: no space between this paragraph and a neighbour that says it too.
bool contextualSpacing(const QTextBlockFormat &format);

// The paragraph's style (\sN) by the number the file gave it; -1 when it names none.
int paragraphStyle(const QTextBlockFormat &format);
// The names of the document's paragraph styles by number, as its style sheet gives them.
QHash<int, QString> paragraphStyleNames(const QTextDocument &doc);

// A side of a paragraph's border (\brdrt, \brdrb, \brdrl, \brdrr, or \box for all four).
struct ParagraphBorder {
    int style = 0;   // 0 none, 4 solid, 5 double, 6 dotted, 7 dashed
    int width = 0;   // twips (\brdrw)
    int space = 0;   // twips between the text and the line (\brsp)
    QColor color;    // invalid for auto (\brdrcf, through the colour table of `doc` when it has one)
};
enum ParagraphBorderSide { BorderTop, BorderBottom, BorderLeft, BorderRight };
std::array<ParagraphBorder, 4> paragraphBorders(const QTextBlockFormat &format, const QTextDocument *doc);

// A copy of a read document (QTextDocument::clone) is left without the file's colour table,
// and so its border colours: it takes that of `from` (itself read, or a copy given one).
void keepColourTable(const QTextDocument &from, QTextDocument *copy);

} // namespace rtf
