#include "Context.h"

namespace rtf::reader {
namespace {
// Converters are costly to open: one set per thread serves every read.
CodePageDecoder &sharedDecoder()
{
    static thread_local CodePageDecoder decoder;
    return decoder;
}
} // namespace

TextInput::TextInput(Context &ctx) : m_ctx(ctx), m_decoder(sharedDecoder()) {}

bool TextInput::word(Kw kw, const Token &t)
{
    Group &gr = m_ctx.g();
    const int p = t.param;
    switch (kw) {
    case K_uc:
        gr.uc = std::clamp(p, 0, 16);
        return true;
    case K_u:
        unicode(p, gr.uc);
        return true;
    case K_upr:
        // \upr holds the same text twice: the ANSI copy is dropped, \ud's Unicode one read.
        gr.outerDest = gr.dest;
        gr.dest = Dest::Drop;
        return true;
    case K_ud:
        gr.dest = gr.outerDest;
        return true;
    default:
        return false;
    }
}

void TextInput::bytes(QByteArrayView bytes)
{
    // Text after the document's last brace is not part of it.
    if (m_ctx.outsideRoot())
        return;
    switch (m_ctx.g().dest) {
    case Dest::Pict:
        m_ctx.pictures.hexData(bytes);
        return;
    case Dest::Drop: case Dest::Pn: case Dest::ListTable: case Dest::ListOverrideTable:
        return;
    default:
        break;
    }
    // Bytes are gathered only while text follows text, which changes nothing of the state:
    // their code page is the one in force when they are decoded.
    const QByteArrayView input = m_ctx.tok.bytes();
    if (!gathered() && bytes.data() >= input.data()
        && bytes.data() + bytes.size() <= input.data() + input.size()) {
        m_piece = bytes;
        return;
    }
    if (!m_piece.isEmpty()) {
        m_bytes.append(m_piece.data(), m_piece.size());
        m_piece = QByteArrayView();
    }
    m_bytes.append(bytes.data(), bytes.size());
}

void TextInput::decodeGathered()
{
    resolveHigh();
    const QByteArrayView bytes = m_piece.isEmpty() ? QByteArrayView(m_bytes) : m_piece;
    m_piece = QByteArrayView();
    const int cp = m_ctx.docTables.codePage();
    // resize(0) keeps the buffer for the next bytes; on an empty array it would make one.
    if (m_ctx.g().dest == Dest::Body && m_ctx.body.appendPlain(cp, bytes)) {
        if (!m_bytes.isEmpty())
            m_bytes.resize(0);
        return;
    }
    m_text.resize(0);
    m_decoder.decode(cp, bytes, m_text);
    if (!m_bytes.isEmpty())
        m_bytes.resize(0);
    deliver(m_text);
}

// A non-Latin text's words are mostly \uN, one after another with nothing between them to
// change the state the first was read in: once one goes on with the run, the next go straight
// after it.
void TextInput::unicodeRun(int p, int uc)
{
    Tokenizer &tok = m_ctx.tok;
    Body &body = m_ctx.body;
    bool more = false;
    for (;;) {
        const char16_t u = unitOf(p);
        if (more && u >= 0x20 && !QChar::isSurrogate(u))
            body.appendMore(u);
        else
            more = unit(u);
        if (uc == 1 && tok.nextUnicodeAfterHex(p)) {
            skip = 0;
            continue;
        }
        skip = uc;
        if (skip == 1 && tok.skipHexEscape())
            skip = 0;
        if (skip != 0 || !tok.nextUnicode(p))
            break;
    }
}

void TextInput::resolveHigh()
{
    if (m_high) {
        m_high = 0;
        const char16_t r = 0xFFFD;
        deliver(QStringView(&r, 1));
    }
}

bool TextInput::unit(char16_t u)
{
    // The common case: one more character of the run being gathered.
    if (!gathered() && !m_high && u >= 0x20 && !QChar::isSurrogate(u)
        && m_ctx.g().dest == Dest::Body && m_ctx.body.appendFast(u))
        return true;
    flush();
    if (QChar::isHighSurrogate(u)) {
        resolveHigh();
        m_high = u;
        return false;
    }
    if (QChar::isLowSurrogate(u)) {
        if (m_high) {
            const char16_t pair[2] = {m_high, u};
            m_high = 0;
            deliver(QStringView(pair, 2));
        } else {
            const char16_t r = 0xFFFD;
            deliver(QStringView(&r, 1));
        }
        return false;
    }
    resolveHigh();
    deliver(QStringView(&u, 1));
    return false;
}

void TextInput::deliver(QStringView s)
{
    switch (m_ctx.g().dest) {
    case Dest::Body:
    case Dest::ListText:
        m_ctx.body.text(s);
        break;
    case Dest::FontTable:
        m_ctx.docTables.fontText(s);
        break;
    case Dest::ColorTable:
        m_ctx.docTables.colorText(s);
        break;
    case Dest::FieldInst:
        m_ctx.fields.instructionText(s);
        break;
    default:
        break;
    }
}

} // namespace rtf::reader
