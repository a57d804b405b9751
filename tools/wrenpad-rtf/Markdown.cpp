#include "Markdown.h"

#include "rtf/Codec.h"
#include "rtf/ListPieces.h"
#include "rtf/Outline.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <optional>
#include <vector>

namespace converter {
namespace {

// What of a run's look Markdown can say.
enum Emphasis { Bold = 1, Italic = 2, Strike = 4 };

struct Span {
    QString text;
    int emphasis = 0;
    QString href;
};

int emphasisOf(const QTextCharFormat &f)
{
    return (rtf::isBold(f) ? Bold : 0) | (f.fontItalic() ? Italic : 0)
           | (f.fontStrikeOut() ? Strike : 0);
}

// A block's shown runs, neighbours of one look merged so that no delimiter meets its twin.
// drop: emphasis the block's kind gives already (a heading is bold).
std::vector<Span> spansOf(const QTextBlock &block, int drop = 0)
{
    std::vector<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const QTextCharFormat f = fr.charFormat();
        if (rtf::isHidden(f))
            continue;
        QString text = fr.text();
        text.remove(QChar::ObjectReplacementCharacter);  // pictures
        if (text.isEmpty())
            continue;
        const QString href = f.isAnchor() ? f.anchorHref() : QString();
        const int emphasis = emphasisOf(f) & ~drop;
        if (!spans.empty() && spans.back().emphasis == emphasis && spans.back().href == href)
            spans.back().text += text;
        else
            spans.push_back({text, emphasis, href});
    }
    return spans;
}

// Characters that would start or end Markdown syntax inside a line.
QString escapeInline(const QString &text, bool inTable)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '~':
            out += QLatin1Char('\\');
            break;
        case '|':
            if (inTable)
                out += QLatin1Char('\\');
            break;
        case '&':
            // Only what would read as an entity.
            if (i + 1 < text.size() && (text.at(i + 1).isLetter() || text.at(i + 1) == u'#'))
                out += QLatin1Char('\\');
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

// A line's start that would make a block of another kind: a heading, quote, list item, rule,
// setext underline or fence.
QString escapeLineStart(const QString &line)
{
    if (line.isEmpty())
        return line;
    const QChar c = line.at(0);
    if (c == u'#' || c == u'>' || c == u'-' || c == u'+' || c == u'=')
        return QLatin1Char('\\') + line;
    qsizetype digits = 0;
    while (digits < line.size() && digits < 10 && line.at(digits).isDigit())
        ++digits;
    if (digits > 0 && digits < line.size() && (line.at(digits) == u'.' || line.at(digits) == u')'))
        return line.left(digits) + QLatin1Char('\\') + line.mid(digits);
    return line;
}

QString linkDestination(const QString &href)
{
    QString out;
    for (const QChar c : href) {
        if (c == u'\\' || c == u'<' || c == u'>')
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('<') + out + QLatin1Char('>');
}

QString delimiter(int bit)
{
    switch (bit) {
    case Bold: return QStringLiteral("**");
    case Italic: return QStringLiteral("*");
    default: return QStringLiteral("~~");
    }
}

// Inline Markdown of spans: emphasis opened and closed as a stack, so that it nests, with the
// spaces at a span's ends kept outside its delimiters, where they do not stop them working.
class InlineWriter {
public:
    explicit InlineWriter(bool inTable) : m_inTable(inTable) {}

    QString write(const std::vector<Span> &spans)
    {
        for (size_t i = 0; i < spans.size();) {
            const QString &href = spans[i].href;
            size_t end = i;
            while (end < spans.size() && spans[end].href == href)
                ++end;
            if (href.isEmpty()) {
                for (; i < end; ++i)
                    add(spans[i]);
            } else {
                closeAll();
                m_out += QLatin1Char('[');
                for (; i < end; ++i)
                    add(spans[i]);
                closeAll();
                m_out += QStringLiteral("](") + linkDestination(href) + QLatin1Char(')');
            }
        }
        closeAll();
        return m_out;
    }

private:
    void add(const Span &span)
    {
        const QString escaped = escapeInline(span.text, m_inTable);
        qsizetype lead = 0, trail = escaped.size();
        while (lead < trail && escaped.at(lead).isSpace())
            ++lead;
        while (trail > lead && escaped.at(trail - 1).isSpace())
            --trail;
        if (lead == trail) {  // only spaces: no look to give them
            m_out += escaped;
            return;
        }
        // Close what ends here, and whatever was opened after it.
        int keep = 0;
        size_t depth = 0;
        while (depth < m_open.size() && (span.emphasis & m_open[depth])) {
            keep |= m_open[depth];
            ++depth;
        }
        QString closing;
        while (m_open.size() > depth) {
            closing += delimiter(m_open.back());
            m_open.pop_back();
        }
        QString opening;
        for (int bit : {Bold, Italic, Strike}) {
            if ((span.emphasis & bit) && !(keep & bit)) {
                opening += delimiter(bit);
                m_open.push_back(bit);
            }
        }
        // A delimiter that is opened or closed stays beside the text, not beside spaces.
        if (!closing.isEmpty())
            trimTrailingSpacesInto(closing);
        m_out += closing + escaped.left(lead) + opening + escaped.mid(lead, trail - lead);
        m_out += escaped.mid(trail);
    }

    // Moves spaces written after the last text to after the closing delimiters.
    void trimTrailingSpacesInto(QString &closing)
    {
        qsizetype n = 0;
        while (n < m_out.size() && m_out.at(m_out.size() - 1 - n).isSpace())
            ++n;
        const QString spaces = m_out.right(n);
        m_out.chop(n);
        closing += spaces;
    }

    void closeAll()
    {
        QString closing;
        while (!m_open.empty()) {
            closing += delimiter(m_open.back());
            m_open.pop_back();
        }
        if (!closing.isEmpty()) {
            trimTrailingSpacesInto(closing);
            m_out += closing;
        }
    }

    bool m_inTable;
    std::vector<int> m_open;
    QString m_out;
};

// A block's lines, each trimmed of the spaces and tabs that would make it code.
QStringList blockLines(const QTextBlock &block, bool inTable = false, bool heading = false)
{
    const QString text = InlineWriter(inTable).write(spansOf(block, heading ? Bold : 0));
    QStringList lines = text.split(QChar::LineSeparator);
    for (QString &line : lines) {
        line = line.trimmed();
        if (!heading)
            line = escapeLineStart(line);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines;
}

bool isBulleted(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
           || style == QTextListFormat::ListSquare;
}

// A list that shows neither numbers nor bullets (LibreOffice's outline headings) is no list.
const QTextList *listOf(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    return list && list->format().style() != QTextListFormat::ListStyleUndefined ? list : nullptr;
}

QString htmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

class Writer {
public:
    explicit Writer(const QTextDocument &doc) : m_outline(doc) {}

    QString write(const QTextDocument &doc)
    {
        writeFrame(doc.rootFrame());
        return m_out.isEmpty() ? m_out : m_out + QLatin1Char('\n');
    }

private:
    struct Level {
        int indent;  // how deep: the list's indent, then its level
        const QTextList *list;
        int column;         // where the item's text starts
        int contentColumn;  // where its last item's text starts
        QChar marker;       // '-' or '*', '.' or ')'
    };

    void writeFrame(const QTextFrame *frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const QTextFrame *child = it.currentFrame()) {
                m_levels.clear();
                m_lastWasItem = false;
                if (const auto *table = qobject_cast<const QTextTable *>(child))
                    writeTable(table);
                else
                    writeFrame(child);
            } else {
                writeBlock(it.currentBlock());
            }
        }
    }

    void startBlock()
    {
        if (!m_out.isEmpty())
            m_out += QStringLiteral("\n\n");
    }

    void writeBlock(const QTextBlock &block)
    {
        if (const QTextList *list = listOf(block)) {
            writeItem(block, rtf::wholeList(list), blockLines(block));
            return;
        }
        // Markdown has no heading below 6.
        const int level = qMin(6, m_outline.headingLevel(block));
        const QStringList lines = blockLines(block, false, level > 0);
        if (lines.isEmpty())
            return;  // nor an empty paragraph: the list goes on past it
        m_levels.clear();
        m_lastWasItem = false;
        startBlock();
        if (level) {
            // On one line; a '#' could close it early.
            m_out += QString(level, QLatin1Char('#')) + QLatin1Char(' ')
                     + lines.join(QLatin1Char(' ')).replace(QLatin1Char('#'), QStringLiteral("\\#"));
            return;
        }
        m_out += lines.join(QStringLiteral("\\\n"));
    }

    void writeItem(const QTextBlock &block, const QTextList *list, const QStringList &lines)
    {
        // Lists deeper than this item's, and another list at its depth, end here.
        // Two levels of one list may share an indent; the file's level tells them apart.
        const int indent = qMax(1, list->format().indent()) * 16 + qMax(0, rtf::listLevel(list->format()));
        std::optional<Level> ended;
        while (!m_levels.empty()
               && (m_levels.back().indent > indent
                   || (m_levels.back().indent == indent && m_levels.back().list != list))) {
            ended = m_levels.back();
            m_levels.pop_back();
        }
        const bool bulleted = isBulleted(list->format().style());
        const int number = rtf::listItemNumber(block) + 1;
        bool startsList = false;
        if (m_levels.empty() || m_levels.back().list != list) {
            startsList = true;
            // A new list, nested in the item above it when there is one.
            const int column = m_levels.empty() ? 0 : m_levels.back().contentColumn;
            QChar marker = bulleted ? u'-' : u'.';
            // Right after a list of its kind at its depth it takes the other marker, or the
            // two would read as one list.
            if (ended && ended->column == column && ended->marker == marker)
                marker = bulleted ? u'*' : u')';
            m_levels.push_back({indent, list, column, column, marker});
        }
        // A list that starts at another number than 1 cannot interrupt the item text above
        // it: a blank line comes between.
        if (m_lastWasItem && !(startsList && !bulleted && number != 1))
            m_out += QLatin1Char('\n');
        else
            startBlock();
        m_lastWasItem = true;
        Level &level = m_levels.back();
        const QString label = bulleted
            ? QString(level.marker)
            : QString::number(number) + level.marker;
        level.contentColumn = level.column + int(label.size()) + 1;
        m_out += QString(level.column, QLatin1Char(' ')) + label;
        // The item's further lines start where its text does.
        const QString contentPad(level.contentColumn, QLatin1Char(' '));
        for (qsizetype i = 0; i < lines.size(); ++i)
            m_out += (i == 0 ? QStringLiteral(" ") : QStringLiteral("\\\n") + contentPad) + lines.at(i);
    }

    // A pipe table when every cell is one line of its own, else HTML.
    void writeTable(const QTextTable *table)
    {
        startBlock();
        if (fitsPipes(table))
            writePipeTable(table);
        else
            m_out += htmlTable(table);
    }

    static bool fitsPipes(const QTextTable *table)
    {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    return false;
                const QTextFrame::iterator first = cell.begin();
                if (first.currentFrame() || first.atEnd())
                    return false;
                QTextFrame::iterator next = first;
                ++next;
                if (!next.atEnd())
                    return false;
                if (blockLines(first.currentBlock(), true).size() > 1)
                    return false;
            }
        }
        return true;
    }

    void writePipeTable(const QTextTable *table)
    {
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QStringList lines = blockLines(table->cellAt(r, c).begin().currentBlock(), true);
                cells << (lines.isEmpty() ? QString() : lines.first());
            }
            m_out += QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
            if (r == 0) {
                QStringList rule;
                for (int c = 0; c < table->columns(); ++c)
                    rule << QStringLiteral("---");
                m_out += QStringLiteral("\n| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |");
            }
            if (r + 1 < table->rows())
                m_out += QLatin1Char('\n');
        }
    }

    static QString htmlRuns(const QTextBlock &block)
    {
        QString out;
        for (const Span &span : spansOf(block)) {
            QString text = htmlEscaped(span.text).replace(QChar::LineSeparator, QStringLiteral("<br>"));
            if (span.emphasis & Strike) text = QStringLiteral("<s>") + text + QStringLiteral("</s>");
            if (span.emphasis & Italic) text = QStringLiteral("<em>") + text + QStringLiteral("</em>");
            if (span.emphasis & Bold) text = QStringLiteral("<strong>") + text + QStringLiteral("</strong>");
            if (!span.href.isEmpty())
                text = QStringLiteral("<a href=\"") + htmlEscaped(span.href) + QStringLiteral("\">") + text
                       + QStringLiteral("</a>");
            out += text;
        }
        return out.trimmed();
    }

    // HTML with no empty line, which would end the HTML block.
    static QString htmlTable(const QTextTable *table)
    {
        QString out = QStringLiteral("<table>\n");
        for (int r = 0; r < table->rows(); ++r) {
            out += QStringLiteral("<tr>\n");
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;  // covered by a merged cell
                out += QStringLiteral("<td");
                if (cell.rowSpan() > 1)
                    out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
                if (cell.columnSpan() > 1)
                    out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
                out += QLatin1Char('>');
                QStringList parts;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (const auto *nested = qobject_cast<const QTextTable *>(it.currentFrame()))
                        parts << QStringLiteral("\n") + htmlTable(nested);
                    else if (!it.currentFrame())
                        parts << htmlRuns(it.currentBlock());
                }
                parts.removeAll(QString());
                out += parts.join(QStringLiteral("<br>")) + QStringLiteral("</td>\n");
            }
            out += QStringLiteral("</tr>\n");
        }
        return out + QStringLiteral("</table>");
    }

    QString m_out;
    std::vector<Level> m_levels;
    bool m_lastWasItem = false;
    rtf::Outline m_outline;
};

} // namespace

QString toMarkdown(const QTextDocument &doc)
{
    return Writer(doc).write(doc);
}

} // namespace converter
