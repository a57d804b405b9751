#pragma once
// Splits RTF bytes into tokens. Iterative: nesting costs no stack, and a group can be skipped
// to its end without looking at what it holds.
#include <QByteArrayView>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace rtf {

struct Token {
    enum Kind : uint8_t { End, GroupOpen, GroupClose, Word, Symbol, Text, Hex, Bin };
    Kind kind = End;
    bool hasParam = false;
    bool validHex = true;   // Hex: false when the two characters were not hex digits
    char symbol = 0;        // Symbol: the character after the backslash
    uint8_t byte = 0;       // Hex: the byte
    int param = 0;          // Word: the parameter, clamped to 32 bits
    QByteArrayView name;    // Word: the letters
    QByteArrayView data;    // Text: the bytes; Bin: the payload
    qsizetype offset = 0;   // where the token starts
};

class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView bytes)
        : m_data(bytes), m_endStops(!bytes.isEmpty() && is(bytes.back(), TextStop))
    {
    }
    Token next()
    {
        Token t;
        read(t);
        return t;
    }
    // The same into a token of the caller's. Braces, words and text are read inline, as the
    // reader meets them millions of times a document; the rest (hex escapes, symbols, \bin)
    // out of line. Of a brace, a word or text only the fields of its kind are set: the others
    // keep what an earlier token left there.
    void read(Token &t);
    // Consumes everything up to and including the '}' that closes the group just opened
    // (or to the end of the input); returns the offset after it.
    qsizetype skipGroup();
    // Steps over a \'hh escape that comes next, as next() would read it; false when another
    // token comes. A \uN's fallback is mostly one of these, dropped unread.
    bool skipHexEscape()
    {
        const qsizetype n = m_data.size();
        if (m_pos + 1 >= n || m_data[m_pos] != '\\' || m_data[m_pos + 1] != '\'')
            return false;
        m_pos = std::min(n, m_pos + 4);
        return true;
    }
    // Reads a \uN that comes next, as next() would; false when another token comes. Non-Latin
    // text is mostly runs of these.
    Q_ALWAYS_INLINE bool nextUnicode(int &param)
    {
        const char *const d = m_data.data();
        const qsizetype n = m_data.size();
        qsizetype pos = m_pos;
        while (pos < n && (d[pos] == '\n' || d[pos] == '\r'))
            ++pos;
        if (pos + 2 >= n || d[pos] != '\\' || d[pos + 1] != 'u' || is(d[pos + 2], Letter))
            return false;
        pos += 2;
        if (!readParam(d, n, pos, param))
            return false;  // a bare \u, left to next()
        if (pos < n && d[pos] == ' ')
            ++pos;
        m_pos = pos;
        return true;
    }
    // skipHexEscape() and then nextUnicode() at once, where the escape and the \uN follow one
    // another with nothing between them (\'3f\u1088); false, with nothing read, otherwise.
    Q_ALWAYS_INLINE bool nextUnicodeAfterHex(int &param)
    {
        const char *const d = m_data.data();
        const qsizetype n = m_data.size();
        if (m_pos + 8 > n)
            return false;
        constexpr quint64 Mask = 0x0000FFFF0000FFFFull;
        constexpr quint64 Escapes = quint64('\\') | quint64('\'') << 8 | quint64('\\') << 32 | quint64('u') << 40;
        if ((qFromLittleEndian<quint64>(d + m_pos) & Mask) != Escapes || is(d[m_pos + 6], Letter))
            return false;
        qsizetype pos = m_pos + 6;
        if (!readParam(d, n, pos, param))
            return false;
        if (pos < n && d[pos] == ' ')
            ++pos;
        m_pos = pos;
        return true;
    }
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    QByteArrayView bytes() const { return m_data; }

private:
    // What each byte is to the tokenizer.
    enum : uint8_t { Letter = 1, Digit = 2, TextStop = 4 };
    static constexpr std::array<uint8_t, 256> Classes = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 'a'; c <= 'z'; ++c)
            t[c] = t[c - 'a' + 'A'] = Letter;
        for (int c = '0'; c <= '9'; ++c)
            t[c] = Digit;
        for (uchar c : {uchar('\\'), uchar('{'), uchar('}'), uchar('\r'), uchar('\n')})
            t[c] = TextStop;
        return t;
    }();
    static bool is(char c, uint8_t cls) { return Classes[uchar(c)] & cls; }
    // Where the bytes of a class (or, with `until`, of any other) that start at e end. An input
    // that ends in a byte ending text (a brace, mostly) ends every such scan itself, with no
    // bound to check on each byte.
    Q_ALWAYS_INLINE qsizetype scan(qsizetype e, uint8_t cls, bool until) const
    {
        const char *const d = m_data.data();
        const qsizetype n = m_data.size();
        if (m_endStops) {
            while (is(d[e], cls) != until)
                ++e;
            return e;
        }
        while (e < n && is(d[e], cls) != until)
            ++e;
        return e;
    }
    // A word's parameter, if one starts at pos: read and stepped over.
    Q_ALWAYS_INLINE static bool readParam(const char *d, qsizetype n, qsizetype &pos, int &param)
    {
        bool neg = false;
        if (d[pos] == '-' && pos + 1 < n && is(d[pos + 1], Digit)) {
            neg = true;
            ++pos;
        }
        if (!is(d[pos], Digit))
            return false;
        // Parameters mostly have one to five digits: eight bytes are looked at together, and
        // up to seven digits are read without a loop.
        if (pos + 8 <= n) {
            const quint64 x = qFromLittleEndian<quint64>(d + pos);
            constexpr quint64 Zeros = 0x3030303030303030ull, Highs = 0x8080808080808080ull;
            // High bit set in each byte below '0', above '9' or not ASCII; a borrow or carry
            // goes only past the first such byte, to bytes that are not read.
            const quint64 other = ((x - Zeros) | (x + 0x4646464646464646ull) | x) & Highs;
            if (other) {
                const int len = int(qCountTrailingZeroBits(other)) / 8;
                // Shifted up so that the digits fill the top bytes, below them leading zeros.
                quint64 v = (x - Zeros) << (64 - 8 * len);
                v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
                v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
                v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
                pos += len;
                param = neg ? -int(v) : int(v);
                return true;
            }
        }
        // Parameters are 32-bit; longer digit strings are clamped, never overflowed. Nine
        // digits cannot overflow, and few parameters have more.
        int64_t v = 0;
        const qsizetype nine = std::min(n, pos + 9);
        do {
            v = v * 10 + (d[pos] - '0');
            ++pos;
        } while (pos < nine && is(d[pos], Digit));
        for (; pos < n && is(d[pos], Digit); ++pos) {
            if (v < (int64_t(1) << 32))
                v = v * 10 + (d[pos] - '0');
        }
        if (neg)
            v = -v;
        param = int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
        return true;
    }
    void nextSlow(Token &t, qsizetype pos);
    void readBin(Token &t, qsizetype pos);

    QByteArrayView m_data;
    bool m_endStops;
    qsizetype m_pos = 0;
};

Q_ALWAYS_INLINE void Tokenizer::read(Token &t)
{
    // Worked on in locals: the token is written through a pointer the compiler cannot tell
    // apart from this object, which would reload the position after every store.
    const char *const d = m_data.data();
    const qsizetype n = m_data.size();
    qsizetype pos = m_pos;
    for (;;) {
        if (pos >= n)
            return nextSlow(t, pos);
        const char c = d[pos];
        if (c == '\\')
            break;
        if (c == '{' || c == '}') {
            t.offset = pos;
            t.kind = c == '{' ? Token::GroupOpen : Token::GroupClose;
            m_pos = pos + 1;
            return;
        }
        if (c == '\n' || c == '\r') {
            ++pos;  // raw line ends carry no meaning
            continue;
        }
        const qsizetype e = scan(pos + 1, TextStop, true);
        t.offset = pos;
        t.kind = Token::Text;
        t.data = QByteArrayView(d + pos, e - pos);
        m_pos = e;
        return;
    }
    if (pos + 1 >= n || !is(d[pos + 1], Letter))
        return nextSlow(t, pos);
    // A control word.
    t.offset = pos;
    t.kind = Token::Word;
    const qsizetype b = pos + 1;
    const qsizetype e = scan(b + 1, Letter, false);
    t.name = QByteArrayView(d + b, e - b);
    t.hasParam = false;
    t.param = 0;
    pos = e;
    if (pos < n) {
        t.hasParam = readParam(d, n, pos, t.param);
        if (pos < n && d[pos] == ' ')
            ++pos;
        if (t.hasParam && e - b == 3 && d[b] == 'b' && d[b + 1] == 'i' && d[b + 2] == 'n')
            return readBin(t, pos);
    }
    m_pos = pos;
}

} // namespace rtf
