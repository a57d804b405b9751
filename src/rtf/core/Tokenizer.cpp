#include "core/Tokenizer.h"

namespace rtf {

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

// The end, or a backslash not followed by a letter.
void Tokenizer::nextSlow(Token &t, qsizetype pos)
{
    const char *const d = m_data.data();
    const qsizetype n = m_data.size();
    t = Token();
    t.offset = pos;
    if (pos >= n) {
        m_pos = pos;
        return;
    }
    ++pos;
    if (pos >= n) {
        m_pos = pos;
        return;
    }
    const char s = d[pos];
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
        return;
    }
    m_pos = pos + 1;
    if (s == '\r' || s == '\n') {
        // A backslash before a line end is a paragraph break.
        t.kind = Token::Word;
        t.name = QByteArrayView("par");
        return;
    }
    t.kind = Token::Symbol;
    t.symbol = s;
}

// \binN: the payload is raw bytes counted exactly, whatever they are.
void Tokenizer::readBin(Token &t, qsizetype pos)
{
    const qsizetype n = m_data.size();
    qsizetype len = t.param > 0 ? t.param : 0;
    if (len > n - pos)
        len = n - pos;
    t.kind = Token::Bin;
    t.data = QByteArrayView(m_data.data() + pos, len);
    m_pos = pos + len;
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
