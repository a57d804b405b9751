#include "rtf/ParagraphWords.h"

#include "core/Kept.h"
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

} // namespace rtf
