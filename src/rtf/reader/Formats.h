#pragma once
// Character and paragraph formats: the words that set them, and the Qt formats they become.
#include "GroupState.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QHash>
#include <QRgb>
#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <vector>

namespace rtf::reader {

struct Context;

class WordPool;

// Character words (\b, \fs, \plain...) on a group's state; false for any other word.
bool charWord(CharState &c, const Keyword &k, const Token &t, int defaultFont, WordPool &words);
// Paragraph words (\pard, \qc, \li, \tx...) on a group's state; false for any other word.
bool paraWord(Group &gr, const Keyword &k, const Token &t, WordPool &words);

QTextBlockFormat blockFormat(const ParaState &p, const std::vector<QColor> &colors,
                             const WordPool &words);

// Character states map to distinct formats: states that look the same share one id, and so
// one run.
class CharFormats {
public:
    explicit CharFormats(Context &ctx) : m_ctx(ctx) {}
    // The format of complex-script text in that state: the words given after \rtlch.
    int complexId(const CharState &s);
    int id(const CharState &s)
    {
        // Text mostly goes on in the state of the text before it: that check stays inline.
        const Recent &r = m_recent[m_newest];
        return r.id >= 0 && s == r.state ? r.id : lookUp(s);
    }
    // The same of a group's state, kept in the group until the state changes.
    int id(Group &g) { return g.chrId >= 0 ? g.chrId : (g.chrId = id(g.chr())); }
    const QTextCharFormat &format(int id) const { return m_formats[size_t(id)]; }
    const QTextCharFormat &format(const CharState &s) { return m_formats[size_t(id(s))]; }
    const QTextCharFormat &format(Group &g) { return m_formats[size_t(id(g))]; }

private:
    int lookUp(const CharState &s);
    CharState normalized(const CharState &s);
    static CharState plainTextState(const CharState &s);
    QTextCharFormat build(const CharState &s) const;

    Context &m_ctx;
    QHash<CharState, int> m_stateIds;
    QHash<CharState, int> m_normIds;
    QHash<QRgb, int> m_canonColors;
    std::vector<int> m_canonColorIndex;
    size_t m_canonColorsFor = size_t(-1);
    QHash<QString, int> m_canonFonts;
    int m_canonFontsFor = -1;
    std::vector<QTextCharFormat> m_formats;
    // The last two states asked for; the newest is m_recent[m_newest]. Going back to the other
    // only flips the index: the states are too large to swap.
    struct Recent {
        CharState state;
        int id = -1;
    };
    Recent m_recent[2];
    int m_newest = 0;
};

} // namespace rtf::reader
