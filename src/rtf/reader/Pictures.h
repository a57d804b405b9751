#pragma once
// Pictures (\pict): PNG, JPEG, Windows metafiles, enhanced metafiles and old bitmaps shown at
// their goal size; the metafiles and bitmaps, and other formats, are saved as they came.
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
        int kind = 0;  // 1 png, 2 jpeg, 3 other, 4 WMF, 5 EMF, 6 DIB, 7 device-dependent bitmap
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        int bitsPixel = 1, planes = 1, widthBytes = 0;
        QByteArray data;
        int nibble = -1;
    };
    Context &m_ctx;
    State m_pict;
};

} // namespace rtf::reader
