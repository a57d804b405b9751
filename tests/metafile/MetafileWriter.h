/*
 * Builds small WMF and EMF files in memory, one record at a time. The free helpers append
 * little-endian values to a byte array, and dib() uses them to make bitmaps that either class can
 * embed. In both classes a drawing call packs its arguments and hands them to rec(), which adds
 * size, type and padding, appends the result to records and returns the object so that calls
 * chain. The order of calls is therefore the order of playback, and an object has to be created
 * before it is selected. bytes() comes last: it puts a header before the records and an end record
 * after them, and leaves the object unchanged.
 */
#pragma once
// Small metafiles and bitmaps written record by record, for the player's tests and fixtures.
#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QVector>

#include <initializer_list>

namespace mfwrite {

// Low byte first, and only the low 16 bits are kept, so a negative value comes out in two's
// complement: -2 becomes FE FF.
inline void put16(QByteArray &b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); }
// The 64-bit parameter takes negative ints and unsigned values above 0x7FFFFFFF alike; the low 32
// bits are written.
inline void put32(QByteArray &b, qint64 v)
{
    put16(b, int(v & 0xffff));
    put16(b, int((v >> 16) & 0xffff));
}
// Copies the bit pattern, not the numeric value: 1.0f is 0x3F800000 and is written 00 00 80 3F.
inline void putF(QByteArray &b, float f)
{
    quint32 v;
    memcpy(&v, &f, 4);
    put32(b, v);
}
// Red goes in the lowest byte, the reverse of QRgb, and alpha is dropped: pure blue gives
// 0x00FF0000.
inline quint32 rgb(const QColor &c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

// A packed DIB (BITMAPINFOHEADER, colour table, bits) from top-down pixel values: palette
// indices for 1, 4 and 8 bits, 0xAARRGGBB otherwise. Bottom-up unless topDown.
inline QByteArray dib(int w, int h, int bpp, const QVector<quint32> &px, const QVector<QRgb> &palette = {},
                      bool topDown = false)
{
    QByteArray b;
    put32(b, 40);
    put32(b, w);
    // A negative height is how the header says that the top row comes first.
    put32(b, topDown ? -h : h);
    put16(b, 1);
    put16(b, bpp);
    put32(b, bpp == 16 || bpp == 32 ? 0 : 0); // BI_RGB
    put32(b, 0);
    put32(b, 3780); // 96 dpi
    put32(b, 3780);
    put32(b, palette.size());
    put32(b, 0);
    for (QRgb c : palette) {
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    // Each row is padded to a multiple of four bytes: 4 pixels of 1 bit give (4 + 31) / 32 = 1
    // unit, 4 bytes; 4 pixels of 24 bits give 127 / 32 = 3 units, 12 bytes.
    const int stride = ((w * bpp + 31) / 32) * 4;
    for (int row = 0; row < h; ++row) {
        // px is top-down in both cases; a bottom-up bitmap writes row h - 1 first.
        const int y = topDown ? row : h - 1 - row;
        QByteArray line(stride, 0);
        for (int x = 0; x < w; ++x) {
            // value() gives 0 beyond the end, so a px that is too short leaves the remaining
            // pixels zero.
            const quint32 v = px.value(y * w + x);
            switch (bpp) {
            // The leftmost pixel is the highest bit of its byte.
            case 1: line[x / 8] = char(line[x / 8] | ((v & 1) << (7 - x % 8))); break;
            // An even x takes the high half of the byte, so indices 1, 1, 2, 3 become 11 23.
            case 4: line[x / 2] = char(line[x / 2] | ((v & 15) << (x % 2 ? 0 : 4))); break;
            case 8: line[x] = char(v); break;
            case 16: { // 5-5-5
                // The top five bits of each channel are kept: red 255 becomes 31, shifted to
                // 0x7C00. The highest bit stays clear.
                const int c = ((qRed(v) >> 3) << 10) | ((qGreen(v) >> 3) << 5) | (qBlue(v) >> 3);
                line[2 * x] = char(c & 0xff);
                line[2 * x + 1] = char(c >> 8);
                break;
            }
            case 24:
                line[3 * x] = char(qBlue(v)), line[3 * x + 1] = char(qGreen(v)), line[3 * x + 2] = char(qRed(v));
                break;
            default:
                line[4 * x] = char(qBlue(v)), line[4 * x + 1] = char(qGreen(v)), line[4 * x + 2] = char(qRed(v));
                line[4 * x + 3] = char(qAlpha(v));
                break;
            }
        }
        b.append(line);
    }
    return b;
}

// Windows metafile: records of 16-bit words, optionally behind the placeable header.
class Wmf {
public:
    QByteArray records;
    // Starts at the length of the end record, the shortest there is; rec() raises it, and the
    // header reports it.
    int maxRecordWords = 3;
    // Counts objects ever created, and deleteObject() does not lower it, so the header's figure is
    // enough even if no slot is reused.
    int objects = 0;

    Wmf &rec(int fn, std::initializer_list<int> words, const QByteArray &tail = {})
    {
        QByteArray r;
        // The size is in 16-bit words and counts itself (two words) and the function number (one).
        // Four parameters give 7; an odd tail of 5 bytes counts as 3 words, which the zero byte
        // below makes true.
        const int size = 3 + int(words.size()) + int((tail.size() + 1) / 2);
        put32(r, size);
        put16(r, fn);
        for (int w : words)
            put16(r, w);
        r.append(tail);
        if (tail.size() % 2)
            r.append(char(0));
        maxRecordWords = std::max(maxRecordWords, size);
        records.append(r);
        return *this;
    }
    // Parameters in the order the format stores them (mostly reversed from the GDI call).
    Wmf &windowOrg(int x, int y) { return rec(0x020B, {y, x}); }
    Wmf &windowExt(int x, int y) { return rec(0x020C, {y, x}); }
    Wmf &mapMode(int m) { return rec(0x0103, {m}); }
    Wmf &brush(const QColor &c, int style = 0, int hatch = 0)
    {
        ++objects;
        const quint32 v = rgb(c);
        // The colour is two words, the low one (green and red) first.
        return rec(0x02FC, {style, int(v & 0xffff), int(v >> 16), hatch});
    }
    Wmf &pen(const QColor &c, int width = 0, int style = 0)
    {
        ++objects;
        const quint32 v = rgb(c);
        // The width is stored as a point whose y is not used, hence the 0 after it.
        return rec(0x02FA, {style, width, 0, int(v & 0xffff), int(v >> 16)});
    }
    Wmf &font(int height, const QByteArray &face, int escapement = 0, int charset = 0, int weight = 400)
    {
        ++objects;
        QByteArray f;
        put16(f, height);
        put16(f, 0);
        put16(f, escapement);
        // The second value is the orientation of the characters, kept equal to the slant of the
        // line.
        put16(f, escapement);
        put16(f, weight);
        f.append(char(0)).append(char(0)).append(char(0)).append(char(charset));
        f.append(QByteArray(4, 0));
        // Cut to 31 bytes so that the 32-byte field ends in a zero.
        f.append(face.left(31).leftJustified(32, '\0'));
        return rec(0x02FB, {}, f);
    }
    // Objects are numbered by the player, not in the record: a new one takes the lowest free slot,
    // so the first brush or pen created is 0 and the next is 1.
    Wmf &select(int i) { return rec(0x012D, {i}); }
    Wmf &deleteObject(int i) { return rec(0x01F0, {i}); }
    Wmf &rectangle(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    Wmf &ellipse(int l, int t, int r, int b) { return rec(0x0418, {b, r, t, l}); }
    Wmf &intersectClip(int l, int t, int r, int b) { return rec(0x0416, {b, r, t, l}); }
    Wmf &saveDc() { return rec(0x001E, {}); }
    // A negative n counts back from the latest save, so -1 undoes one saveDc().
    Wmf &restoreDc(int n = -1) { return rec(0x0127, {n}); }
    Wmf &fillMode(int m) { return rec(0x0106, {m}); }
    Wmf &bkMode(int m) { return rec(0x0102, {m}); }
    Wmf &textColor(const QColor &c) { const quint32 v = rgb(c); return rec(0x0209, {int(v & 0xffff), int(v >> 16)}); }
    Wmf &textAlign(int a) { return rec(0x012E, {a}); }
    Wmf &polygon(const QVector<QPoint> &pts)
    {
        QByteArray t;
        // Points follow their count as x, y, not reversed like the parameters of rectangle().
        put16(t, pts.size());
        for (QPoint p : pts)
            put16(t, p.x()), put16(t, p.y());
        return rec(0x0324, {}, t);
    }
    Wmf &polyPolygon(const QVector<QVector<QPoint>> &polys)
    {
        QByteArray t;
        put16(t, polys.size());
        // All the counts come before the first point, which is why the polygons are walked twice.
        for (const auto &p : polys)
            put16(t, p.size());
        for (const auto &p : polys)
            for (QPoint q : p)
                put16(t, q.x()), put16(t, q.y());
        return rec(0x0538, {}, t);
    }
    Wmf &textOut(int x, int y, const QByteArray &s)
    {
        QByteArray t;
        // The count is that of the string without padding. The padding below keeps y and x on a
        // word boundary: "abc" takes 2 + 4 + 4 = 10 bytes.
        put16(t, s.size());
        t.append(s);
        if (s.size() % 2)
            t.append(char(0));
        put16(t, y);
        put16(t, x);
        return rec(0x0521, {}, t);
    }
    Wmf &stretchDib(int x, int y, int w, int h, int sw, int sh, const QByteArray &dibBytes, quint32 rop = 0x00CC0020)
    {
        // The source size stands before the target rectangle, each height first; the zeros between
        // them are the source's origin.
        return rec(0x0F43, {int(rop & 0xffff), int(rop >> 16), 0, sh, sw, 0, 0, h, w, y, x}, dibBytes);
    }
    // Placeable: bbox in units of 1/inch inch.
    QByteArray bytes(bool placeable = false, QRect bbox = {}, int inch = 1440) const
    {
        QByteArray out;
        // This header is 22 bytes long, so a caller that wants the bare metafile can drop the
        // first 22 bytes.
        if (placeable) {
            put32(out, 0x9AC6CDD7);
            put16(out, 0);
            put16(out, bbox.left()), put16(out, bbox.top());
            // QRect::right() is left + width - 1, so the far edges are worked out from the size: a
            // width of 2880 from 0 gives 2880, not 2879.
            put16(out, bbox.left() + bbox.width()), put16(out, bbox.top() + bbox.height());
            put16(out, inch);
            put32(out, 0);
            // The checksum is the exclusive or of the ten words before it, so those fields must
            // all be in place first.
            quint16 sum = 0;
            for (int i = 0; i < 20; i += 2)
                sum ^= quint16(uchar(out[i]) | (uchar(out[i + 1]) << 8));
            put16(out, sum);
        }
        // The end record goes onto a copy, so bytes() can be called again, or more records added
        // after it.
        QByteArray body = records;
        put32(body, 3), put16(body, 0); // EOF
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // Length in words: 9 for this header plus the records, without the placeable header. With
        // no drawing calls it is 9 + 3 = 12.
        put32(out, 9 + body.size() / 2);
        put16(out, objects);
        put32(out, maxRecordWords);
        put16(out, 0);
        out.append(body);
        return out;
    }
};

// Enhanced metafile: the header states the frame in hundredths of a millimetre and a reference
// device of 96 pixels per inch.
class Emf {
public:
    QByteArray records;
    // Leaves out the header and the end record, which bytes() adds as 2.
    int count = 0;

    // Sizes here are in bytes and must be multiples of four; the 8 covers the type and the size
    // itself. A payload of 9 bytes is padded to 12 and gives a record of 20.
    Emf &rec(int type, const QByteArray &payload)
    {
        QByteArray r;
        put32(r, type);
        QByteArray p = payload;
        while (p.size() % 4)
            p.append(char(0));
        put32(r, 8 + p.size());
        r.append(p);
        records.append(r);
        ++count;
        return *this;
    }
    static QByteArray ints(std::initializer_list<qint64> v)
    {
        QByteArray b;
        for (qint64 x : v)
            put32(b, x);
        return b;
    }
    Emf &brush(int ih, const QColor &c, int style = 0) { return rec(39, ints({ih, style, rgb(c), 0})); }
    Emf &pen(int ih, const QColor &c, int width = 0, int style = 0) { return rec(38, ints({ih, style, width, 0, rgb(c)})); }
    // Takes 64 bits so that a stock object's number, which has its top bit set, passes unchanged.
    Emf &select(qint64 ih) { return rec(37, ints({ih})); }
    Emf &rectangle(int l, int t, int r, int b) { return rec(43, ints({l, t, r, b})); }
    Emf &mapMode(int m) { return rec(17, ints({m})); }
    Emf &windowExt(int x, int y) { return rec(9, ints({x, y})); }
    Emf &windowOrg(int x, int y) { return rec(10, ints({x, y})); }
    Emf &viewportExt(int x, int y) { return rec(11, ints({x, y})); }
    Emf &viewportOrg(int x, int y) { return rec(12, ints({x, y})); }
    Emf &moveTo(int x, int y) { return rec(27, ints({x, y})); }
    Emf &lineTo(int x, int y) { return rec(54, ints({x, y})); }
    Emf &worldTransform(float m11, float m12, float m21, float m22, float dx, float dy)
    {
        QByteArray b;
        for (float f : {m11, m12, m21, m22, dx, dy})
            putF(b, f);
        // The order is that of the matrix: x becomes m11 * x + m21 * y + dx, and y becomes m12 * x
        // + m22 * y + dy.
        return rec(35, b);
    }
    Emf &font(int ih, int height, const QString &face)
    {
        QByteArray b = ints({ih, height, 0, 0, 0, 400});
        b.append(QByteArray(8, 0));
        for (int i = 0; i < 32; ++i)
            put16(b, i < face.size() ? face[i].unicode() : 0);
        return rec(82, b);
    }
    Emf &textOut(int x, int y, const QString &s)
    {
        // Bounds, graphics mode, two scales, then the text record with its string after it.
        QByteArray b = ints({0, 0, -1, -1, 1});
        putF(b, 0), putF(b, 0);
        // The offset counts from the start of the record: 8 for type and size, 28 already in b,
        // and 40 for the ten values appended next, 76 in all. It has to change with any field
        // added before the string.
        const int offString = 8 + b.size() + 40;
        b.append(ints({x, y, s.size(), offString, 0, 0, 0, -1, -1, 0}));
        for (QChar c : s)
            put16(b, c.unicode());
        return rec(84, b);
    }
    // The DIB's header and colour table (paletteEntries of them) go first, its bits after them.
    Emf &stretchDib(int x, int y, int w, int h, const QByteArray &dibBytes, int sw, int sh, int paletteEntries = 0,
                    quint32 rop = 0x00CC0020)
    {
        // paletteEntries must match the colour table inside dibBytes, as it decides where the bits
        // start. Four entries give 40 + 16 = 56, so the bits are at 80 + 56 = 136; the 80 is the
        // type and size plus the 18 values below.
        const int bmiSize = 40 + 4 * paletteEntries;
        QByteArray b = ints({0, 0, -1, -1, x, y, 0, 0, sw, sh, 80, bmiSize, 80 + bmiSize,
                             dibBytes.size() - bmiSize, 0, rop, w, h});
        b.append(dibBytes);
        return rec(81, b);
    }
    // The length is that of the data before rec() pads it, so a reader can tell the padding apart.
    Emf &comment(const QByteArray &data) { return rec(70, ints({data.size()}) + data); }
    QByteArray bytes(QRect frameHundredthsMm) const
    {
        QByteArray h;
        put32(h, 1);
        put32(h, 108);
        // Bounds in reference pixels.
        put32(h, 0), put32(h, 0), put32(h, 0), put32(h, 0);
        put32(h, frameHundredthsMm.left()), put32(h, frameHundredthsMm.top());
        put32(h, frameHundredthsMm.left() + frameHundredthsMm.width());
        put32(h, frameHundredthsMm.top() + frameHundredthsMm.height());
        put32(h, 0x464D4520);
        put32(h, 0x10000);
        QByteArray eof = ints({14, 20, 0, 16, 20});
        // The size of the whole file in bytes; without any drawing it is 108 + 20 = 128.
        put32(h, 108 + records.size() + eof.size());
        put32(h, count + 2);
        // Room for handles 1 to 63: slot 0 stands for the metafile itself, so brushes, pens and
        // fonts are numbered from 1.
        put16(h, 64), put16(h, 0);
        put32(h, 0), put32(h, 0), put32(h, 0);
        put32(h, 1920), put32(h, 1080); // a 96 dpi reference: 1920 px in 508 mm
        put32(h, 508), put32(h, 285);
        put32(h, 0), put32(h, 0), put32(h, 0);
        // The same device size in micrometres, which keeps the fraction lost above: 1080 pixels at
        // 96 dpi are 285.75 mm.
        put32(h, 508000), put32(h, 285750);
        return h + records + eof;
    }
};

} // namespace mfwrite
