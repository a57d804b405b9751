#pragma once
// The reader: tokens in, each handed to the part that owns the group's destination.
#include "Context.h"

namespace rtf::reader {

class Reader {
public:
    Reader(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole,
           ReadFor purpose = ReadFor::Showing)
        : m_ctx(bytes, doc, cursor, whole)
    {
        m_ctx.shown = whole && purpose == ReadFor::Showing;
        m_ctx.drawn = purpose == ReadFor::Showing;
        m_ctx.plainText = purpose == ReadFor::PlainText;
    }
    Status run();
    QTextCursor cursor() const { return m_ctx.cur; }

private:
    void word(const Token &t, bool first);
    void symbol(char c);
    void borderWord(const Keyword &k, const Token &t);
    void openGroup(const Token &t);
    void closeGroup();
    void finishOwned(Group &gr);

    Context m_ctx;
    bool m_rootClosed = false;
    int m_surplusBraces = 0;
};

// A paste: what the paragraphs it starts and ends in keep of their own.
void beginPaste(Context &ctx);
void endPaste(Context &ctx);

} // namespace rtf::reader
