/*
 * Turns Windows bitmaps into ARGB32 images; a null image means the data was refused.
 * decodePackedDib finds where header and pixels lie and hands both to decodeDib, which reads the
 * header, the masks and the colour table, then decodes an embedded picture, run-length data or
 * plain scan lines. decodeDdb takes headerless pixels whose shape the caller gives and colours
 * them from a standard palette. Both check the stated size before they create an image.
 */
#include "Dib.h"

#include <algorithm>

namespace metafile::detail {
namespace {

enum Compression { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5, BiAlphaBitfields = 6 };

// Finds where a colour channel sits in a pixel and scales it to 0..255. For 0x7c00, shift is 10
// and bits is 5, so a channel value of 16 becomes (16 * 255 + 15) / 31 = 132.
struct Mask {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Mask(quint32 m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    int value(quint32 px, int absent = 0) const
    {
        // An empty mask means the pixel lacks this channel. Colours then read as 0, while the
        // callers pass 255 for alpha to get opaque pixels.
        if (!bits)
            return absent;
        const quint32 v = (px & mask) >> shift;
        // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full mask.
        const quint32 max = bits >= 32 ? 0xffffffffu : ((1u << bits) - 1);
        return int((quint64(v) * 255 + max / 2) / max);
    }
};

bool sizeAllowed(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= Limits::MaxBitmapSide && h <= Limits::MaxBitmapSide
        && w * h <= Limits::MaxBitmapPixels;
}

// The 16 colours every display has, in their palette order.
const QRgb Vga16[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                        0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                        0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};

QVector<QRgb> standardPalette(int bits)
{
    QVector<QRgb> pal;
    if (bits == 1)
        return {0xff000000, 0xffffffff};
    if (bits <= 4) {
        pal = QVector<QRgb>(Vga16, Vga16 + 16);
        return pal;
    }
    // 256 colours: the 20 fixed system colours at both ends, a colour cube between them.
    pal.resize(256);
    const QRgb low[10] = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080,
                          0xff800080, 0xff008080, 0xffc0c0c0, 0xffc0dcc0, 0xffa6caf0};
    const QRgb high[10] = {0xfffffbf0, 0xffa0a0a4, 0xff808080, 0xffff0000, 0xff00ff00,
                           0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    for (int i = 0; i < 10; ++i) {
        pal[i] = low[i];
        pal[246 + i] = high[i];
    }
    // Red changes fastest in the cube: entry 53 has c = 43, so each channel is 1 * 51. The last 20
    // entries, from 226 on, are greys from 0 to 228 in steps of 12.
    for (int i = 10; i < 246; ++i) {
        const int c = i - 10; // 6x6x6 cube, then greys
        if (c < 216)
            pal[i] = qRgb((c % 6) * 51, ((c / 6) % 6) * 51, (c / 36) * 51);
        else
            pal[i] = qRgb((c - 216) * 12, (c - 216) * 12, (c - 216) * 12);
    }
    return pal;
}

void decodeRle(Bytes src, bool four, int w, int h, const QVector<QRgb> &pal, QImage &img)
{
    // Pixels that the data jumps over or never reaches stay transparent.
    img.fill(Qt::transparent);
    int x = 0, y = h - 1; // RLE bitmaps are always stored bottom-up
    auto put = [&](int index) {
        if (x < w && y >= 0)
            reinterpret_cast<QRgb *>(img.scanLine(y))[x] = pal.value(index, 0xff000000);
        // The column moves on even when nothing was drawn, so a run too long for its row is
        // clipped and does not wrap.
        ++x;
    };
    qsizetype i = 0;
    while (i + 1 < src.n && y >= 0) {
        const int count = src.u8(i), value = src.u8(i + 1);
        i += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its byte, high half first: count 3 with
            // value 0x5A draws 5, 10, 5.
            for (int k = 0; k < count && x < w; ++k)
                put(four ? ((k & 1) ? (value & 15) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            --y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            x += src.u8(i);
            y -= src.u8(i + 1);
            i += 2;
        } else { // absolute run, padded to a 16-bit boundary
            const qsizetype bytes = four ? (value + 1) / 2 : value;
            for (int k = 0; k < value; ++k) {
                const int b = src.u8(i + (four ? k / 2 : k));
                put(four ? ((k & 1) ? (b & 15) : (b >> 4)) : b);
            }
            // Five 4-bit pixels take 3 bytes, and the next pair starts 4 bytes on.
            i += (bytes + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

// Empty `bits` means that the pixels follow the header and colour table in `header` itself. With
// usePaletteIndices the table holds 16-bit indices into the lookup palette instead of colours.
QImage decodeDib(Bytes header, Bytes bits, bool usePaletteIndices, const PaletteLookup &lookup, bool keepAlpha)
{
    const quint32 headerSize = header.u32(0);
    qint64 w, h;
    int bpp, compression = BiRgb, entrySize = 4;
    quint32 clrUsed = 0;
    // The old 12-byte header has 16-bit sizes and three-byte colour entries.
    if (headerSize == 12) {
        if (!header.has(0, 12))
            return {};
        w = header.u16(4);
        h = header.i16(6);
        bpp = header.u16(10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024 && header.has(0, headerSize)) {
        w = header.i32(4);
        h = header.i32(8);
        bpp = header.u16(14);
        compression = int(header.u32(16));
        clrUsed = header.u32(32);
    } else {
        return {};
    }
    const bool topDown = h < 0;
    // Both are 64-bit, so even the lowest 32-bit height can be negated without overflow.
    h = h < 0 ? -h : h;
    if (!sizeAllowed(w, h))
        return {};
    qsizetype off = headerSize;

    // Colour masks: inside the newer headers, after the 40-byte one.
    quint32 masks[4] = {0, 0, 0, 0};
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        qsizetype mo = 40;
        const int count = compression == BiAlphaBitfields ? 4 : 3;
        // After a plain 40-byte header the masks are extra data, so the colour table or pixels
        // start 12 or 16 bytes later. In longer headers they are part of headerSize already.
        if (headerSize == 40)
            off += count * 4;
        else if (headerSize >= 56)
            mo = 40; // red, green, blue, alpha inside the header
        for (int k = 0; k < count; ++k)
            masks[k] = header.u32(mo + 4 * k);
        if (headerSize >= 56 && compression == BiBitfields)
            masks[3] = header.u32(52);
    }

    // The embedded picture brings its own dimensions, so these are held to the limits again after
    // decoding.
    if (compression == BiJpeg || compression == BiPng) {
        const Bytes data = bits.n ? bits : header.mid(off, -1);
        QImage img = QImage::fromData(data.p, int(std::min<qsizetype>(data.n, INT_MAX)));
        if (img.isNull() || !sizeAllowed(img.width(), img.height()))
            return {};
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if ((compression == BiRle8 && bpp != 8) || (compression == BiRle4 && bpp != 4))
        return {};
    if (compression != BiRgb && compression != BiRle8 && compression != BiRle4 && compression != BiBitfields
        && compression != BiAlphaBitfields)
        return {};

    // Colour table.
    qint64 entries = clrUsed ? qint64(clrUsed) : (bpp <= 8 ? (1 << bpp) : 0);
    if (entries > 4096)
        return {};
    if (usePaletteIndices)
        entrySize = 2;
    QVector<QRgb> pal;
    if (bpp <= 8) {
        // The palette has a slot for every value a pixel of this depth can hold, opaque black by
        // default. The unchecked pal[...] reads below depend on that, however few entries the
        // table has.
        pal.resize(1 << bpp);
        std::fill(pal.begin(), pal.end(), 0xff000000);
        const QVector<QRgb> *lp = lookup.palette;
        for (qint64 k = 0; k < entries; ++k) {
            const qsizetype e = off + k * entrySize;
            if (!header.has(e, entrySize) && !bits.n)
                break;
            QRgb c;
            if (usePaletteIndices) {
                const int idx = header.u16(e);
                c = lp && idx < lp->size() ? (*lp)[idx] : qRgb(idx & 255, idx & 255, idx & 255);
            } else {
                c = qRgb(header.u8(e + 2), header.u8(e + 1), header.u8(e));
            }
            if (k < pal.size())
                pal[k] = c;
        }
    }
    // Skips the whole table, including entries beyond the palette and tables of bitmaps deeper
    // than 8 bits, which may state a colour count too.
    off += entries * entrySize;
    const Bytes data = bits.n ? bits : header.mid(off, -1);
    if (!bits.n && !header.has(off, 0))
        return {};

    QImage img(int(w), int(h), QImage::Format_ARGB32);
    if (img.isNull())
        return {};

    if (compression == BiRle8 || compression == BiRle4) {
        // Bounds the picture by its data: 100 bytes allow 100 * 1024 + 1048576 = 1150976 pixels,
        // so 1000 x 1000 passes and 1100 x 1100 does not.
        if (w * h > qint64(data.n) * 1024 + (qint64(1) << 20))
            return {};
        decodeRle(data, compression == BiRle4, int(w), int(h), pal, img);
        return img;
    }

    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const qint64 stride = ((w * bpp + 31) / 32) * 4;
    // Scan lines at the end may be missing; a bitmap with less than one full line is broken.
    const qint64 lines = std::min<qint64>(h, data.n / stride);
    // At least half the rows, rounded up, must be present: 3 of 5, or 5 of 10. Missing ones stay
    // transparent.
    if (lines <= 0 || stride * h > qint64(data.n) + stride * (h / 2))
        return {};
    Mask mr, mg, mb, ma;
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        mr = Mask(masks[0]);
        mg = Mask(masks[1]);
        mb = Mask(masks[2]);
        ma = Mask(masks[3]);
    } else if (bpp == 16) {
        mr = Mask(0x7c00);
        mg = Mask(0x03e0);
        mb = Mask(0x001f);
    }
    img.fill(Qt::transparent);
    for (qint64 row = 0; row < lines; ++row) {
        const uchar *s = data.p + row * stride;
        QRgb *out = reinterpret_cast<QRgb *>(img.scanLine(int(topDown ? row : h - 1 - row)));
        for (qint64 x = 0; x < w; ++x) {
            QRgb c;
            switch (bpp) {
            case 1: c = pal[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: c = pal[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: c = pal[s[x]]; break;
            case 16: {
                const quint32 v = s[2 * x] | (s[2 * x + 1] << 8);
                c = qRgba(mr.value(v), mg.value(v), mb.value(v), ma.value(v, 255));
                break;
            }
            case 24: c = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
            default: {
                const quint32 v = quint32(s[4 * x]) | (quint32(s[4 * x + 1]) << 8) | (quint32(s[4 * x + 2]) << 16)
                    | (quint32(s[4 * x + 3]) << 24);
                // With keepAlpha the colours count as premultiplied and are converted, because the
                // image format stores them unmultiplied.
                if (compression == BiRgb) // the fourth byte is alpha only where the caller says so
                    c = keepAlpha ? qUnpremultiply(v) : (0xff000000 | (v & 0xffffff));
                else
                    c = qRgba(mr.value(v), mg.value(v), mb.value(v), ma.value(v, 255));
                break;
            }
            }
            out[x] = c;
        }
    }
    return img;
}

QImage decodePackedDib(Bytes dib, bool usePaletteIndices, const PaletteLookup &lookup)
{
    // A bitmap file header in front: the bits sit where it says.
    if (dib.n >= 14 && dib.u8(0) == 'B' && dib.u8(1) == 'M') {
        const quint32 bitsAt = dib.u32(10);
        const Bytes rest = dib.mid(14, -1);
        // The offset counts from the start of the file header and must lie past the info header.
        // It must also leave at least one byte, because decodeDib takes empty bits to mean that
        // they follow the header. Otherwise the data is read as packed.
        if (bitsAt > 14 && dib.has(bitsAt, 1) && rest.u32(0) >= 12 && bitsAt >= 14 + rest.u32(0))
            return decodeDib(rest.mid(0, bitsAt - 14), dib.mid(bitsAt, -1), usePaletteIndices, lookup);
        return decodeDib(rest, {}, usePaletteIndices, lookup);
    }
    return decodeDib(dib, {}, usePaletteIndices, lookup);
}

QImage decodeDdb(Bytes bits, const BitmapShape &s)
{
    const int bpp = s.bitsPixel, planes = s.planes;
    if (!sizeAllowed(s.width, s.height) || planes < 1 || planes > 8)
        return {};
    const int depth = bpp * planes;
    if (!(depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32)
        || (planes > 1 && bpp != 1))
        return {};
    // Rows here are padded to two bytes, not four: 17 pixels of 1 bit take 4 bytes. A positive
    // widthBytes replaces this value but must still hold a full row.
    const qint64 minStride = ((qint64(s.width) * bpp + 15) / 16) * 2;
    const qint64 stride = s.widthBytes > 0 ? s.widthBytes : minStride;
    if (stride < (qint64(s.width) * bpp + 7) / 8 || stride > (qint64(1) << 24))
        return {};
    const qint64 lineBytes = stride * planes;
    const qint64 lines = std::min<qint64>(s.height, bits.n / lineBytes);
    if (lines <= 0 || lineBytes * s.height > bits.n + lineBytes * (s.height / 2))
        return {};
    const QVector<QRgb> pal = standardPalette(depth <= 8 ? depth : 8);
    QImage img(s.width, s.height, QImage::Format_ARGB32);
    if (img.isNull())
        return {};
    img.fill(Qt::transparent);
    for (qint64 y = 0; y < lines; ++y) {
        const uchar *line = bits.p + y * lineBytes;
        QRgb *out = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
        for (int x = 0; x < s.width; ++x) {
            QRgb c;
            if (planes > 1) {
                int index = 0;
                // Each plane gives one bit of the index, plane 0 the lowest. With four planes
                // holding 1, 0, 1, 0 the index is 5.
                for (int p = 0; p < planes; ++p)
                    index |= ((line[p * stride + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
                c = pal.value(index);
            } else {
                switch (bpp) {
                case 1: c = pal[(line[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 4: c = pal[(line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
                case 8: c = pal[line[x]]; break;
                case 16: {
                    const int v = line[2 * x] | (line[2 * x + 1] << 8);
                    c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                    break;
                }
                case 24: c = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]); break;
                default: c = qRgb(line[4 * x + 2], line[4 * x + 1], line[4 * x]); break;
                }
            }
            out[x] = c;
        }
    }
    return img;
}

QSize dibResolution(Bytes dib)
{
    if (dib.n >= 14 && dib.u8(0) == 'B' && dib.u8(1) == 'M')
        dib = dib.mid(14, -1);
    // Shorter headers have no resolution fields; the result is then an invalid QSize, unlike the 0
    // x 0 of a header that leaves them unset.
    if (dib.u32(0) < 40)
        return {};
    return QSize(std::max(0, dib.i32(24)), std::max(0, dib.i32(28)));
}

} // namespace metafile::detail
