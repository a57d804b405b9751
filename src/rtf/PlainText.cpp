#include "rtf/PlainText.h"

#include "core/Kept.h"
#include "rtf/ListPieces.h"
#include "rtf/ShownLayout.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace rtf {
namespace {

QString bullet(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListCircle: return QStringLiteral("\u25e6");
    case QTextListFormat::ListSquare: return QStringLiteral("\u25aa");
    default: return QStringLiteral("\u2022");
    }
}

QString runsText(const QTextBlock &block)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        if (fr.charFormat().property(HiddenProperty).toBool())
            continue;
        text += fr.text();
    }
    text.remove(QChar::ObjectReplacementCharacter);  // pictures
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString blockText(const QTextBlock &block)
{
    const QString text = runsText(block);
    const QTextList *list = block.textList();
    // A level with no number (LibreOffice's headings) shows as the paragraph it is.
    if (!list || list->format().style() == QTextListFormat::ListStyleUndefined)
        return text;
    // itemText gives a bullet style only its number suffix: ".".
    const QTextListFormat::Style style = list->format().style();
    const bool bulleted = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
                          || style == QTextListFormat::ListSquare;
    // The label the paper shows, as the document's list table gives it ("1.2.", "(a)", "–"),
    // else Qt's own.
    QString label = listLabel(block);
    if (label.isEmpty())
        label = bulleted ? bullet(style) : listItemText(block);
    return QString(4 * qMax(1, list->format().indent()), QLatin1Char(' ')) + label
           + QLatin1Char(' ') + text;
}

void appendFrame(const QTextFrame *frame, QStringList &lines);

// A cell's content on one line: its paragraphs, and the cells of tables nested in it, joined by
// spaces, so that the row keeps one line and its tabs keep their columns.
QString cellText(const QTextTableCell &cell)
{
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *f = it.currentFrame()) {
            QStringList nested;
            appendFrame(f, nested);
            for (const QString &line : std::as_const(nested))
                parts << QString(line).replace(QLatin1Char('\t'), QLatin1Char(' '));
        } else {
            parts << blockText(it.currentBlock());
        }
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void appendTable(const QTextTable *table, QStringList &lines)
{
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell's text comes once, at its first row and column; the places it covers
            // stay as empty fields, so that every row keeps the table's columns.
            cells << (cell.row() == r && cell.column() == c ? cellText(cell) : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
}

void appendFrame(const QTextFrame *frame, QStringList &lines)
{
    bool afterTable = false;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            const auto *table = qobject_cast<const QTextTable *>(child);
            if (table)
                appendTable(table, lines);
            else
                appendFrame(child, lines);
            afterTable = table;
            continue;
        }
        // A table can neither open nor close a frame: Qt keeps an empty paragraph of its own
        // before and after it, which no reader sees, unless the file had one there.
        auto next = it;
        ++next;
        const bool empty = it.currentBlock().length() == 1
            && !it.currentBlock().blockFormat().boolProperty(EmptyParagraphProperty);
        const bool beforeTable = !next.atEnd() && qobject_cast<const QTextTable *>(next.currentFrame());
        if (empty && ((it == frame->begin() && beforeTable) || (afterTable && next.atEnd())))
            continue;
        lines << blockText(it.currentBlock());
        afterTable = false;
    }
}

} // namespace

QString plainText(const QTextDocument &doc)
{
    QStringList lines;
    appendFrame(doc.rootFrame(), lines);
    return lines.join(QLatin1Char('\n'));
}

} // namespace rtf
