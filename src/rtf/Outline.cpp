#include "rtf/Outline.h"

#include "core/Kept.h"
#include "core/Record.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextList>
#include <QTextDocument>

namespace rtf {
namespace {

// The number after a control word in RTF words, or -1 when the word is not there.
int wordValue(QByteArrayView words, QByteArrayView name)
{
    for (qsizetype at = words.indexOf(name); at >= 0; at = words.indexOf(name, at + 1)) {
        qsizetype i = at + name.size();
        int value = 0;
        qsizetype digits = 0;
        while (i < words.size() && words.at(i) >= '0' && words.at(i) <= '9' && digits < 6) {
            value = value * 10 + (words.at(i) - '0');
            ++i;
            ++digits;
        }
        if (digits > 0)
            return value;
    }
    return -1;
}

// \outlinelevel 0-8 are headings 1-9; 9 is body text.
int levelOfOutline(int outline) { return outline >= 0 && outline <= 8 ? outline + 1 : 0; }

} // namespace

Outline::Outline(const QTextDocument &doc)
{
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return;
    const QByteArray &groups = kept->docGroups;
    const qsizetype sheet = groups.indexOf("{\\stylesheet");
    if (sheet < 0)
        return;
    // Each paragraph style is a group at depth 2: {\sN words Name;}. Nested groups are skipped.
    static const QRegularExpression headingName(QStringLiteral("^heading\\s*([1-9])$"),
                                                QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    qsizetype entry = -1;
    for (qsizetype i = sheet; i < groups.size(); ++i) {
        const char c = groups.at(i);
        if (c == '\\') {
            ++i;  // an escaped brace is no group
        } else if (c == '{') {
            if (++depth == 2)
                entry = i;
        } else if (c == '}') {
            if (depth == 2 && entry >= 0) {
                const QByteArray words = groups.mid(entry, i - entry);
                // A paragraph style starts with \s; character and table styles with \*\cs, \ts.
                if (words.startsWith("{\\s") && words.size() > 3 && words.at(3) >= '0'
                    && words.at(3) <= '9') {
                    const int style = wordValue(words, "{\\s");
                    int level = levelOfOutline(wordValue(words, "\\outlinelevel"));
                    if (!level) {
                        // The name: what follows the last word or group, up to the ';'.
                        const qsizetype end = words.lastIndexOf(';');
                        qsizetype start = qMax(words.lastIndexOf('}', end), words.lastIndexOf('\\', end));
                        if (start >= 0 && words.at(start) == '\\')
                            start = words.indexOf(' ', start);
                        if (end > start && start >= 0) {
                            const QString name = QString::fromLatin1(words.mid(start + 1, end - start - 1)).trimmed();
                            const auto m = headingName.match(name);
                            if (m.hasMatch())
                                level = m.captured(1).toInt();
                        }
                    }
                    if (style >= 0 && level)
                        m_styleLevels.insert(style, level);
                }
                entry = -1;
            }
            if (--depth <= 0)
                break;
        }
    }
}

int Outline::headingLevel(const QTextBlock &block) const
{
    const QByteArray words = block.blockFormat().property(KeptWordsProperty).toByteArray();
    if (const int outline = wordValue(words, "\\outlinelevel"); outline >= 0)
        return levelOfOutline(outline);
    // "\s12" but not "\sb240": wordValue wants digits right after the name.
    const int style = wordValue(words, "\\s");
    return style >= 0 ? m_styleLevels.value(style) : 0;
}

bool isHidden(const QTextCharFormat &format)
{
    return format.property(HiddenProperty).toBool() || format.property(DeletedProperty).toBool();
}

int listLevel(const QTextListFormat &format)
{
    return format.hasProperty(ListLevelProperty) ? format.intProperty(ListLevelProperty) : -1;
}

} // namespace rtf
