#include "core/StyleSheet.h"

#include <QSet>

#include <algorithm>

namespace rtf {


// The words of a style that change what the view shows, and nothing kept: what each sets.
uint32_t StyleSheet::setsOf(Kw kw)
{
    switch (kw) {
    case K_f: return SetsFont;
    case K_fs: return SetsSize;
    case K_b: return SetsBold;
    case K_i: return SetsItalic;
    case K_ul: case K_ulnone: return SetsUnderline;
    case K_strike: return SetsStrike;
    case K_cf: return SetsColor;
    case K_caps: case K_scaps: return SetsCaps;
    case K_super: case K_sub: case K_nosupersub: case K_up: case K_dn: return SetsRaise;
    case K_v: return SetsHidden;
    case K_ql: case K_qc: case K_qr: case K_qj: return SetsAlign;
    case K_li: return SetsLeft;
    case K_ri: return SetsRight;
    case K_fi: return SetsFirst;
    case K_sb: return SetsBefore;
    case K_sa: return SetsAfter;
    case K_sl: case K_slmult: return SetsSpacing;
    default: return 0;
    }
}

// Each of these words sets a value: only its last one counts, which keeps a list as short as
// the words a style can have, however long the file makes it.
std::vector<StyleSheet::Word> StyleSheet::lastOfEach(const std::vector<Word> &words)
{
    std::vector<Word> last;
    QSet<int> seen;
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (!seen.contains(it->k->id)) {
            seen.insert(it->k->id);
            last.push_back(*it);
        }
    }
    std::reverse(last.begin(), last.end());
    return last;
}

void StyleSheet::read(const QByteArray &group)
{
    m_styles.clear();
    m_text = group;
    Tokenizer tok(m_text);
    int depth = 0;
    Style entry;
    int number = 0;      // a paragraph style's number; Word leaves \s0 out
    bool paragraph = true;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::GroupOpen) {
            if (++depth == 2) {
                entry = Style();
                number = 0;
                paragraph = true;
            } else if (depth > 2) {
                tok.skipGroup();  // \*\keycode and the like
                --depth;
            }
            continue;
        }
        if (t.kind == Token::GroupClose) {
            if (depth-- == 2 && paragraph && !m_styles.contains(number)) {
                entry.own = lastOfEach(entry.own);
                m_styles.insert(number, entry);
            }
            if (depth <= 0)
                break;
            continue;
        }
        if (depth != 2 || t.kind != Token::Word)
            continue;
        if (t.name == "s") {
            number = t.param;
        } else if (t.name == "cs" || t.name == "ds" || t.name == "ts") {
            paragraph = false;
        } else if (t.name == "sbasedon") {
            entry.basedOn = t.param;
        } else if (const Keyword *k = findKeyword(t.name.data(), t.name.size()); k && setsOf(k->id)) {
            entry.own.push_back(Word{k, t});
            if (entry.own.size() > 256)
                entry.own = lastOfEach(entry.own);
        }
    }
}

const std::vector<StyleSheet::Word> &StyleSheet::resolve(int style, int depth)
{
    static const std::vector<Word> none;
    auto it = m_styles.find(style);
    if (it == m_styles.end())
        return none;
    Style &s = *it;
    if (s.done)
        return s.resolved;
    // A style based on itself, or a chain too long, stops where it turns back.
    if (s.resolving || depth > 16)
        return s.own;
    s.resolving = true;
    std::vector<Word> words;
    if (s.basedOn >= 0 && s.basedOn != style && s.basedOn != 222)  // 222: "no style"
        words = resolve(s.basedOn, depth + 1);
    Style &self = m_styles[style];
    words.insert(words.end(), self.own.begin(), self.own.end());
    self.resolved = lastOfEach(words);
    self.resolving = false;
    self.done = true;
    return self.resolved;
}

uint32_t StyleSheet::sets(int style)
{
    uint32_t bits = 0;
    for (const Word &w : resolve(style, 0))
        bits |= setsOf(w.k->id);
    return bits;
}

uint32_t StyleSheet::ownSets(int style) const
{
    uint32_t bits = 0;
    if (auto it = m_styles.constFind(style); it != m_styles.constEnd())
        for (const Word &w : it->own)
            bits |= setsOf(w.k->id);
    return bits;
}

} // namespace rtf
