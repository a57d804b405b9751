#include "rtf/PlainText.h"

#include "core/Kept.h"
#include "rtf/ListPieces.h"
#include "rtf/Outline.h"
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

// Whether runs are left out as text the document shows as nothing, by format: a document has few
// formats for many runs.
class LeftOutRuns {
public:
    bool operator()(const QTextFragment &fr)
    {
        const int index = fr.charFormatIndex();
        if (index < 0)
            return false;
        if (size_t(index) >= m_known.size())
            m_known.resize(size_t(index) + 1, -1);
        signed char &known = m_known[size_t(index)];
        if (known < 0)
            known = isHidden(fr.charFormat()) ? 1 : 0;
        return known == 1;
    }

private:
    std::vector<signed char> m_known;
};

QString runsText(const QTextBlock &block, LeftOutRuns &leftOut)
{
    bool anyLeftOut = false;
    for (auto it = block.begin(); !it.atEnd() && !anyLeftOut; ++it)
        anyLeftOut = leftOut(it.fragment());
    QString text;
    if (!anyLeftOut) {
        text = block.text();
    } else {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!leftOut(fr))
                text += fr.text();
        }
    }
    text.remove(QChar::ObjectReplacementCharacter);  // pictures
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString blockText(const QTextBlock &block, LeftOutRuns &leftOut)
{
    const QString text = runsText(block, leftOut);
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

void appendFrame(const QTextFrame *frame, QStringList &lines, LeftOutRuns &leftOut);

// A cell's content on one line: its paragraphs, and the cells of tables nested in it, joined by
// spaces, so that the row keeps one line and its tabs keep their columns.
QString cellText(const QTextTableCell &cell, LeftOutRuns &leftOut)
{
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *f = it.currentFrame()) {
            QStringList nested;
            appendFrame(f, nested, leftOut);
            for (const QString &line : std::as_const(nested))
                parts << QString(line).replace(QLatin1Char('\t'), QLatin1Char(' '));
        } else {
            parts << blockText(it.currentBlock(), leftOut);
        }
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void appendTable(const QTextTable *table, QStringList &lines, LeftOutRuns &leftOut)
{
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell's text comes once, at its first row and column; the places it covers
            // stay as empty fields, so that every row keeps the table's columns.
            cells << (cell.row() == r && cell.column() == c ? cellText(cell, leftOut) : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
}

void appendFrame(const QTextFrame *frame, QStringList &lines, LeftOutRuns &leftOut)
{
    bool afterTable = false;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            const auto *table = qobject_cast<const QTextTable *>(child);
            if (table)
                appendTable(table, lines, leftOut);
            else
                appendFrame(child, lines, leftOut);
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
        lines << blockText(it.currentBlock(), leftOut);
        afterTable = false;
    }
}

} // namespace

QString plainText(const QTextDocument &doc)
{
    QStringList lines;
    LeftOutRuns leftOut;
    appendFrame(doc.rootFrame(), lines, leftOut);
    return lines.join(QLatin1Char('\n'));
}

} // namespace rtf
