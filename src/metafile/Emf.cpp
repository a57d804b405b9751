// Enhanced metafiles: 32-bit records with a header that states the frame and the reference device.
#include "Dib.h"
#include "Formats.h"

#include <algorithm>
#include <cmath>

namespace metafile::detail {
namespace {

// The values are the record type numbers stored in the file, and most come from counting on from
// the entry before, so inserting, removing or moving a name shifts the ones after it. The explicit
// values restart the count after a gap: EmrAbortPath is 68 and EmrGdiComment is 70. poly() also
// relies on the 16-bit polygon types standing in the same order as the 32-bit ones.
enum : quint32 {
    EmrHeader = 1, EmrPolyBezier, EmrPolygon, EmrPolyline, EmrPolyBezierTo, EmrPolylineTo, EmrPolyPolyline,
    EmrPolyPolygon, EmrSetWindowExtEx, EmrSetWindowOrgEx, EmrSetViewportExtEx, EmrSetViewportOrgEx,
    EmrSetBrushOrgEx, EmrEof, EmrSetPixelV, EmrSetMapperFlags, EmrSetMapMode, EmrSetBkMode,
    EmrSetPolyFillMode, EmrSetRop2, EmrSetStretchBltMode, EmrSetTextAlign, EmrSetColorAdjustment,
    EmrSetTextColor, EmrSetBkColor, EmrOffsetClipRgn, EmrMoveToEx, EmrSetMetaRgn, EmrExcludeClipRect,
    EmrIntersectClipRect, EmrScaleViewportExtEx, EmrScaleWindowExtEx, EmrSaveDc, EmrRestoreDc,
    EmrSetWorldTransform, EmrModifyWorldTransform, EmrSelectObject, EmrCreatePen, EmrCreateBrushIndirect,
    EmrDeleteObject, EmrAngleArc, EmrEllipse, EmrRectangle, EmrRoundRect, EmrArc, EmrChord, EmrPie,
    EmrSelectPalette, EmrCreatePalette, EmrSetPaletteEntries, EmrResizePalette, EmrRealizePalette,
    EmrExtFloodFill, EmrLineTo, EmrArcTo, EmrPolyDraw, EmrSetArcDirection, EmrSetMiterLimit, EmrBeginPath,
    EmrEndPath, EmrCloseFigure, EmrFillPath, EmrStrokeAndFillPath, EmrStrokePath, EmrFlattenPath,
    EmrWidenPath, EmrSelectClipPath, EmrAbortPath,
    EmrGdiComment = 70, EmrFillRgn, EmrFrameRgn, EmrInvertRgn, EmrPaintRgn, EmrExtSelectClipRgn, EmrBitBlt,
    EmrStretchBlt, EmrMaskBlt, EmrPlgBlt, EmrSetDiBitsToDevice, EmrStretchDiBits, EmrExtCreateFontIndirectW,
    EmrExtTextOutA, EmrExtTextOutW, EmrPolyBezier16, EmrPolygon16, EmrPolyline16, EmrPolyBezierTo16,
    EmrPolylineTo16, EmrPolyPolyline16, EmrPolyPolygon16, EmrPolyDraw16, EmrCreateMonoBrush,
    EmrCreateDibPatternBrushPt, EmrExtCreatePen,
    EmrAlphaBlend = 114, EmrTransparentBlt = 116, EmrGradientFill = 118,
};

constexpr quint32 EmfSignature = 0x464D4520;   // " EMF"
constexpr quint32 EmfPlusComment = 0x2B464D45; // "EMF+"
// The fixed header fields that scanEmf reads unconditionally end at byte 88, the last being the
// device height in millimetres at offset 84. The micrometre fields at 100 and 104 lie beyond this
// and need a header of at least 108 bytes.
constexpr qsizetype HeaderMin = 88;

// Built from two corners and not normalized, so reversed edges give a negative width or height.
// scanEmf relies on that sign to reject an unusable frame; callers that need an ordered rectangle
// normalize it themselves.
QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }
QRectF rectL(Bytes b, qsizetype o) { return ltrb(b.i32(o), b.i32(o + 4), b.i32(o + 8), b.i32(o + 12)); }
QPointF pointL(Bytes b, qsizetype o) { return QPointF(b.i32(o), b.i32(o + 4)); }

// Reads count points at off, as pairs of 16-bit (small) or 32-bit coordinates. The result is all
// or nothing: a count that is zero, above the limit or longer than the record gives an empty
// polygon, so callers compare the size with the count to notice a failure.
QPolygonF points(Bytes b, qsizetype off, qint64 count, bool small)
{
    QPolygonF pts;
    const int size = small ? 4 : 8;
    // The limit is tested before the multiplication, so count * size stays small, and before
    // reserve(), so a huge count in the file can't cause a huge allocation.
    if (count <= 0 || count > Limits::MaxPathPoints || !b.has(off, count * size))
        return pts;
    pts.reserve(int(count));
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype o = off + i * size;
        pts.append(small ? QPointF(b.i16(o), b.i16(o + 2)) : QPointF(b.i32(o), b.i32(o + 4)));
    }
    return pts;
}

// Region data: a header, then rectangles.
QPainterPath region(Bytes r)
{
    QPainterPath path;
    // The rectangle count is at offset 8 and the rectangles start at 32, right after the header,
    // 16 bytes each. A header size other than 32, or a count that runs past the data, gives an
    // empty path.
    const quint32 count = r.u32(8);
    if (r.u32(0) != 32 || !r.has(32, qint64(count) * 16))
        return path;
    for (quint32 i = 0; i < count; ++i)
        path.addRect(rectL(r, 32 + 16 * qsizetype(i)).normalized());
    // With winding fill, overlapping rectangles add up to their union; the default odd-even rule
    // would punch holes where two of them overlap. simplified() then merges them into one outline,
    // which matters when the region is framed.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

// Tells records that put something on the page from those that only change state. scanEmf counts
// them to find files whose EMF records draw nothing, so a record type that gains drawing support
// belongs in this list too.
bool isDrawing(quint32 type)
{
    switch (type) {
    case EmrPolyBezier: case EmrPolygon: case EmrPolyline: case EmrPolyBezierTo: case EmrPolylineTo:
    case EmrPolyPolyline: case EmrPolyPolygon: case EmrSetPixelV: case EmrAngleArc: case EmrEllipse:
    case EmrRectangle: case EmrRoundRect: case EmrArc: case EmrChord: case EmrPie: case EmrLineTo:
    case EmrArcTo: case EmrPolyDraw: case EmrFillPath: case EmrStrokeAndFillPath: case EmrStrokePath:
    case EmrFillRgn: case EmrFrameRgn: case EmrPaintRgn: case EmrBitBlt: case EmrStretchBlt: case EmrMaskBlt:
    case EmrPlgBlt: case EmrSetDiBitsToDevice: case EmrStretchDiBits: case EmrExtTextOutA: case EmrExtTextOutW:
    case EmrPolyBezier16: case EmrPolygon16: case EmrPolyline16: case EmrPolyBezierTo16: case EmrPolylineTo16:
    case EmrPolyPolyline16: case EmrPolyPolygon16: case EmrPolyDraw16: case EmrAlphaBlend:
    case EmrTransparentBlt: case EmrGradientFill:
        return true;
    default:
        return false;
    }
}

// Translates one record at a time into Canvas calls. It has no state of its own besides the
// reference: the current drawing state is in c.dc and the created objects are in c.objects, so
// records must arrive in file order. Offsets in the methods count from the start of the record,
// whose first 8 bytes are its type and size.
class EmfPlayer {
public:
    explicit EmfPlayer(Canvas &c) : c(c) {}
    void record(quint32 type, Bytes r);

private:
    Object *slot(quint32 index, bool create);
    void select(quint32 index);
    QImage bitmap(Bytes r, qsizetype offBmi, qsizetype cbBmi, qsizetype offBits, qsizetype cbBits,
                  quint32 usage, bool keepAlpha = false) const;
    // Resolves a colour against the palette selected at this moment. Pens and brushes store the
    // resulting QColor, so selecting another palette later doesn't change objects that already
    // exist.
    QColor color(quint32 v) const { return colorRef(v, c.dc.palette); }
    void poly(quint32 type, Bytes r);
    void polyPoly(quint32 type, Bytes r);
    void polyDraw(Bytes r, bool small);
    void text(Bytes r, bool wide);

    Canvas &c;
};

// Returns the table entry for an object index, or null for index 0 and for indices at or above
// MaxObjects. With create the table grows to fit: index 5 in an empty table makes six entries, and
// entry 0 stays unused. Growing can move the entries, so don't keep a returned pointer across a
// later call with create set.
Object *EmfPlayer::slot(quint32 index, bool create)
{
    if (index == 0 || index >= quint32(Limits::MaxObjects))
        return nullptr;
    if (index >= c.objects.size()) {
        if (!create)
            return nullptr;
        c.objects.resize(index + 1);
    }
    return &c.objects[index];
}

// Makes an object current by copying it into c.dc, so deleting or redefining the table entry
// afterwards leaves the current pen, brush, font or palette as it was. Indices that name no
// object, and entries that were never filled or were deleted, change nothing.
void EmfPlayer::select(quint32 index)
{
    // The high bit marks a stock object, which has no table entry; the remaining bits give its
    // number. For example 0x80000005 is the null brush and 0x80000008 the null pen.
    if (index & 0x80000000) { // stock objects
        Dc &dc = c.dc;
        switch (index & 0x7fffffff) {
        case 0: dc.brush = Brush{BsSolid, Qt::white, 0, {}}; break;
        case 1: dc.brush = Brush{BsSolid, QColor(0xc0, 0xc0, 0xc0), 0, {}}; break;
        case 2: dc.brush = Brush{BsSolid, QColor(0x80, 0x80, 0x80), 0, {}}; break;
        case 3: dc.brush = Brush{BsSolid, QColor(0x40, 0x40, 0x40), 0, {}}; break;
        case 4: dc.brush = Brush{BsSolid, Qt::black, 0, {}}; break;
        case 5: dc.brush = Brush{BsNull, Qt::black, 0, {}}; break;
        case 6: dc.pen = Pen{PsSolid, 0, true, Qt::white}; break;
        case 7: dc.pen = Pen{PsSolid, 0, true, Qt::black}; break;
        case 8: dc.pen = Pen{PsNull, 0, true, Qt::black}; break;
        // The stock fonts aren't told apart; each resets the font to the defaults of Font.
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: dc.font = Font(); break;
        case 15: dc.palette.clear(); break;
        default: break;
        }
        return;
    }
    Object *o = slot(index, false);
    if (!o)
        return;
    switch (o->kind) {
    case Object::PenObj: c.dc.pen = o->pen; break;
    case Object::BrushObj: c.dc.brush = o->brush; break;
    case Object::FontObj: c.dc.font = o->font; break;
    case Object::PaletteObj: c.dc.palette = o->palette; break;
    default: break;
    }
}

// Cuts a bitmap's header and pixel bits out of the record by their offsets and sizes and decodes
// them. Returns a null image when there is no header or either range leaves the record; callers
// skip the drawing then. Empty bits are allowed, because decodeDib then looks for them behind the
// colour table.
QImage EmfPlayer::bitmap(Bytes r, qsizetype offBmi, qsizetype cbBmi, qsizetype offBits, qsizetype cbBits,
                         quint32 usage, bool keepAlpha) const
{
    if (cbBmi <= 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    // Only points at the current palette, so it must not outlive this call. It comes into play
    // when usage is 1 (DIB_PAL_COLORS).
    PaletteLookup lookup{&c.dc.palette};
    return decodeDib(r.mid(offBmi, cbBmi), r.mid(offBits, cbBits), usage == 1, lookup, keepAlpha);
}

// Handles the single-polygon records, which share one layout: the point count at 24 and the points
// from 28. A broken count reaches the canvas as an empty polygon.
void EmfPlayer::poly(quint32 type, Bytes r)
{
    const bool small = type >= EmrPolyBezier16;
    const QPolygonF pts = points(r, 28, r.u32(24), small);
    // Maps a 16-bit type to its 32-bit twin so that one switch serves both. EmrPolygon16 is 86,
    // and 86 - 85 + 2 gives 3, which is EmrPolygon.
    switch (small ? type - EmrPolyBezier16 + EmrPolyBezier : type) {
    case EmrPolyBezier: c.polyBezier(pts, false); break;
    case EmrPolygon: c.polygon(pts); break;
    case EmrPolyline: c.polyline(pts, false); break;
    case EmrPolyBezierTo: c.polyBezier(pts, true); break;
    case EmrPolylineTo: c.polyline(pts, true); break;
    default: break;
    }
}

// Layout: the number of polygons at 24, the total number of points at 28, one point count per
// polygon from 32, then the points of all polygons back to back. Nothing is drawn until every
// polygon has been read, so a broken record draws nothing rather than a part.
void EmfPlayer::polyPoly(quint32 type, Bytes r)
{
    const bool small = type == EmrPolyPolyline16 || type == EmrPolyPolygon16;
    const quint32 n = r.u32(24), total = r.u32(28);
    if (!r.has(32, qint64(n) * 4))
        return;
    std::vector<QPolygonF> polys;
    qsizetype off = 32 + qsizetype(n) * 4;
    quint64 used = 0;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 count = r.u32(32 + 4 * qsizetype(i));
        // The sum is 64 bits wide so that large 32-bit counts can't wrap around and slip under the
        // stated total.
        used += count;
        if (used > total)
            return;
        QPolygonF poly = points(r, off, count, small);
        // points() returns an empty polygon on failure, which differs from any count but zero. A
        // polygon that states zero points passes and is kept as an empty one.
        if (poly.size() != int(count))
            return;
        polys.push_back(std::move(poly));
        off += qsizetype(count) * (small ? 4 : 8);
    }
    c.polyPolygon(polys, type == EmrPolyPolygon || type == EmrPolyPolygon16);
}

// Draws a list of points that each have a type byte, stored after all the points. A type without
// its low bit is 6 for a move, 2 for a line and 4 for a Bézier point; the low bit asks to close
// the figure.
void EmfPlayer::polyDraw(Bytes r, bool small)
{
    const quint32 n = r.u32(24);
    const QPolygonF pts = points(r, 28, n, small);
    if (pts.size() != int(n) || !r.has(28 + qsizetype(n) * (small ? 4 : 8), n))
        return;
    const qsizetype typesAt = 28 + qsizetype(n) * (small ? 4 : 8);
    for (int i = 0; i < pts.size(); ++i) {
        const int t = r.u8(typesAt + i);
        switch (t & ~1) {
        case 6: c.moveTo(pts[i]); break;
        case 2: c.lineTo(pts[i]); break;
        case 4:
            // A curve takes three points in a row, two controls and the end, and starts at the
            // current position. The loop index moves on to the end point, so the close bit below
            // is read from that point's type byte. A curve with fewer than three points left is
            // not drawn.
            if (i + 2 < pts.size()) {
                c.polyBezier(QPolygonF({pts[i], pts[i + 1], pts[i + 2]}), true);
                i += 2;
            }
            break;
        default: break;
        }
        if ((r.u8(typesAt + i) & 1) && c.inPath())
            c.closeFigure();
    }
}

// Offsets of the string and the spacing array count from the start of the record. Text without
// characters, with more than 1048576 of them, or reaching past the record is skipped.
void EmfPlayer::text(Bytes r, bool wide)
{
    // Bounds, graphics mode, scales, then the text record.
    const QPointF ref = pointL(r, 36);
    const quint32 chars = r.u32(44), offString = r.u32(48), options = r.u32(52);
    const QRectF rect = rectL(r, 56);
    const quint32 offDx = r.u32(72);
    if (chars == 0 || chars > (1u << 20) || !r.has(offString, qint64(chars) * (wide ? 2 : 1)))
        return;
    if (options & EtoGlyphIndex)
        return; // glyph numbers of a font we do not have
    QString s;
    if (wide) {
        s.resize(int(chars));
        for (quint32 i = 0; i < chars; ++i)
            s[int(i)] = QChar(r.u16(offString + 2 * qsizetype(i)));
    } else {
        // The 8-bit form maps each byte to the character with the same number; the charset of the
        // selected font isn't consulted here.
        s = QString::fromLatin1(reinterpret_cast<const char *>(r.p + offString), int(chars));
    }
    QVector<double> dx;
    // With EtoPdy the spacing array holds pairs of horizontal and vertical advances, so the step
    // is 8 bytes and only the horizontal value is taken. A missing array, or one that leaves the
    // record, leaves dx empty.
    const int step = (options & EtoPdy) ? 8 : 4;
    if (offDx && r.has(offDx, qint64(chars) * step)) {
        dx.resize(int(chars));
        for (quint32 i = 0; i < chars; ++i)
            dx[int(i)] = r.i32(offDx + step * qsizetype(i));
    }
    // The rectangle counts only when an option uses it, for opaque background or clipping, and
    // when it has an area; otherwise the canvas gets null.
    const bool hasRect = (options & (EtoOpaque | EtoClipped)) && !rect.normalized().isEmpty();
    c.text(ref, s, dx, int(options), hasRect ? &rect : nullptr);
}

// Decodes one record and applies it to the canvas or its state. Types without a case are ignored,
// so an unsupported record costs its own effect and not the rest of the picture.
void EmfPlayer::record(quint32 type, Bytes r)
{
    Dc &dc = c.dc;
    switch (type) {
    case EmrPolyBezier: case EmrPolygon: case EmrPolyline: case EmrPolyBezierTo: case EmrPolylineTo:
    case EmrPolyBezier16: case EmrPolygon16: case EmrPolyline16: case EmrPolyBezierTo16: case EmrPolylineTo16:
        poly(type, r);
        break;
    case EmrPolyPolyline: case EmrPolyPolygon: case EmrPolyPolyline16: case EmrPolyPolygon16:
        polyPoly(type, r);
        break;
    case EmrPolyDraw: polyDraw(r, false); break;
    case EmrPolyDraw16: polyDraw(r, true); break;
    case EmrSetWindowExtEx:
        // An extent with a zero in either direction is ignored and the former one stays, so the
        // window and viewport extents are never set to zero here.
        if (r.i32(8) && r.i32(12))
            dc.winExt = QPointF(r.i32(8), r.i32(12)), dc.winExtSet = true;
        break;
    case EmrSetWindowOrgEx: dc.winOrg = pointL(r, 8); break;
    case EmrSetViewportExtEx:
        if (r.i32(8) && r.i32(12))
            dc.vpExt = QPointF(r.i32(8), r.i32(12));
        break;
    case EmrSetViewportOrgEx: dc.vpOrg = pointL(r, 8); break;
    case EmrScaleViewportExtEx:
    case EmrScaleWindowExtEx: {
        const double xn = r.i32(8), xd = r.i32(12), yn = r.i32(16), yd = r.i32(20);
        // A zero in any of the four terms leaves the extent alone; a zero divisor would make it
        // infinite and a zero factor would collapse it. Otherwise 1000 scaled by 1/2 becomes 500.
        if (!xn || !xd || !yn || !yd)
            break;
        QPointF &ext = type == EmrScaleViewportExtEx ? dc.vpExt : dc.winExt;
        ext = QPointF(ext.x() * xn / xd, ext.y() * yn / yd);
        break;
    }
    case EmrSetPixelV: c.setPixel(pointL(r, 8), color(r.u32(16))); break;
    case EmrSetMapMode: dc.mapMode = int(r.u32(8)); break;
    case EmrSetBkMode: dc.bkMode = int(r.u32(8)); break;
    case EmrSetPolyFillMode: dc.fillMode = r.u32(8) == Winding ? Winding : Alternate; break;
    case EmrSetRop2: dc.rop2 = int(r.u32(8)); break;
    case EmrSetTextAlign: dc.textAlign = int(r.u32(8)); break;
    case EmrSetTextColor: dc.textColor = color(r.u32(8)); break;
    case EmrSetBkColor: dc.bkColor = color(r.u32(8)); break;
    case EmrOffsetClipRgn: c.offsetClip(pointL(r, 8)); break;
    case EmrMoveToEx: c.moveTo(pointL(r, 8)); break;
    case EmrLineTo: c.lineTo(pointL(r, 8)); break;
    case EmrExcludeClipRect: c.excludeClipRect(rectL(r, 8)); break;
    case EmrIntersectClipRect: c.intersectClipRect(rectL(r, 8)); break;
    case EmrSaveDc: c.save(); break;
    case EmrRestoreDc: c.restore(r.i32(8)); break;
    case EmrSetWorldTransform:
    case EmrModifyWorldTransform: {
        const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        bool finite = true;
        // Checks all six matrix elements. One NaN, infinity or huge value would spread through
        // each later product with the world transform, so the record is dropped.
        for (qsizetype o = 8; o < 32; o += 4)
            finite &= std::isfinite(r.f32(o)) && std::abs(r.f32(o)) < 1e9f;
        if (!finite)
            break;
        // The set record has no mode field and is treated as mode 4, replace. QTransform applies
        // the left factor first, so mode 2 (x * world) applies the new matrix before the existing
        // transform and mode 3 applies it after. Mode 1 resets to identity.
        const quint32 mode = type == EmrSetWorldTransform ? 4 : r.u32(32);
        if (mode == 1)
            dc.world = QTransform();
        else if (mode == 2)
            dc.world = x * dc.world;
        else if (mode == 3)
            dc.world = dc.world * x;
        else if (mode == 4)
            dc.world = x;
        break;
    }
    case EmrSelectObject: select(r.u32(8)); break;
    case EmrDeleteObject:
        // The entry is emptied but the table doesn't shrink, so other indices keep their meaning
        // and this one can be created again.
        if (Object *o = slot(r.u32(8), false))
            *o = Object();
        break;
    case EmrCreatePen:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::PenObj;
            o->pen.style = int(r.u32(12));
            o->pen.width = std::abs(r.i32(16));
            o->pen.color = color(r.u32(24));
        }
        break;
    case EmrExtCreatePen:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::PenObj;
            const quint32 style = r.u32(28);
            o->pen.style = int(style & 0xffff);
            // The 0x10000 bit marks a geometric pen, whose width is a real size; without it the
            // pen is cosmetic and its width is stored as 0. The low 16 bits kept in style also
            // hold the cap and join flags.
            o->pen.cosmetic = !(style & 0x10000);
            o->pen.width = o->pen.cosmetic ? 0 : double(r.u32(32));
            o->pen.color = color(r.u32(40));
            // This field is the style of the brush the pen paints with. A null brush paints
            // nothing, so the pen becomes a null pen whatever its line style.
            if (r.u32(36) == BsNull)
                o->pen.style = PsNull;
        }
        break;
    case EmrCreateBrushIndirect:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::BrushObj;
            o->brush.style = int(r.u32(12));
            o->brush.color = color(r.u32(16));
            o->brush.hatch = int(r.u32(20));
        }
        break;
    case EmrCreateMonoBrush:
    case EmrCreateDibPatternBrushPt:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::BrushObj;
            o->brush.style = BsDibPatternPt;
            o->brush.color = Qt::gray;
            o->brush.pattern = bitmap(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28), r.u32(12));
        }
        break;
    case EmrExtCreateFontIndirectW:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::FontObj;
            Font &f = o->font;
            f.height = r.i32(12);
            f.width = r.i32(16);
            f.escapement = r.i32(20);
            f.weight = r.i32(28);
            f.italic = r.u8(32);
            f.underline = r.u8(33);
            f.strikeOut = r.u8(34);
            f.charset = r.u8(35);
            // The face name is at most 32 UTF-16 units and ends at the first zero. A name that
            // fills the whole field has no terminator, and a short record may end early, so all
            // three limits are needed.
            for (qsizetype i = 0; i < 32 && r.has(40 + 2 * i, 2) && r.u16(40 + 2 * i); ++i)
                f.face.append(QChar(r.u16(40 + 2 * i)));
        }
        break;
    case EmrCreatePalette:
        if (Object *o = slot(r.u32(8), true)) {
            *o = Object();
            o->kind = Object::PaletteObj;
            const int n = r.u16(14);
            // Entries are four bytes: red, green, blue and a flag byte that isn't used. A count
            // larger than the record holds keeps the entries that fit.
            for (int i = 0; i < n && r.has(16 + 4 * qsizetype(i), 4); ++i)
                o->palette.append(qRgb(r.u8(16 + 4 * i), r.u8(17 + 4 * i), r.u8(18 + 4 * i)));
        }
        break;
    case EmrSelectPalette: select(r.u32(8)); break;
    case EmrAngleArc: c.angleArc(pointL(r, 8), r.u32(16), r.f32(20), r.f32(24)); break;
    case EmrEllipse: c.ellipse(rectL(r, 8)); break;
    case EmrRectangle: c.rectangle(rectL(r, 8)); break;
    case EmrRoundRect: c.roundRect(rectL(r, 8), QSizeF(r.i32(24), r.i32(28))); break;
    case EmrArc: c.arc(Canvas::Arc, rectL(r, 8), pointL(r, 24), pointL(r, 32)); break;
    case EmrChord: c.arc(Canvas::Chord, rectL(r, 8), pointL(r, 24), pointL(r, 32)); break;
    case EmrPie: c.arc(Canvas::Pie, rectL(r, 8), pointL(r, 24), pointL(r, 32)); break;
    case EmrArcTo: c.arc(Canvas::ArcTo, rectL(r, 8), pointL(r, 24), pointL(r, 32)); break;
    case EmrSetArcDirection: dc.clockwise = r.u32(8) == 2; break;
    case EmrBeginPath: c.beginPath(); break;
    case EmrEndPath: c.endPath(); break;
    case EmrCloseFigure: c.closeFigure(); break;
    case EmrFillPath: c.fillPath(true, false); break;
    case EmrStrokeAndFillPath: c.fillPath(true, true); break;
    case EmrStrokePath: c.fillPath(false, true); break;
    case EmrWidenPath: c.widenPath(); break;
    case EmrSelectClipPath: c.selectClipPath(int(r.u32(8))); break;
    case EmrAbortPath: c.abortPath(); break;
    case EmrExtSelectClipRgn: {
        const quint32 size = r.u32(8), mode = r.u32(12);
        // Region rectangles are in device units of the reference device, which are frame units.
        QPainterPath p = size ? region(r.mid(16, size)) : QPainterPath();
        c.combineClip(p, int(mode));
        break;
    }
    case EmrFillRgn:
    case EmrPaintRgn:
    case EmrFrameRgn: {
        const quint32 size = r.u32(24);
        Brush brush = dc.brush;
        qsizetype at = 28;
        // EmrPaintRgn fills with the current brush and its region starts at 28. The other two name
        // a brush first, so theirs starts at 32, or at 40 for EmrFrameRgn, which also has the
        // frame's width and height at 32 and 36.
        if (type != EmrPaintRgn) {
            const quint32 bi = r.u32(28);
            Object *o = slot(bi, false);
            if (bi & 0x80000000) {
                // select() can only make a stock object current, so it is used to look the brush
                // up and the whole state is put back afterwards. Without that, the region's brush
                // would stay selected for later records.
                Dc saved = dc;
                select(bi);
                brush = dc.brush;
                dc = saved;
            } else if (o && o->kind == Object::BrushObj) {
                brush = o->brush;
            } else {
                break;
            }
            at = type == EmrFrameRgn ? 40 : 32;
        }
        const QPainterPath p = region(r.mid(at, size));
        if (type == EmrFrameRgn)
            c.frameRegion(p, brush, QSizeF(r.i32(32), r.i32(36)));
        else
            c.fillRegion(p, brush);
        break;
    }
    case EmrBitBlt:
    case EmrStretchBlt:
    case EmrMaskBlt: {
        const QRectF dst(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const quint32 rop = r.u32(40);
        const quint32 cbBmi = r.u32(88);
        if (cbBmi == 0 && type != EmrMaskBlt) { // no source bitmap: a pattern fill
            c.patBlt(dst, rop);
            break;
        }
        const QImage img = bitmap(r, r.u32(84), cbBmi, r.u32(92), r.u32(96), r.u32(80));
        if (img.isNull())
            break;
        QRectF src(r.i32(44), r.i32(48), dst.width(), dst.height());
        // EmrStretchBlt states its own source size at 100 and 104. For the others the source is as
        // large as the destination.
        if (type == EmrStretchBlt)
            src.setSize(QSizeF(r.i32(100), r.i32(104)));
        // The source transform maps destination to source; a plain scale is all Word writes.
        c.blit(dst, img, src, type == EmrMaskBlt ? (rop & 0x00ffffff) | 0x00cc0000 : rop);
        break;
    }
    case EmrStretchDiBits:
    case EmrSetDiBitsToDevice: {
        const bool stretch = type == EmrStretchDiBits;
        const QImage img = bitmap(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.u32(64));
        if (img.isNull())
            break;
        const double sw = r.i32(40), sh = r.i32(44);
        double sy = r.i32(36);
        // StretchDIBits counts source rows from the bottom of a bottom-up bitmap.
        const qint32 dibHeight = r.u32(r.u32(48)) >= 40 ? r.i32(r.u32(48) + 8) : 1;
        if (dibHeight > 0)
            sy = img.height() - sy - sh;
        // EmrSetDiBitsToDevice doesn't scale: its destination takes the source size, and it is a
        // plain copy (SRCCOPY), as it has no raster operation field.
        const QRectF dst(r.i32(24), r.i32(28), stretch ? r.i32(72) : sw, stretch ? r.i32(76) : sh);
        c.blit(dst, img, QRectF(r.i32(32), sy, sw, sh), stretch ? r.u32(68) : 0x00cc0020);
        break;
    }
    case EmrAlphaBlend:
    case EmrTransparentBlt: {
        const QRectF dst(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const quint32 blend = r.u32(40);
        // The blend word packs the overall opacity in bits 16 to 23 and the alpha format in the
        // top byte. The format must be known before decoding, since it decides whether the
        // bitmap's fourth byte is kept as alpha.
        const bool perPixel = type == EmrAlphaBlend && ((blend >> 24) & 1); // AC_SRC_ALPHA
        QImage img = bitmap(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), r.u32(80), perPixel);
        if (img.isNull())
            break;
        if (type == EmrAlphaBlend) {
            const int constant = (blend >> 16) & 0xff;
            // Below 255 the whole image is faded by repainting it at that opacity, on top of any
            // per-pixel alpha: 128 gives 128 / 255, about 0.5. The target has to be cleared first
            // because a new QImage has undefined contents.
            if (constant < 255) {
                QImage faded(img.size(), QImage::Format_ARGB32_Premultiplied);
                faded.fill(Qt::transparent);
                QPainter p(&faded);
                p.setOpacity(constant / 255.0);
                p.drawImage(0, 0, img);
                p.end();
                img = faded;
            }
        } else { // the transparent colour shows what is below
            // The colour is stored as red, green and blue bytes. Alpha is forced to 0xff on both
            // sides of the comparison, so only the colour decides, and matching pixels become
            // fully transparent. The rows are accessed as 32-bit pixels.
            const QRgb key = 0xff000000 | (qRgb(r.u8(40), r.u8(41), r.u8(42)) & 0xffffff);
            for (int y = 0; y < img.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if ((line[x] | 0xff000000) == key)
                        line[x] = 0;
            }
        }
        c.blit(dst, img, QRectF(r.i32(44), r.i32(48), r.i32(100), r.i32(104)), 0x00cc0020);
        break;
    }
    case EmrExtTextOutW: text(r, true); break;
    case EmrExtTextOutA: text(r, false); break;
    case EmrGradientFill: {
        const quint32 nv = r.u32(24), nt = r.u32(28), mode = r.u32(32);
        // Both counts are capped and the vertex table is checked as a whole here, so later code
        // only has to compare a vertex index with nv. The mesh entries are checked one by one as
        // they are read.
        if (nv > 65536 || nt > 65536 || !r.has(36, qint64(nv) * 16))
            break;
        auto vertex = [&](quint32 i, QPointF &p, QColor &col) {
            const qsizetype o = 36 + 16 * qsizetype(i);
            p = pointL(r, o);
            // Vertex colours have 16 bits per channel and the high byte is used: 0xff00 becomes
            // 255. The alpha channel isn't read.
            col = QColor(r.u16(o + 8) >> 8, r.u16(o + 10) >> 8, r.u16(o + 12) >> 8);
        };
        const qsizetype meshAt = 36 + 16 * qsizetype(nv);
        for (quint32 k = 0; k < nt; ++k) {
            // Modes 0 and 1 are rectangles given by two opposite corner vertices, 8 bytes per mesh
            // entry, with 1 as the vertical gradient. Other modes are read as triangles with three
            // vertex indices, 12 bytes each.
            if (mode <= 1) {
                const quint32 a = r.u32(meshAt + 8 * k), b = r.u32(meshAt + 8 * k + 4);
                if (a >= nv || b >= nv || !r.has(meshAt + 8 * k, 8))
                    break;
                QPointF pa, pb;
                QColor ca, cb;
                vertex(a, pa, ca);
                vertex(b, pb, cb);
                c.gradientRect(QRectF(pa, pb).normalized(), ca, cb, mode == 1);
            } else {
                const qsizetype o = meshAt + 12 * k;
                if (!r.has(o, 12))
                    break;
                QPolygonF tri;
                int red = 0, green = 0, blue = 0;
                for (int j = 0; j < 3; ++j) {
                    const quint32 v = r.u32(o + 4 * j);
                    if (v >= nv)
                        return;
                    QPointF p;
                    QColor col;
                    vertex(v, p, col);
                    tri << p;
                    red += col.red(), green += col.green(), blue += col.blue();
                }
                // A triangle is filled with one flat colour, the average of its corners: reds of
                // 255, 0 and 0 give 85. The null pen keeps outlines from showing between
                // neighbouring triangles, and both the brush and the pen are restored for the
                // records that follow.
                const Brush saved = dc.brush;
                const Pen savedPen = dc.pen;
                dc.brush = Brush{BsSolid, QColor(red / 3, green / 3, blue / 3), 0, {}};
                dc.pen.style = PsNull;
                c.polygon(tri);
                dc.brush = saved;
                dc.pen = savedPen;
            }
        }
        break;
    }
    default: break;
    }
}

} // namespace

// First pass over the file, without drawing: checks the header, works out page size and units, and
// walks the records to see whether they are well formed and what the player will need. valid is
// set only at the very end, so each early return leaves it unset even when the page is already
// filled in.
ScanResult scanEmf(Bytes b)
{
    ScanResult r;
    if (b.u32(0) != EmrHeader || b.u32(40) != EmfSignature)
        return r;
    const quint32 headerSize = b.u32(4);
    if (headerSize < HeaderMin || !b.has(0, headerSize))
        return r;
    const QRectF bounds = rectL(b, 8);
    const QRectF frame = rectL(b, 24); // hundredths of a millimetre
    const double devX = b.i32(72), devY = b.i32(76), mmX = b.i32(80), mmY = b.i32(84);
    // Units per millimetre of the reference device: 1920 pixels over 508 mm is about 3.78. Where
    // the header gives no usable size, 96 dots per inch is assumed, which is also about 3.78.
    QSizeF pxPerMm(devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4, devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4);
    // Longer headers repeat the device size in micrometres, which avoids the rounding to whole
    // millimetres, so it takes precedence when present and positive.
    if (headerSize >= 108 && b.i32(100) > 0 && b.i32(104) > 0 && devX > 0 && devY > 0)
        pxPerMm = QSizeF(devX * 1000 / b.i32(100), devY * 1000 / b.i32(104));
    PageModel &page = r.page;
    if (frame.width() > 0 && frame.height() > 0) {
        // The frame is converted from hundredths of a millimetre to device units: a width of 21000
        // is 210 mm, or about 794 units at 3.78 per millimetre. Without a usable frame the bounds
        // take its place.
        page.frame = QRectF(frame.left() / 100 * pxPerMm.width(), frame.top() / 100 * pxPerMm.height(),
                            frame.width() / 100 * pxPerMm.width(), frame.height() / 100 * pxPerMm.height());
        r.sizeMm = frame.size() / 100;
    } else if (bounds.width() >= 0 && bounds.height() >= 0 && (bounds.width() > 0 || bounds.height() > 0)) {
        // Bounds are inclusive device pixels.
        page.frame = bounds.adjusted(0, 0, 1, 1);
        r.sizeMm = QSizeF(page.frame.width() / pxPerMm.width(), page.frame.height() / pxPerMm.height());
    } else {
        return r; // zero or negative extents
    }
    page.unitsPerMm = pxPerMm;
    page.defaultFontHeight = 4.23 * pxPerMm.height();
    r.firstRecord = headerSize;

    int records = 0, drawing = 0;
    bool plus = false;
    qsizetype off = headerSize;
    while (off < b.n) {
        // Fewer than 8 bytes left can't hold a record header. They end the walk without an error,
        // so a file that lacks its end record is still accepted.
        if (!b.has(off, 8))
            break;
        const quint32 type = b.u32(off), size = b.u32(off + 4);
        // A size under 8 would not move past the record's own header, and zero would loop forever.
        // Sizes must also be multiples of 4 and fit in the remaining data; otherwise the file is
        // rejected.
        if (size < 8 || (size & 3) || qint64(size) > b.n - off)
            return r;
        if (++records > Limits::MaxRecords)
            return r;
        if (type == EmrEof)
            break;
        const Bytes rec = b.mid(off, size);
        if (isDrawing(type))
            ++drawing;
        switch (type) {
        case EmrGdiComment: plus |= rec.u32(12) == EmfPlusComment; break;
        case EmrSetRop2: r.needsRaster |= rop2NeedsRaster(int(rec.u32(8))); break;
        case EmrBitBlt:
        case EmrStretchBlt: r.needsRaster |= ropNeedsRaster(rec.u32(40)); break;
        case EmrStretchDiBits: r.needsRaster |= ropNeedsRaster(rec.u32(68)); break;
        case EmrExtCreateFontIndirectW:
            // Widened to 64 bits before abs(), because the lowest 32-bit value has no positive
            // counterpart.
            if (std::abs(qint64(rec.i32(12))) > Limits::MaxFontHeight)
                return r;
            break;
        default: break;
        }
        off += size;
    }
    // True when EMF+ comments are present and no ordinary record draws, so playing the file would
    // show nothing. Files with both kinds are played from their ordinary records.
    r.emfPlusOnly = plus && drawing == 0;
    r.valid = true;
    return r;
}

// Second pass: plays the records in file order, starting behind the header at the offset that
// scanEmf stored, so it needs the result of a scan of the same data. The size checks are repeated
// because each record is cut out by its own size, and playback stops at the end record or at the
// first size that doesn't fit.
void playEmf(Bytes b, const ScanResult &scan, Canvas &canvas)
{
    EmfPlayer player(canvas);
    qsizetype off = scan.firstRecord;
    while (b.has(off, 8)) {
        const quint32 type = b.u32(off), size = b.u32(off + 4);
        if (size < 8 || qint64(size) > b.n - off || type == EmrEof)
            break;
        player.record(type, b.mid(off, size));
        off += size;
    }
}

} // namespace metafile::detail
