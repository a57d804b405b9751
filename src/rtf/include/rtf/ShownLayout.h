#pragma once
// How a document the codec read is shown, on screen and on paper, beyond what Qt's layout does
// of itself.
//
// List labels as a document's list table defines them: the level's own text and glyph, its
// first number, numbers of the levels above ("2.1."), counting that starts again under a new
// parent. Qt 6.4 draws none of these, so the reader tells its layout to draw no marker for
// such a list and the labels are drawn over the laid-out text by whoever paints it (the rich
// text box, the pages for paper). They are shown only: the writer never sees them.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QTextTable>
#include <QTextTableCellFormat>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// A number as word processors count it in Roman numerals (1 to 3999, else in digits) or in
// letters (a to z, then aa to zz...), in capitals or not.
QString romanNumeral(int n, bool upper);
QString letterNumeral(int n, bool upper);

// The label a paragraph shows ("3.", "iv)", "–", "✓"); empty when it shows none of ours.
QString listLabel(const QTextBlock &block);

// Draws the labels of the paragraphs that intersect `clip` (document coordinates; a null
// rectangle for all), the painter's origin at the document's. Text without a colour of its own
// takes `text`.
void drawListLabels(QPainter *painter, const QTextDocument *doc, const QRectF &clip, const QColor &text);

// Draws the borders of the paragraphs that intersect `clip` (\brdrb under a heading, a \box),
// which Qt's layout does not: beside their text, as far from it as the border's space says.
// Lines of no colour of their own take `text`.
void drawParagraphBorders(QPainter *painter, const QTextDocument *doc, const QRectF &clip, const QColor &text);

// A table cell's format without the padding added only to show its row as tall as the file
// says (the row's height, which Qt's tables lack).
QTextTableCellFormat fileCellFormat(const QTextTableCellFormat &format);

// A read table row's height as its file gives it (\trrh), in twips: at least when positive,
// exactly when negative, none when 0.
int rowHeight(const QTextTable *table, int row);

// After an edit in a row of a read table with a height: the row's cells whose format is to
// change for the row to show as tall as its file says again, each with its new format, worked
// out from what the cells now hold in the document's layout. Empty when the row shows right
// or has no height.
std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> rowHeightChanges(const QTextTable *table, int row);
// The same, each cell's text as tall as `textHeight` measures it (the reader's measure, before
// the document has a layout).
std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> rowHeightChanges(
    const QTextTable *table, int row, const std::function<qreal(const QTextTableCell &)> &textHeight);

// A paragraph's format with the spacing its file gave (space before, line height), where the
// reader shows others: space before and after added up, a single line as tall as the font's
// Windows metrics say.
QTextBlockFormat fileBlockFormat(const QTextBlockFormat &format);

// Takes out what the reader sets only to show the document (list labels: Qt's marker hidden,
// the indents given as margins; spacing), so that Qt's own HTML says what the file says.
void withoutShownLayout(QTextDocument *doc);

// Qt lays out paragraph indents (left, right, first line) in the document's pixels even on a
// device of another resolution, where it scales space above and below, tabs and tables. For a
// document laid out on a printer or PDF (its layout's paint device set): its indents scaled to
// the device, as the rest is. The document is changed: give it a copy.
void fitIndentsToDevice(QTextDocument *doc);

// Between two paragraphs of one style that both say \contextualspace (list items in Word's
// List Paragraph style), no space above or below, as word processors lay them out; Qt's layout
// knows no such thing. Shown only: the file's spacing stays for the writer. The reader does it
// to what it reads to be shown.
void leaveOutContextualSpacing(QTextDocument *doc);

// Room above and below a paragraph for its top and bottom border lines, as word processors
// give it: the line's width and its space from the text (\brsp), inside the paragraph's own
// space. The document is changed: give it a copy.
void makeRoomForParagraphBorders(QTextDocument *doc);

// A table read from a file whose cells draw no borders of their own is shown in Qt's grey grid,
// as word processors show gridlines on screen; on paper it has none. The document is changed: give it
// a copy.
void leaveOutTableGrids(QTextDocument *doc);

// Qt leaves a cell's last paragraph's space below out of its row; word processors keep it (a
// Normal style's space after makes every row that much taller). Given to the cell as padding.
// The document is changed: give it a copy.
void keepSpaceBelowInCells(QTextDocument *doc);

// Small capitals as capitals, the small ones in a smaller size: Qt draws its own small capitals
// a device's resolution over the screen's too small on a printer or PDF. The text's length and
// places stay. The document is changed: give it a copy.
void spellOutSmallCapitals(QTextDocument *doc);

} // namespace rtf
