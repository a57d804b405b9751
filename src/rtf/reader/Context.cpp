#include "Context.h"

namespace rtf::reader {

Context::Context(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole)
    : tok(bytes), doc(doc), kept(keptFor(doc)), cur(cursor), whole(whole), record(*this), docTables(*this), formats(*this),
      text(*this), body(*this), tables(*this), lists(*this), pictures(*this), fields(*this),
      raw(*this)
{
    groups.reserve(64);
    groups.emplace_back();
}

void Context::skipGroup()
{
    if (extraDepth > 0) {
        tok.skipGroup();
        --extraDepth;
        return;
    }
    if (groups.size() <= 1)
        return;
    tok.skipGroup();
    groups.pop_back();
}

QByteArray Context::closedGroupBytes() const
{
    const qsizetype start = g().start, end = tok.position();
    const QByteArrayView all = tok.bytes();
    if (start < 0 || end > all.size() || end <= start || all[start] != '{')
        return QByteArray();
    QByteArray raw(all.data() + start, end - start);
    // Cut off by the end of the input: kept with the braces it lacks, or not at all.
    if (atEnd && !RawGroups::closeGroup(raw))
        return QByteArray();
    return raw;
}

QByteArray Context::takeGroup()
{
    if (extraDepth > 0) {
        skipGroup();  // beyond the depth limit there is no group of its own to keep
        return QByteArray();
    }
    const qsizetype start = g().start;
    const qsizetype end = tok.skipGroup();
    const QByteArrayView all = tok.bytes();
    QByteArray raw(all.data() + start, end - start);
    groups.pop_back();
    if (!RawGroups::closeGroup(raw))
        return QByteArray();  // cut off where no closing brace can mend it: not kept
    return inOwnCodePage(raw);
}

// Kept bytes are read again, and written, under \ansicpg1252\uc1 with the font table: text in
// the document's own code page (\ansicpg1251 and a font without a character set) goes as \uN,
// else a Russian header comes back as Latin letters, and a group read under \uc2 says so.
QByteArray Context::inOwnCodePage(const QByteArray &raw, bool anyFont)
{
    const int cp = docTables.ansiCodePage();
    const int uc = g().uc;
    if ((cp == 1252 && (uc == 1 || !raw.contains("\\u"))) || !raw.contains('\\'))
        return raw;
    const bool doubleByte = isDoubleByte(cp);
    QByteArray out;
    std::vector<std::pair<int, int>> state{{g().chr().font, uc}};  // font, \uc by group
    int fallback = 0;  // bytes after a \uN that stand in for it
    bool changed = false, unicodeWords = false;
    auto ownPage = [&] {
        const FontDef *f = docTables.font(state.back().first);
        return cp != 1252 && (anyFont || !f || f->codePage == 0);
    };
    // False for bytes that are no text of the code page (a symbol font's), which stay.
    auto unicode = [&](QByteArrayView bytes) {
        QString s;
        text.decoder().decode(cp, bytes, s);
        if (s.contains(QChar::ReplacementCharacter))
            return false;
        for (const QChar c : s) {
            out.append("\\u").append(QByteArray::number(int(int16_t(c.unicode()))));
            out.append(state.back().second > 0 ? QByteArray(state.back().second, '?') : QByteArray(" "));
        }
        changed = true;
        return true;
    };
    Tokenizer tok(raw);
    qsizetype copied = 0;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        const qsizetype end = tok.position();
        switch (t.kind) {
        case Token::GroupOpen: state.push_back(state.back()); fallback = 0; break;
        case Token::GroupClose: if (state.size() > 1) state.pop_back(); fallback = 0; break;
        case Token::Word:
            if (fallback > 0) {
                --fallback;
            } else if (t.name == "u") {
                fallback = state.back().second;
                unicodeWords = true;
            } else if (t.name == "uc" && t.hasParam) {
                state.back().second = std::clamp(t.param, 0, 8);
            } else if (t.name == "f" && t.hasParam) {
                state.back().first = t.param;
            } else if (t.name == "plain") {
                state.back().first = docTables.defaultFont();
            }
            break;
        case Token::Hex:
            if (fallback > 0) {
                --fallback;
            } else if (t.validHex && t.byte >= 0x80 && ownPage()) {
                out.append(raw.constData() + copied, t.offset - copied);
                QByteArray bytes(1, char(t.byte));
                qsizetype after = end;
                // A double-byte character's second byte, escaped or not.
                if (doubleByte && end + 3 < raw.size() && raw[end] == '\\' && raw[end + 1] == '\'') {
                    const Token n = tok.next();
                    if (n.validHex)
                        bytes.append(char(n.byte));
                    after = tok.position();
                } else if (doubleByte && end < raw.size() && uchar(raw[end]) >= 0x40 && raw[end] != '\\'
                           && raw[end] != '{' && raw[end] != '}') {
                    bytes.append(raw[end]);
                    after = end + 1;  // the text token that holds it is copied from after it
                }
                if (!unicode(bytes))
                    out.append(raw.constData() + t.offset, after - t.offset);
                copied = after;
            }
            break;
        case Token::Text:
            fallback = std::max<int>(0, fallback - int(t.data.size()));
            break;
        default:
            fallback = 0;
            break;
        }
    }
    out.append(raw.constData() + copied, raw.size() - copied);
    if (uc != 1 && (unicodeWords || changed)) {
        // After the group's destination word, which has to come first.
        Tokenizer words(out);
        qsizetype at = 1;
        for (Token t = words.next(); t.kind != Token::End && at == 1; t = words.next())
            if (t.kind == Token::Word)
                at = words.position();
        out.insert(at, "\\uc" + QByteArray::number(uc) + ' ');
        changed = true;
    }
    return changed ? out : raw;
}

} // namespace rtf::reader
