#pragma once
// Pictures (\pict): PNG and JPEG shown at their goal size, other formats kept as they came.
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>

namespace rtf::reader {

struct Context;

class Pictures {
public:
    explicit Pictures(Context &ctx) : m_ctx(ctx) {}

    // \pict opening in the body.
    bool word(Kw kw, const Token &t);
    // Words inside \pict.
    void pictWord(Kw kw, const Token &t);
    void hexData(QByteArrayView bytes);
    void binData(QByteArrayView bytes);
    // The \pict group closed: the picture goes in.
    void finish();

private:
    struct State {
        int kind = 0;  // 1 png, 2 jpeg, 3 other
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        QByteArray data;
        int nibble = -1;
    };
    Context &m_ctx;
    State m_pict;
};

} // namespace rtf::reader
