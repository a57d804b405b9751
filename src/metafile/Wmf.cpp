// Windows metafiles: 16-bit records, parameters mostly in reverse order.
#include "Dib.h"
#include "Formats.h"
#include "Text.h"

#include <algorithm>
#include <cmath>

namespace metafile::detail {
namespace {

// The high byte of a function number is also its count of parameter words, which record() uses to
// recognise blits without a bitmap: 0x0940 means 9 words, plus 3 for size and function.
enum : quint16 {
    MetaEof = 0x0000,
    MetaSetBkColor = 0x0201, MetaSetBkMode = 0x0102, MetaSetMapMode = 0x0103, MetaSetRop2 = 0x0104,
    MetaSetPolyFillMode = 0x0106, MetaSetTextCharExtra = 0x0108, MetaSetTextColor = 0x0209,
    MetaSetWindowOrg = 0x020B, MetaSetWindowExt = 0x020C, MetaOffsetWindowOrg = 0x020F,
    MetaScaleWindowExt = 0x0410, MetaLineTo = 0x0213, MetaMoveTo = 0x0214,
    MetaExcludeClipRect = 0x0415, MetaIntersectClipRect = 0x0416, MetaArc = 0x0817, MetaEllipse = 0x0418,
    MetaPie = 0x081A, MetaRectangle = 0x041B, MetaRoundRect = 0x061C, MetaPatBlt = 0x061D,
    MetaSaveDc = 0x001E, MetaSetPixel = 0x041F, MetaOffsetClipRgn = 0x0220, MetaTextOut = 0x0521,
    MetaBitBlt = 0x0922, MetaStretchBlt = 0x0B23, MetaPolygon = 0x0324, MetaPolyline = 0x0325,
    MetaRestoreDc = 0x0127, MetaFillRegion = 0x0228, MetaFrameRegion = 0x0429, MetaPaintRegion = 0x012B,
    MetaSelectClipRegion = 0x012C, MetaSelectObject = 0x012D, MetaSetTextAlign = 0x012E, MetaChord = 0x0830,
    MetaExtTextOut = 0x0A32, MetaSetDibToDev = 0x0D33, MetaSelectPalette = 0x0234, MetaSetPalEntries = 0x0037,
    MetaPolyPolygon = 0x0538, MetaDibBitBlt = 0x0940, MetaDibStretchBlt = 0x0B41,
    MetaDibCreatePatternBrush = 0x0142, MetaStretchDib = 0x0F43, MetaDeleteObject = 0x01F0,
    MetaCreatePalette = 0x00F7, MetaCreatePatternBrush = 0x01F9, MetaCreatePenIndirect = 0x02FA,
    MetaCreateFontIndirect = 0x02FB, MetaCreateBrushIndirect = 0x02FC, MetaCreateRegion = 0x06FF,
};

constexpr quint32 PlaceableKey = 0x9AC6CDD7;

// One record's parameters: 16-bit words after the size and function.
struct Params {
    // Word i lies at byte 2 * i, so word access and byte offsets into b can be mixed: word 3 is
    // byte 6.
    Bytes b;
    qint16 w(int i) const { return b.i16(2 * qsizetype(i)); }
    quint16 uw(int i) const { return b.u16(2 * qsizetype(i)); }
    quint32 dw(int i) const { return b.u32(2 * qsizetype(i)); } // two words, low word first
    int count() const { return int(b.n / 2); }
};

QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

// Builds the region as a union of rectangles, one for each pair of x values in a scan. A scan
// count of zero or less gives an empty path, and data that ends early keeps the scans read so far.
QPainterPath readRegion(Bytes r)
{
    // nextInChain, type, count, size, scan count, max scan, bounds, then the scans.
    QPainterPath path;
    const int scans = r.i16(10);
    qsizetype o = 22;
    for (int s = 0; s < scans && r.has(o, 6); ++s) {
        const int count = r.u16(o);
        const double top = r.i16(o + 2), bottom = r.i16(o + 4);
        for (int k = 0; k + 1 < count; k += 2)
            path.addRect(ltrb(r.i16(o + 6 + 2 * k), top, r.i16(o + 8 + 2 * k), bottom));
        // Six bytes of count, top and bottom, the x values, then one trailing word to skip: a scan
        // with two x values takes 12 bytes.
        o += 8 + 2 * qsizetype(count);
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

// All or nothing: a count that is not positive or does not fit gives an empty polygon, never a
// shortened one. Unlike most record parameters, points are stored x first.
QPolygonF readPoints(Bytes b, qsizetype off, int count)
{
    QPolygonF pts;
    if (count <= 0 || !b.has(off, qsizetype(count) * 4))
        return pts;
    pts.reserve(count);
    for (int i = 0; i < count; ++i)
        pts.append(QPointF(b.i16(off + 4 * i), b.i16(off + 4 * i + 2)));
    return pts;
}

// Source rectangle of a blit in the image's top-down rows.
QRectF sourceRect(const QImage &img, double x, double y, double w, double h, bool fromBottom)
{
    // Here y counts from the bottom row: in an image 100 high, y = 10 with h = 30 starts at row 60
    // from the top.
    if (fromBottom)
        y = img.height() - y - h;
    return QRectF(x, y, w, h);
}

// Applies records to the Canvas one at a time. The device context and object table live in the
// Canvas, and many records depend on what earlier ones selected or created, so they must arrive in
// file order.
class WmfPlayer {
public:
    WmfPlayer(Canvas &c) : c(c) {}
    void record(quint16 fn, Params p, quint32 sizeWords);

private:
    int create(Object &&o);
    void select(int index);
    // The lookup points at the palette in dc at this moment, so a palette selected later does not
    // recolour the image. palIndices says that the colour table holds palette indices instead of
    // colours.
    QImage dib(Bytes b, bool palIndices) const
    {
        PaletteLookup lookup{&c.dc.palette};
        return decodePackedDib(b, palIndices, lookup);
    }
    // Reads a 16-bit bitmap: ten bytes of header, then the rows right behind it.
    static QImage bitmap16(Bytes b)
    {
        BitmapShape s;
        s.width = b.i16(2);
        s.height = b.i16(4);
        s.widthBytes = b.i16(6);
        s.planes = b.u8(8);
        s.bitsPixel = b.u8(9);
        return decodeDdb(b.mid(10, -1), s);
    }
    QColor color(quint32 v) const { return colorRef(v, c.dc.palette); }

    Canvas &c;
    // No slot below this index is free. create() moves it up and deleting an object lowers it,
    // which spares a search from zero each time.
    int m_firstFree = 0;
};

// The file never states a slot number when it creates an object; later records simply refer to the
// number it must have received. The choice of slot therefore has to be exact: with 0, 1 and 2 in
// use and 1 deleted, the next object gets 1 and the one after it 3.
int WmfPlayer::create(Object &&o)
{
    // A new object takes the lowest free slot of the table.
    std::vector<Object> &t = c.objects;
    int i = m_firstFree;
    while (i < int(t.size()) && t[i].kind != Object::None)
        ++i;
    // With the table full the object is dropped, and later records that name its slot find nothing
    // there.
    if (i >= Limits::MaxObjects)
        return -1;
    if (i == int(t.size()))
        t.emplace_back();
    t[i] = std::move(o);
    m_firstFree = i + 1;
    return i;
}

// Attributes are copied into dc, so deleting or reusing the slot afterwards does not change what
// is selected. A region is different: it replaces the clip at once, converted with the mapping in
// force now. Indices out of range and empty slots are ignored.
void WmfPlayer::select(int index)
{
    if (index < 0 || index >= int(c.objects.size()))
        return;
    const Object &o = c.objects[index];
    switch (o.kind) {
    case Object::PenObj: c.dc.pen = o.pen; break;
    case Object::BrushObj: c.dc.brush = o.brush; break;
    case Object::FontObj: c.dc.font = o.font; break;
    case Object::PaletteObj: c.dc.palette = o.palette; break;
    case Object::RegionObj: c.combineClip(c.logicalToFrame(o.region), RgnCopy); break;
    default: break;
    }
}

// The parameters are those after the header, while sizeWords is the size of the full record with
// its three header words; only the blits need it.
void WmfPlayer::record(quint16 fn, Params p, quint32 sizeWords)
{
    Dc &dc = c.dc;
    switch (fn) {
    case MetaSetBkColor: dc.bkColor = color(p.dw(0)); break;
    case MetaSetBkMode: dc.bkMode = p.uw(0); break;
    case MetaSetMapMode: dc.mapMode = p.uw(0); break;
    case MetaSetRop2: dc.rop2 = p.uw(0); break;
    // Any value other than Winding is taken as Alternate.
    case MetaSetPolyFillMode: dc.fillMode = p.uw(0) == Winding ? Winding : Alternate; break;
    case MetaSetTextCharExtra: dc.charExtra = p.w(0); break;
    case MetaSetTextColor: dc.textColor = color(p.dw(0)); break;
    case MetaSetTextAlign: dc.textAlign = p.uw(0); break;
    case MetaSetWindowOrg: dc.winOrg = QPointF(p.w(1), p.w(0)); break;
    case MetaSetWindowExt:
        // An extent with a zero on either axis is ignored as a whole and the former one stays in
        // force.
        if (p.w(0) != 0 && p.w(1) != 0) {
            dc.winExt = QPointF(p.w(1), p.w(0));
            dc.winExtSet = true;
        }
        break;
    case MetaOffsetWindowOrg: dc.winOrg += QPointF(p.w(1), p.w(0)); break;
    case MetaScaleWindowExt:
        // Words 0 and 2 are divisors, and a zero in 1 or 3 would collapse the extent, so all four
        // must be nonzero. An x extent of 1000 with word 3 = 1 and word 2 = 2 becomes 500.
        if (p.w(0) && p.w(2) && p.w(1) && p.w(3)) {
            dc.winExt = QPointF(dc.winExt.x() * p.w(3) / p.w(2), dc.winExt.y() * p.w(1) / p.w(0));
            dc.winExtSet = true;
        }
        break;
    case MetaMoveTo: c.moveTo(QPointF(p.w(1), p.w(0))); break;
    case MetaLineTo: c.lineTo(QPointF(p.w(1), p.w(0))); break;
    // Reverse order puts bottom in word 0, then right, top and left. The other rectangle records
    // follow the same pattern, shifted when more parameters come first.
    case MetaExcludeClipRect: c.excludeClipRect(ltrb(p.w(3), p.w(2), p.w(1), p.w(0))); break;
    case MetaIntersectClipRect: c.intersectClipRect(ltrb(p.w(3), p.w(2), p.w(1), p.w(0))); break;
    case MetaOffsetClipRgn: c.offsetClip(QPointF(p.w(1), p.w(0))); break;
    case MetaRectangle: c.rectangle(ltrb(p.w(3), p.w(2), p.w(1), p.w(0))); break;
    case MetaEllipse: c.ellipse(ltrb(p.w(3), p.w(2), p.w(1), p.w(0))); break;
    // The corner size occupies words 0 and 1, which moves the rectangle up by two.
    case MetaRoundRect: c.roundRect(ltrb(p.w(5), p.w(4), p.w(3), p.w(2)), QSizeF(p.w(1), p.w(0))); break;
    case MetaArc:
    case MetaPie:
    case MetaChord: {
        const Canvas::ArcKind kind = fn == MetaArc ? Canvas::Arc : fn == MetaPie ? Canvas::Pie : Canvas::Chord;
        // Two points that bound the arc take words 0 to 3, so the rectangle starts at word 4.
        c.arc(kind, ltrb(p.w(7), p.w(6), p.w(5), p.w(4)), QPointF(p.w(3), p.w(2)), QPointF(p.w(1), p.w(0)));
        break;
    }
    case MetaPolygon:
    case MetaPolyline: {
        const QPolygonF pts = readPoints(p.b, 2, p.w(0));
        if (fn == MetaPolygon)
            c.polygon(pts);
        else
            c.polyline(pts, false);
        break;
    }
    case MetaPolyPolygon: {
        // The point counts of all polygons come first, then their points without gaps. With two
        // polygons of 4 and 3 points, the points start at byte 6 and the second polygon at byte 6
        // + 16 = 22.
        const int n = p.uw(0);
        if (!p.b.has(2, qsizetype(n) * 2))
            break;
        std::vector<QPolygonF> polys;
        qsizetype off = 2 + qsizetype(n) * 2;
        for (int i = 0; i < n; ++i) {
            const int count = p.uw(1 + i);
            polys.push_back(readPoints(p.b, off, count));
            off += qsizetype(count) * 4;
            // Once a count leads past the end of the record, the offsets of the remaining polygons
            // mean nothing; those read so far are still drawn.
            if (!p.b.has(off, 0))
                break;
        }
        c.polyPolygon(polys, true);
        break;
    }
    case MetaSetPixel: c.setPixel(QPointF(p.w(3), p.w(2)), color(p.dw(0))); break;
    case MetaSaveDc: c.save(); break;
    case MetaRestoreDc: c.restore(p.w(0)); break;
    case MetaTextOut: {
        const int n = p.w(0);
        if (n <= 0 || !p.b.has(2, n))
            break;
        // The string is padded to an even length and the position follows it: 5 characters take 6
        // bytes, so y is at byte 8 and x at byte 10.
        const qsizetype padded = (qsizetype(n) + 1) & ~qsizetype(1);
        const QString s = decodeText(QByteArrayView(p.b.p + 2, n), dc.font.charset);
        c.text(QPointF(p.b.i16(2 + padded + 2), p.b.i16(2 + padded)), s, {}, 0, nullptr);
        break;
    }
    case MetaExtTextOut: {
        // Position, byte count and options fill the first 8 bytes. The rectangle is there only if
        // an option asks for it, and it is stored left, top, right, bottom, not reversed.
        const QPointF ref(p.w(1), p.w(0));
        const int n = p.w(2);
        const int opts = p.uw(3);
        qsizetype off = 8;
        QRectF rect;
        const bool hasRect = opts & (EtoOpaque | EtoClipped);
        if (hasRect) {
            rect = ltrb(p.w(4), p.w(5), p.w(6), p.w(7));
            off += 8;
        }
        // A count of zero passes, so that a record which only fills or clips its rectangle still
        // reaches c.text().
        if (n < 0 || !p.b.has(off, n))
            break;
        const QByteArrayView raw(p.b.p + off, n);
        const QString s = decodeText(raw, dc.font.charset);
        off += (qsizetype(n) + 1) & ~qsizetype(1);
        QVector<double> dx;
        // The widths are optional: if the record ends before a complete array, dx stays empty.
        if (p.b.has(off, qsizetype(n) * 2) && n > 0) {
            // Widths are per byte; a double-byte character's two widths go to its one character.
            QVector<double> perByte(n);
            for (int i = 0; i < n; ++i)
                perByte[i] = p.b.i16(off + 2 * i);
            if (s.size() == n) {
                dx = perByte;
            } else {
                double total = 0;
                for (double v : perByte)
                    total += v;
                // The sum is shared out equally, which keeps the length of the whole string:
                // widths 8, 10 and 10 for two characters give 14 each.
                dx = QVector<double>(s.size(), s.isEmpty() ? 0 : total / s.size());
            }
        }
        c.text(ref, s, dx, opts, hasRect ? &rect : nullptr);
        break;
    }
    case MetaPatBlt:
        c.patBlt(QRectF(p.w(5), p.w(4), p.w(3), p.w(2)), p.dw(0));
        break;
    case MetaBitBlt:
    case MetaDibBitBlt: {
        const quint32 rop = p.dw(0);
        // A record of exactly the fixed parameters plus the three header words has no room for a
        // bitmap. For 0x0940 that size is 9 + 3 = 12 words.
        const bool hasBitmap = sizeWords != quint32(fn >> 8) + 3;
        if (!hasBitmap) { // no source: the raster operation works with the brush alone
            c.patBlt(QRectF(p.w(8), p.w(7), p.w(6), p.w(5)), rop); // a reserved word before the size
            break;
        }
        // Eight parameter words come before the bitmap, hence byte 16. Source and destination
        // share one size, so nothing is scaled.
        const QImage img = fn == MetaDibBitBlt ? dib(p.b.mid(16, -1), false) : bitmap16(p.b.mid(16, -1));
        c.blit(QRectF(p.w(7), p.w(6), p.w(5), p.w(4)), img, QRectF(p.w(3), p.w(2), p.w(5), p.w(4)), rop);
        break;
    }
    case MetaStretchBlt:
    case MetaDibStretchBlt: {
        const quint32 rop = p.dw(0);
        const bool hasBitmap = sizeWords != quint32(fn >> 8) + 3;
        if (!hasBitmap) {
            // As in the unscaled blit, a reserved word sits before the destination, which moves it
            // from words 6 to 9 up to words 7 to 10.
            c.patBlt(QRectF(p.w(10), p.w(9), p.w(8), p.w(7)), rop);
            break;
        }
        const QImage img = fn == MetaDibStretchBlt ? dib(p.b.mid(20, -1), false) : bitmap16(p.b.mid(20, -1));
        // Source and destination each have their own size here, words 2 to 5 and 6 to 9, and the
        // bitmap follows at byte 20.
        c.blit(QRectF(p.w(9), p.w(8), p.w(7), p.w(6)), img, QRectF(p.w(5), p.w(4), p.w(3), p.w(2)), rop);
        break;
    }
    case MetaStretchDib: {
        const quint32 rop = p.dw(0);
        const bool pal = p.uw(2) == 1;
        const QImage img = dib(p.b.mid(22, -1), pal);
        if (img.isNull())
            break;
        // Byte 8 of the bitmap header is the height. A positive one means rows stored bottom-up,
        // with the source y counted from the bottom; a negative one means top-down rows, and y is
        // used as it is.
        const QRectF src = sourceRect(img, p.w(6), p.w(5), p.w(4), p.w(3), p.b.i32(22 + 8) > 0);
        c.blit(QRectF(p.w(10), p.w(9), p.w(8), p.w(7)), img, src, rop);
        break;
    }
    case MetaSetDibToDev: {
        const bool pal = p.uw(0) == 1;
        const QImage img = dib(p.b.mid(18, -1), pal);
        if (img.isNull())
            break;
        // Only one size is given, used for source and destination alike. The record has no raster
        // operation either, so a fixed one is passed below.
        const double w = p.w(6), h = p.w(5);
        const QRectF src = sourceRect(img, p.w(4), p.w(3), w, h, p.b.i32(18 + 8) > 0);
        c.blit(QRectF(p.w(8), p.w(7), w, h), img, src, 0x00CC0020);
        break;
    }
    case MetaSelectObject: select(p.uw(0)); break;
    case MetaSelectPalette: select(p.uw(0)); break;
    case MetaSelectClipRegion: {
        const int i = p.uw(0);
        if (i < int(c.objects.size()) && c.objects[i].kind == Object::RegionObj)
            select(i);
        else
            c.combineClip(QPainterPath(), RgnCopy);
        break;
    }
    case MetaDeleteObject: {
        const int i = p.uw(0);
        if (i < int(c.objects.size())) {
            // The slot is emptied, not erased, because erasing would renumber the objects behind
            // it.
            c.objects[i] = Object();
            m_firstFree = std::min(m_firstFree, i);
        }
        break;
    }
    case MetaCreatePenIndirect: {
        Object o;
        o.kind = Object::PenObj;
        o.pen.style = p.uw(0);
        o.pen.width = std::abs(p.w(1));
        // The width is stored as a pair of words and only the first is used, so the colour starts
        // at byte 6. A palette reference is resolved now, with the palette of this moment, not
        // when the pen is selected.
        o.pen.color = color(p.b.u32(6));
        create(std::move(o));
        break;
    }
    case MetaCreateBrushIndirect: {
        Object o;
        o.kind = Object::BrushObj;
        o.brush.style = p.uw(0);
        o.brush.color = color(p.b.u32(2));
        o.brush.hatch = p.uw(3);
        create(std::move(o));
        break;
    }
    case MetaDibCreatePatternBrush: {
        Object o;
        o.kind = Object::BrushObj;
        o.brush.style = BsDibPatternPt;
        const int style = p.uw(0);
        // The style word tells which bitmap layout follows at byte 4. A bitmap that cannot be
        // decoded still produces a brush object, since skipping it would shift the slot numbers of
        // later objects.
        o.brush.pattern = style == BsPattern ? bitmap16(p.b.mid(4, -1)) : dib(p.b.mid(4, -1), p.uw(1) == 1);
        o.brush.color = Qt::gray;
        create(std::move(o));
        break;
    }
    case MetaCreatePatternBrush: {
        Object o;
        o.kind = Object::BrushObj;
        o.brush.style = BsPattern;
        BitmapShape s;
        s.width = p.b.i16(2);
        s.height = p.b.i16(4);
        s.widthBytes = p.b.i16(6);
        s.planes = p.b.u8(8);
        s.bitsPixel = p.b.u8(9);
        // The header fields are those of bitmap16(), but the rows start at byte 32 instead of 10,
        // so that helper does not fit.
        o.brush.pattern = decodeDdb(p.b.mid(32, -1), s);
        o.brush.color = Qt::gray;
        create(std::move(o));
        break;
    }
    case MetaCreateFontIndirect: {
        Object o;
        o.kind = Object::FontObj;
        Font &f = o.font;
        // Five words come first, of which word 3 is not used, then single bytes from offset 10 and
        // the face name at 18.
        f.height = p.w(0);
        f.width = p.w(1);
        f.escapement = p.w(2);
        f.weight = p.w(4);
        f.italic = p.b.u8(10);
        f.underline = p.b.u8(11);
        f.strikeOut = p.b.u8(12);
        f.charset = p.b.u8(13);
        QByteArray face;
        // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first.
        for (qsizetype i = 18; i < 18 + 32 && p.b.has(i, 1) && p.b.u8(i); ++i)
            face.append(char(p.b.u8(i)));
        // Charset 2 describes the glyphs, not the name, so the name of a symbol font is decoded as
        // ordinary Windows-1252 text.
        f.face = decodeText(face, f.charset == 2 ? 0 : f.charset);
        create(std::move(o));
        break;
    }
    case MetaCreatePalette: {
        Object o;
        o.kind = Object::PaletteObj;
        const int n = p.uw(1);
        // An entry is four bytes, of which the first three are red, green and blue. A count larger
        // than the record holds ends with the data.
        for (int i = 0; i < n && p.b.has(4 + 4 * qsizetype(i), 4); ++i)
            o.palette.append(qRgb(p.b.u8(4 + 4 * i), p.b.u8(5 + 4 * i), p.b.u8(6 + 4 * i)));
        create(std::move(o));
        break;
    }
    case MetaSetPalEntries: {
        const int start = p.uw(0), n = p.uw(1);
        for (int i = 0; i < n && p.b.has(4 + 4 * qsizetype(i), 4); ++i) {
            // Bounds the growth of the palette: start and count are 16-bit values from the file.
            // From 4090 with 10 entries, 4090 to 4095 are written and the rest is dropped.
            if (start + i >= 4096)
                break;
            if (start + i >= dc.palette.size())
                dc.palette.resize(start + i + 1);
            dc.palette[start + i] = qRgb(p.b.u8(4 + 4 * i), p.b.u8(5 + 4 * i), p.b.u8(6 + 4 * i));
        }
        break;
    }
    case MetaCreateRegion: {
        Object o;
        o.kind = Object::RegionObj;
        o.region = readRegion(p.b);
        create(std::move(o));
        break;
    }
    case MetaFillRegion:
    case MetaPaintRegion:
    case MetaFrameRegion: {
        const int r = p.uw(0);
        // The slot may be empty or hold another kind of object, so both index and kind are tested
        // before use, here and for the brush below.
        if (r >= int(c.objects.size()) || c.objects[r].kind != Object::RegionObj)
            break;
        Brush brush = dc.brush;
        // Painting uses the selected brush, while filling and framing name their own in word 1.
        if (fn != MetaPaintRegion) {
            const int bi = p.uw(1);
            if (bi >= int(c.objects.size()) || c.objects[bi].kind != Object::BrushObj)
                break;
            brush = c.objects[bi].brush;
        }
        if (fn == MetaFrameRegion)
            c.frameRegion(c.objects[r].region, brush, QSizeF(p.w(3), p.w(2)));
        else
            c.fillRegion(c.objects[r].region, brush);
        break;
    }
    default: break; // escapes and records without a drawing of their own
    }
}

} // namespace

// A high byte of 1 makes the low 16 bits a palette index, and an index beyond the palette gives
// black. With any other high byte the value is a plain colour with red lowest: 0x000000FF is pure
// red, 0x01000003 is palette entry 3.
QColor colorRef(quint32 v, const QVector<QRgb> &palette)
{
    if ((v >> 24) == 1) { // PALETTEINDEX
        const int i = int(v & 0xffff);
        return i < palette.size() ? QColor(palette[i]) : QColor(Qt::black);
    }
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

bool ropNeedsRaster(quint32 rop)
{
    // The operation is told apart by bits 16 to 23 alone: 0x00CC0020 gives 0xcc, which is not
    // listed, so it can be drawn on any device.
    switch ((rop >> 16) & 0xff) {
    case 0x88: case 0x66: case 0xee: case 0x44: case 0x11: case 0xbb: case 0x55: case 0x5a: return true;
    default: return false;
    }
}

bool rop2NeedsRaster(int rop2) { return rop2 == 6 || rop2 == 7 || rop2 == 9 || rop2 == 15; }

// Checks the record structure and works out page, physical size and raster need without drawing.
// valid is set only at the very end, so each early return hands back a result that counts as
// invalid.
ScanResult scanWmf(Bytes b)
{
    ScanResult r;
    qsizetype h = 0;
    QRectF bbox;
    double inch = 0;
    // This 22-byte header is optional. When present it supplies the bounds and units per inch, and
    // the standard header follows it; otherwise that header starts at byte 0.
    if (b.u32(0) == PlaceableKey) {
        if (!b.has(0, 22))
            return r;
        bbox = ltrb(b.i16(6), b.i16(8), b.i16(10), b.i16(12));
        if (!(bbox.width() > 0) || !(bbox.height() > 0))
            return r; // zero or negative extents: nothing to place
        inch = b.u16(14) ? b.u16(14) : 1440;
        h = 22;
    }
    const quint16 type = b.u16(h), headerWords = b.u16(h + 2);
    // Nine header words are the 18 bytes skipped to reach the first record.
    if ((type != 1 && type != 2) || headerWords != 9 || !b.has(h, 18))
        return r;
    r.firstRecord = h + 18;

    // Walk the records: each must fit in what remains.
    QPointF winOrg, winExt;
    bool haveOrg = false, haveExt = false, drawn = false;
    int fixedMode = 0;
    // The limits start inverted, so maxX >= minX becomes true only after a point has been seen.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto see = [&](double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    };
    int records = 0;
    qsizetype off = r.firstRecord;
    while (off < b.n) {
        if (!b.has(off, 6))
            break; // trailing bytes shorter than a record
        const quint32 words = b.u32(off);
        const quint16 fn = b.u16(off + 4);
        // The size counts words and includes the header, so less than 3 is impossible and could
        // keep the loop from advancing. The product is taken in 64 bits because doubling a large
        // 32-bit size would wrap round.
        if (words < 3 || qint64(words) * 2 > b.n - off)
            return r;
        if (++records > Limits::MaxRecords)
            return r;
        const Params p{b.mid(off + 6, qsizetype(words) * 2 - 6)};
        if (fn == MetaEof)
            break;
        switch (fn) {
        case MetaSetWindowOrg:
            // Only the first origin, and only before any drawing, describes the page. Later ones
            // move parts of the picture and must not change its frame; the extent below follows
            // the same rule.
            if (!drawn && !haveOrg)
                winOrg = QPointF(p.w(1), p.w(0)), haveOrg = true;
            break;
        case MetaSetWindowExt:
            if (!drawn && !haveExt && p.w(0) && p.w(1))
                winExt = QPointF(p.w(1), p.w(0)), haveExt = true;
            break;
        // Keeps the mode only if it has a fixed physical unit, otherwise 0. The last such record
        // decides.
        case MetaSetMapMode: fixedMode = p.uw(0) >= MmLoMetric && p.uw(0) <= MmTwips ? p.uw(0) : 0; break;
        case MetaSetRop2: r.needsRaster |= rop2NeedsRaster(p.uw(0)); break;
        case MetaPatBlt:
        case MetaBitBlt:
        case MetaDibBitBlt:
        case MetaStretchBlt:
        case MetaDibStretchBlt:
        case MetaStretchDib:
            r.needsRaster |= ropNeedsRaster(p.dw(0));
            drawn = true;
            break;
        case MetaCreateFontIndirect:
            if (std::abs(int(p.w(0))) > Limits::MaxFontHeight / 64) // beyond any 16-bit picture's size
                return r;
            break;
        case MetaRectangle:
        case MetaEllipse:
        case MetaRoundRect:
        case MetaArc:
        case MetaPie:
        case MetaChord: {
            // k is the number of words before the rectangle: two for the corner size, four for the
            // points of an arc. Both corners go through see(), so a rectangle with swapped sides
            // works too.
            const int k = fn == MetaRoundRect ? 2 : (fn == MetaRectangle || fn == MetaEllipse) ? 0 : 4;
            see(p.w(k + 3), p.w(k + 2));
            see(p.w(k + 1), p.w(k + 0));
            drawn = true;
            break;
        }
        case MetaLineTo:
        case MetaMoveTo:
            see(p.w(1), p.w(0));
            // A move widens the bounds but draws nothing, so a window record after it can still
            // define the page.
            drawn |= fn == MetaLineTo;
            break;
        case MetaPolygon:
        case MetaPolyline:
            // The second test makes sure that the y word is inside the record: with 5 words,
            // points 0 and 1 are read and a third is not.
            for (int i = 0; i < p.w(0) && 2 + 2 * i < p.count(); ++i)
                see(p.w(1 + 2 * i), p.w(2 + 2 * i));
            drawn = true;
            break;
        case MetaTextOut:
        case MetaExtTextOut:
        case MetaPolyPolygon:
            drawn = true;
            break;
        default: break;
        }
        off += qsizetype(words) * 2;
    }

    PageModel &page = r.page;
    page.wmf = true;
    // Millimetres per logical unit, indexed by map mode. The zeros for the first two are never
    // divided by, as fixedMode is 0 unless a fixed-unit mode was set.
    static const double unitMm[7] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
    // The sources are tried from most to least explicit: placeable header, window extent, then the
    // bounds of the drawing. With none of them the file is rejected.
    if (inch > 0) {
        page.frame = bbox;
        page.origin = page.windowOrg = bbox.topLeft();
        page.unitsPerMm = QSizeF(inch / 25.4, inch / 25.4);
        // A box 1000 units wide at 500 units per inch is 2 inches, or 50.8 mm.
        r.sizeMm = QSizeF(bbox.width() / inch * 25.4, bbox.height() / inch * 25.4);
    } else if (haveExt) {
        // Extents can be negative, so this frame may have a negative width or height; that is why
        // the checks below compare with zero and take the absolute height.
        page.frame = QRectF(winOrg, QSizeF(winExt.x(), winExt.y()));
        page.origin = page.windowOrg = winOrg;
        // No physical size is known here, so 96 units per inch are assumed and sizeMm stays unset.
        page.unitsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
    } else if (maxX >= minX && maxY >= minY) {
        // No frame stated: the drawing's own bounds, with y going up in the fixed modes.
        page.frame = fixedMode ? ltrb(minX, -maxY, maxX, -minY) : ltrb(minX, minY, maxX, maxY);
        page.unitsPerMm = QSizeF(96 / 25.4, 96 / 25.4);
        if (fixedMode) // frame units are the logical units themselves
            page.unitsPerMm = QSizeF(1 / unitMm[fixedMode], 1 / unitMm[fixedMode]);
    } else {
        return r;
    }
    // A drawing that is one horizontal line, for example, has bounds without height and cannot be
    // scaled to a target.
    if (page.frame.width() == 0 || page.frame.height() == 0)
        return r;
    page.defaultFontHeight = std::abs(page.frame.height()) / 40;
    if (inch > 0)
        page.defaultFontHeight = inch / 6; // 12 pt
    r.valid = true;
    return r;
}

// Replays the records in file order on a canvas already set up with the page from the scan. The
// scan must come from these same bytes, since firstRecord is an offset into them.
void playWmf(Bytes b, const ScanResult &scan, Canvas &canvas)
{
    WmfPlayer player(canvas);
    qsizetype off = scan.firstRecord;
    while (b.has(off, 6)) {
        const quint32 words = b.u32(off);
        const quint16 fn = b.u16(off + 4);
        // The same size checks as in the scan, but a failure only ends the playback and keeps what
        // is drawn. A size of at least 3 words also guarantees that the loop moves forward.
        if (words < 3 || qint64(words) * 2 > b.n - off || fn == MetaEof)
            break;
        player.record(fn, Params{b.mid(off + 6, qsizetype(words) * 2 - 6)}, words);
        off += qsizetype(words) * 2;
    }
}

} // namespace metafile::detail
