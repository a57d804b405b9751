#include "core/Tokenizer.h"

#include <array>
#include <limits>

namespace rtf {

static inline bool isLetter(char c) { return uchar((c | 0x20) - 'a') < 26; }
static inline bool isDigit(char c) { return uchar(c - '0') < 10; }
static inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Token Tokenizer::next()
{
    Token t;
    // Worked on in locals: the token is written through a pointer the compiler cannot tell
    // apart from this object, which would reload the position after every store.
    const char *const d = m_data.data();
    const qsizetype n = m_data.size();
    qsizetype pos = m_pos;
    if (pos >= n) {
        t.offset = pos;
        return t;
    }
    char c = d[pos];
    // Raw line ends carry no meaning.
    while (c == '\r' || c == '\n') {
        if (++pos >= n) {
            m_pos = t.offset = pos;
            return t;
        }
        c = d[pos];
    }
    t.offset = pos;
    if (c == '{' || c == '}') {
        m_pos = pos + 1;
        t.kind = c == '{' ? Token::GroupOpen : Token::GroupClose;
        return t;
    }
    if (c != '\\') {
        // Bytes that end a run of text.
        static const auto stops = [] {
            std::array<bool, 256> t{};
            for (uchar s : {uchar('\\'), uchar('{'), uchar('}'), uchar('\r'), uchar('\n')})
                t[s] = true;
            return t;
        }();
        qsizetype e = pos + 1;
        while (e < n && !stops[uchar(d[e])])
            ++e;
        t.kind = Token::Text;
        t.data = QByteArrayView(d + pos, e - pos);
        m_pos = e;
        return t;
    }
    // A backslash.
    ++pos;
    if (pos >= n) {
        m_pos = pos;
        t.kind = Token::End;
        return t;
    }
    const char s = d[pos];
    if (isLetter(s)) {
        qsizetype e = pos + 1;
        while (e < n && isLetter(d[e]))
            ++e;
        t.kind = Token::Word;
        t.name = QByteArrayView(d + pos, e - pos);
        pos = e;
        bool neg = false;
        if (pos + 1 < n && d[pos] == '-' && isDigit(d[pos + 1])) {
            neg = true;
            ++pos;
        }
        if (pos < n && isDigit(d[pos])) {
            // Parameters are 32-bit; longer digit strings are clamped, never overflowed.
            int64_t v = 0;
            while (pos < n && isDigit(d[pos])) {
                if (v < (int64_t(1) << 32))
                    v = v * 10 + (d[pos] - '0');
                ++pos;
            }
            if (neg)
                v = -v;
            if (v > std::numeric_limits<int>::max())
                v = std::numeric_limits<int>::max();
            if (v < std::numeric_limits<int>::min())
                v = std::numeric_limits<int>::min();
            t.hasParam = true;
            t.param = int(v);
        }
        if (pos < n && d[pos] == ' ')
            ++pos;
        if (t.hasParam && e - t.offset == 4 && d[e - 3] == 'b' && d[e - 2] == 'i' && d[e - 1] == 'n') {
            // \binN: the payload is raw bytes counted exactly, whatever they are.
            qsizetype len = t.param > 0 ? t.param : 0;
            if (len > n - pos)
                len = n - pos;
            t.kind = Token::Bin;
            t.data = QByteArrayView(d + pos, len);
            pos += len;
        }
        m_pos = pos;
        return t;
    }
    if (s == '\'') {
        ++pos;
        t.kind = Token::Hex;
        // Always two characters: a broken escape still stands for one character.
        const int hi = pos < n ? hexValue(d[pos]) : -1;
        const int lo = pos + 1 < n ? hexValue(d[pos + 1]) : -1;
        if (hi >= 0 && lo >= 0)
            t.byte = uint8_t(hi * 16 + lo);
        else
            t.validHex = false;
        m_pos = std::min(n, pos + 2);
        return t;
    }
    m_pos = pos + 1;
    if (s == '\r' || s == '\n') {
        // A backslash before a line end is a paragraph break.
        t.kind = Token::Word;
        t.name = QByteArrayView("par");
        return t;
    }
    t.kind = Token::Symbol;
    t.symbol = s;
    return t;
}

qsizetype Tokenizer::skipGroup()
{
    const char *d = m_data.data();
    const qsizetype n = m_data.size();
    int depth = 1;
    while (m_pos < n) {
        const char c = d[m_pos];
        if (c == '{') {
            ++depth;
            ++m_pos;
        } else if (c == '}') {
            ++m_pos;
            if (--depth == 0)
                return m_pos;
        } else if (c == '\\') {
            if (m_pos + 4 < n && d[m_pos + 1] == 'b' && d[m_pos + 2] == 'i' && d[m_pos + 3] == 'n'
                && (isDigit(d[m_pos + 4]) || d[m_pos + 4] == '-')) {
                Token t = next();  // reads \binN and its payload
                (void)t;
            } else if (m_pos + 1 < n && d[m_pos + 1] == '\'') {
                // A hex escape takes two characters even when they are not hex digits, as in
                // next(): skipping must end a group where reading it would.
                m_pos += 4;
            } else {
                m_pos += 2;
            }
        } else {
            ++m_pos;
        }
    }
    m_pos = n;
    return n;
}

} // namespace rtf
