#pragma once
// Splits RTF bytes into tokens. Iterative: nesting costs no stack, and a group can be skipped
// to its end without looking at what it holds.
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>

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
    explicit Tokenizer(QByteArrayView bytes) : m_data(bytes) {}
    Token next();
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
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    QByteArrayView bytes() const { return m_data; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

} // namespace rtf
