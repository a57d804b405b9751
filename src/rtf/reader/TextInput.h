#pragma once
// Text as it arrives: bytes in the code page of their font, \uN units, surrogate pairs, and
// the fallback characters a \uN skips. Decoded text goes to the destination of its group.
#include "core/Keywords.h"
#include "core/CodePages.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QString>

namespace rtf::reader {

struct Context;

class TextInput {
public:
    explicit TextInput(Context &ctx);

    // \uc, \u, \upr and \ud; false for any other word.
    bool word(Kw kw, const Token &t);
    void bytes(QByteArrayView bytes);
    // True when the unit went on with the run being gathered.
    bool unit(char16_t u);
    // \uN: one UTF-16 unit, then `uc` fallback tokens to drop.
    void unicode(int p, int uc)
    {
        unit(unitOf(p));
        skip = uc;
    }
    // The same, and the \uN (with their fallbacks) right after it, read here at once.
    void unicodeRun(int p, int uc);
    // Decodes what is gathered; done before anything that is not more text.
    void flush()
    {
        if (gathered())
            decodeGathered();
    }
    // A high surrogate left without its low half becomes U+FFFD.
    void resolveHigh();
    // Hands decoded text to the group's destination.
    void deliver(QStringView s);

    CodePageDecoder &decoder() { return m_decoder; }

    // Tokens still to drop as the fallback of the last \uN.
    int skip = 0;

private:
    static char16_t unitOf(int p)
    {
        return p < -32768 || p > 65535 ? char16_t(0xFFFD) : char16_t(p < 0 ? p + 65536 : p);
    }
    Context &m_ctx;
    // Gathered bytes: a single piece of the input is only looked at where it lies; a second
    // piece, or bytes from elsewhere, are copied together.
    QByteArrayView m_piece;
    QByteArray m_bytes;
    bool gathered() const { return !m_piece.isEmpty() || !m_bytes.isEmpty(); }
    void decodeGathered();
    QString m_text;
    CodePageDecoder &m_decoder;
    char16_t m_high = 0;
};

} // namespace rtf::reader
