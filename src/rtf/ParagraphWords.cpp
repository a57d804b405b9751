#include "rtf/ParagraphWords.h"

#include "core/Kept.h"
#include "core/Record.h"
#include "core/Tokenizer.h"

#include <QTextBlockFormat>

namespace rtf {

bool contextualSpacing(const QTextBlockFormat &format)
{
    const QByteArray words = format.property(KeptWordsProperty).toByteArray();
    if (!words.contains("contextualspace"))
        return false;
    Tokenizer tok(words);
    bool on = false;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
        if (t.kind == Token::Word && t.name == "contextualspace")
            on = !t.hasParam || t.param != 0;
    return on;
}

int paragraphStyle(const QTextBlockFormat &format)
{
    const QByteArray words = format.property(KeptWordsProperty).toByteArray();
    if (!words.contains("\\s"))
        return -1;
    Tokenizer tok(words);
    int style = -1;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
        if (t.kind == Token::Word && t.name == "s")
            style = t.hasParam ? t.param : 0;
    return style;
}

QHash<int, QString> paragraphStyleNames(const QTextDocument &doc)
{
    QHash<int, QString> out;
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return out;
    // The last style sheet kept; each entry {\sN words Name;}, a character, section or table
    // style (\cs, \ds, \ts) none of the paragraphs'.
    const qsizetype at = kept->docGroups.lastIndexOf("{\\stylesheet");
    if (at < 0)
        return out;
    Tokenizer tok(QByteArrayView(kept->docGroups).sliced(at));
    int depth = 0, number = 0;
    bool paragraph = true;
    QByteArray name;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::GroupOpen) {
            if (++depth == 2) {
                number = 0;
                paragraph = true;
                name.clear();
            }
        } else if (t.kind == Token::GroupClose) {
            if (--depth == 1) {
                const qsizetype end = name.indexOf(';');
                const QString text = QString::fromLatin1(end >= 0 ? name.left(end) : name).trimmed();
                if (paragraph && !text.isEmpty() && !out.contains(number))
                    out.insert(number, text);
            }
            if (depth <= 0)
                break;
        } else if (depth == 2 && t.kind == Token::Word) {
            if (t.name == "s")
                number = t.hasParam ? t.param : 0;
            else if (t.name == "cs" || t.name == "ds" || t.name == "ts" || t.name == "tsrowd")
                paragraph = false;
        } else if (depth == 2 && t.kind == Token::Text) {
            name.append(t.data.data(), t.data.size());
        }
    }
    return out;
}

} // namespace rtf
