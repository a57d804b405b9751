/*
 * Collects a document's bookmarks by walking its text fragments in order and parsing the raw RTF
 * kept before and after them. All fragments share one result list, so an end mark in a later
 * fragment can close a start found earlier. The list is in order of the starts, and a start that
 * is never closed keeps an end of -1.
 */
#include "rtf/Bookmarks.h"

#include "core/Kept.h"
#include "core/Tokenizer.h"

#include <QTextBlock>
#include <QTextDocument>

namespace rtf {
namespace {

// Each {\*\bkmkstart name} or {\*\bkmkend name} in kept bytes, at the position given.
void readMarks(QByteArrayView raw, int position, QList<Bookmark> *out)
{
    Tokenizer tok(raw);
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind != Token::GroupOpen)
            continue;
        Token w = tok.next();
        while (w.kind == Token::Symbol && w.symbol == '*')
            w = tok.next();
        if (w.kind != Token::Word || (w.name != "bkmkstart" && w.name != "bkmkend")) {
            // An empty group has already closed here, so skipping would run on through the group
            // around it.
            if (w.kind != Token::GroupClose)
                tok.skipGroup();
            continue;
        }
        const bool start = w.name == "bkmkstart";
        QByteArray name;
        int depth = 1;
        // The group's opening brace is already read, hence depth 1 at the start. Text in nested
        // groups is left out of the name.
        while (depth > 0) {
            const Token n = tok.next();
            if (n.kind == Token::End)
                break;
            if (n.kind == Token::GroupOpen)
                ++depth;
            else if (n.kind == Token::GroupClose)
                --depth;
            else if (n.kind == Token::Text && depth == 1)
                name.append(n.data.data(), n.data.size());
        }
        const QString text = QString::fromLatin1(name).trimmed();
        if (text.isEmpty())
            continue;
        if (start) {
            out->append({text, position, -1});
            continue;
        }
        // The latest open start of that name is closed first: with starts at 3 and 9, an end at 12
        // closes the one at 9. An end with no open start is dropped.
        for (qsizetype i = out->size() - 1; i >= 0; --i)
            if ((*out)[i].name == text && (*out)[i].end < 0) {
                (*out)[i].end = position;
                break;
            }
    }
}

} // namespace

QList<Bookmark> bookmarks(const QTextDocument &doc)
{
    QList<Bookmark> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            const QByteArray before = format.property(RawBeforeProperty).toByteArray();
            if (before.contains("bkmk"))
                readMarks(before, f.position(), &out);
            // Marks kept after a fragment belong past its last character: position 10 and length 5
            // give 15.
            const QByteArray after = format.property(RawAfterProperty).toByteArray();
            if (after.contains("bkmk"))
                readMarks(after, f.position() + f.length(), &out);
        }
    }
    return out;
}

} // namespace rtf
