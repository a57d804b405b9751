/*
 * Builds a benchmark HTML document out of random draws. generateHtml() loops over the sections and
 * asks one Writer for headings, paragraphs and tables, which are put together from runs and those
 * from single words. All draws come from that Writer's one engine, so the seed and the order of
 * the draws settle the text. Adding, removing or moving a single pick() changes everything written
 * after it, and timings taken on the earlier output no longer compare.
 */
#include "DocGenerator.h"

#include <QString>
#include <QStringList>

#include <random>

namespace bench {
namespace {

const char *const kLatin[] = {
    "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do",
    "eiusmod", "tempor", "incididunt", "labore", "dolore", "magna", "aliqua", "enim", "minim",
    "veniam", "quis", "nostrud", "exercitation", "ullamco", "laboris", "nisi", "aliquip", "commodo",
    "consequat", "editor", "document", "paragraph", "window", "format", "régime", "café", "naïve"};
const char *const kGreek[] = {"αλφάβητο", "ελληνικά", "κείμενο", "παράγραφος", "γράμματα", "λέξη"};
const char *const kCyrillic[] = {"кириллица", "документ", "редактор", "абзац", "шрифт", "текст"};
const char *const kCjk[] = {"中文文本", "日本語の文章", "한국어", "段落", "編集者", "文書"};
// run() and paragraph() draw from this list and the next two with the literal lengths 6, 5 and 6,
// so a longer or shorter list needs its pick() changed as well.
const char *const kColours[] = {"#c00000", "#0070c0", "#00b050", "#7030a0", "#ff6600", "#404040"};
const char *const kSizes[] = {"9pt", "10pt", "11pt", "14pt", "16pt"};
// Left stands three times among the six, so about half of the paragraphs are left-aligned and a
// sixth each centred, right-aligned and justified.
const char *const kAlign[] = {"left", "left", "left", "center", "right", "justify"};

class Writer {
public:
    explicit Writer(quint32 seed) : m_rng(seed) {}

    // Uniform over 0 to n - 1 with both ends included; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }

    QString word()
    {
        // One draw is split by thresholds: 0-81 Latin, then six values each for Greek, Cyrillic
        // and CJK. A draw of 90 gives a Cyrillic word.
        const int kind = pick(100);
        if (kind < 82)
            return QString::fromUtf8(kLatin[pick(int(std::size(kLatin)))]);
        if (kind < 88)
            return QString::fromUtf8(kGreek[pick(int(std::size(kGreek)))]);
        if (kind < 94)
            return QString::fromUtf8(kCyrillic[pick(int(std::size(kCyrillic)))]);
        return QString::fromUtf8(kCjk[pick(int(std::size(kCjk)))]);
    }

    QString words(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << word();
        return out.join(QLatin1Char(' '));
    }

    // One run, with a random mix of the character attributes a toolbar shows and more.
    QString run()
    {
        // Escaped before any tag goes round it, since escaping later would turn the tags into
        // visible text. Each test below draws for itself, so attributes can nest, with bold
        // innermost.
        QString text = words(1 + pick(8)).toHtmlEscaped();
        if (chance(20))
            text = QStringLiteral("<b>%1</b>").arg(text);
        if (chance(15))
            text = QStringLiteral("<i>%1</i>").arg(text);
        if (chance(10))
            text = QStringLiteral("<u>%1</u>").arg(text);
        if (chance(3))
            text = QStringLiteral("<s>%1</s>").arg(text);
        if (chance(12))
            text = QStringLiteral("<font color=\"%1\">%2</font>").arg(QLatin1String(kColours[pick(6)]), text);
        if (chance(8))
            text = QStringLiteral("<span style=\"font-size:%1\">%2</span>").arg(QLatin1String(kSizes[pick(5)]), text);
        return text;
    }

    QString paragraph()
    {
        QString body;
        const int runs = 3 + pick(10);
        for (int i = 0; i < runs; ++i) {
            if (i)
                body += QLatin1Char(' ');
            body += run();
        }
        return QStringLiteral("<p align=\"%1\">%2.</p>\n").arg(QLatin1String(kAlign[pick(6)]), body);
    }

    QString table()
    {
        const int rows = 2 + pick(4), cols = 2 + pick(3);
        QString t = QStringLiteral("<table border=\"1\" cellpadding=\"4\" width=\"100%\">\n");
        for (int r = 0; r < rows; ++r) {
            t += QStringLiteral("<tr>");
            for (int c = 0; c < cols; ++c)
                t += QStringLiteral("<td>%1</td>").arg(r == 0 ? QStringLiteral("<b>%1</b>").arg(words(1)) : run());
            t += QStringLiteral("</tr>\n");
        }
        return t + QStringLiteral("</table>\n");
    }

private:
    std::mt19937 m_rng;
};

} // namespace

QByteArray generateHtml(int sections, quint32 seed)
{
    Writer w(seed);
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>wrenpad benchmark</title>"
        "</head>\n<body>\n");
    for (int s = 0; s < sections; ++s) {
        // Both %1 places take the level: s = 3 gives a first-level heading numbered 4, and that
        // section also ends with a table.
        html += QStringLiteral("<h%1>%2 %3</h%1>\n").arg(s % 3 == 0 ? 1 : 2).arg(s + 1).arg(w.words(3 + w.pick(4)));
        const int paras = 3 + w.pick(5);
        for (int p = 0; p < paras; ++p)
            html += w.paragraph();
        if (s % 4 == 3)
            html += w.table();
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

} // namespace bench
