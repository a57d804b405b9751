#pragma once
// Pictures (\pict): PNG, JPEG, Windows metafiles, enhanced metafiles and old bitmaps shown at
// their goal size; the metafiles and bitmaps, and other formats, are saved as they came.
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include "metafile/Player.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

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
    // \nonshppict right after a picture drawn through EMF+ alone: its picture is read and
    // shown in that one's place (which is still the one saved). False: skip it.
    bool readsOtherForm(const Token &t);
    // Metafiles were read: the document is to draw them (rtf::drawPictures) once it is read.
    // Drawing them means a layout, and a layout that exists while the text goes in lays out
    // all of it when the reading's edit ends; one made after it lays out as it is shown.
    bool readMetafiles() const { return m_metafiles; }

private:
    struct State {
        int kind = 0;  // 1 png, 2 jpeg, 3 other, 4 WMF, 5 EMF, 6 DIB, 7 device-dependent bitmap
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        int cropl = 0, cropr = 0, cropt = 0, cropb = 0;  // twips; negative adds room
        int bitsPixel = 1, planes = 1, widthBytes = 0;
        QByteArray data;
        int nibble = -1;
    };
    static metafile::Player player(const State &p, QList<int> &shape);
    // Drawn at the shown size, with the whole picture at `whole` within it (cropped).
    static QImage drawn(const metafile::Player &player, QSizeF shown, const QRectF &whole);
    // Where the whole lies, in fractions of the shown box (MetafileCropProperty).
    static QRectF cropOf(const QRectF &whole, QSizeF shown);
    void showOtherForm(const State &p);

    Context &m_ctx;
    State m_pict;
    // The last picture drawn through EMF+ alone, while the other form may still follow.
    struct PlusOnly {
        int at = -1;  // its place in the document
        QString name;
        QSizeF shown;
        QRectF whole;
    } m_plusOnly;
    bool m_metafiles = false;
};

} // namespace rtf::reader
