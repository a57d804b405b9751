/*
 * Holds the drawing state of a picture being played back and turns its drawing calls into QPainter
 * calls. Geometry comes in as logical units and passes through the world transform, the page
 * transform and the frame map; the caller's own transform is left to the painter. Figures are
 * funnelled through one routine that either draws them or, while a path is being recorded, appends
 * them to it in frame units. Clips are kept in frame units too and reach the painter late, when
 * something is about to be drawn, guarded by a dirty flag. Drawing routines therefore refresh the
 * clip first and set the painter's transform afterwards.
 */
#include "Gdi.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace metafile::detail {
namespace {

// Millimetres per logical unit of the fixed mapping modes.
double fixedUnitMm(int mode)
{
    // A result of 0 means the mode has no fixed unit, and pageTransform() tests for that. A twip
    // is 1/1440 inch, so MmTwips gives about 0.0176 mm.
    switch (mode) {
    case MmLoMetric: return 0.1;
    case MmHiMetric: return 0.01;
    case MmLoEnglish: return 0.254;
    case MmHiEnglish: return 0.0254;
    case MmTwips: return 25.4 / 1440;
    default: return 0;
    }
}

// The length of the x unit vector after mapping, so the scale stays right under rotation and is
// never negative, whatever way the axis is flipped.
double xScale(const QTransform &t) { return std::hypot(t.m11(), t.m12()); }
double yScale(const QTransform &t) { return std::hypot(t.m21(), t.m22()); }

// The Symbol font's characters, 0x20 to 0xFF, in Unicode (0 keeps the byte).
const char16_t SymbolMap[224] = {
    0x20, 0x21, 0x2200, 0x23, 0x2203, 0x25, 0x26, 0x220B, 0x28, 0x29, 0x2217, 0x2B, 0x2C, 0x2212, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x2245, 0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F,
    0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396, 0x5B, 0x2234, 0x5D, 0x22A5, 0x5F,
    0x203E, 0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF,
    0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6, 0x7B, 0x7C, 0x7D, 0x223C, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20AC, 0x3D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0xB0, 0xB1, 0x2033, 0x2265, 0xD7, 0x221D, 0x2202, 0x2022, 0xF7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0xAE, 0xA9, 0x2122, 0x220F, 0x221A, 0x22C5, 0xAC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x27E8, 0xAE, 0xA9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x20, 0x27E9, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,
};

// Normalising turns a rectangle with a negative width or height into the same area with positive
// sides, so callers may pass corners in either order.
QPainterPath rectPath(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r.normalized());
    return p;
}

} // namespace

// Replaces characters one for one, so the length is unchanged and per-character advances still
// line up. For example 0xF061 becomes 0x61, whose table entry 0x41 is 0x3B1, the Greek alpha.
// Where the entry is 0 the character stays exactly as it came, including any 0xF000 offset.
QString Canvas::symbolToUnicode(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        char16_t u = c.unicode();
        if (u >= 0xF020 && u <= 0xF0FF) // Symbol characters as Windows stores them in Unicode text
            u -= 0xF000;
        if (u >= 0x20 && u <= 0xFF && SymbolMap[u - 0x20])
            c = QChar(SymbolMap[u - 0x20]);
    }
    return out;
}

// The frame must have a non-zero width and height, since both are divisors here. The painter is
// held by reference and must stay usable until the destructor has run.
Canvas::Canvas(QPainter &painter, const PageModel &page, const QRectF &target)
    : m_p(painter), m_page(page), m_target(target)
{
    m_p.save();
    m_base = m_p.transform();
    const QRectF f = page.frame;
    // Maps the frame onto the target rectangle. With a frame from x = 100, 1000 wide, and a target
    // from x = 10, 200 wide, the scale is 0.2 and the shift 10 - 100 * 0.2 = -10, so x = 100 lands
    // on 10.
    m_frameMap = QTransform(target.width() / f.width(), 0, 0, target.height() / f.height(),
                            target.left() - f.left() * target.width() / f.width(),
                            target.top() - f.top() * target.height() / f.height());
    // The square root of the area scale gives one mean factor for both axes: scales of 2 and 8
    // give 4. The test below is written so that NaN as well as 0 falls back to 1, which keeps
    // later divisions by it valid.
    m_devScale = std::sqrt(std::abs(m_p.deviceTransform().determinant()));
    if (!(m_devScale > 0))
        m_devScale = 1;
    // The caller's clip has to be read before applyClip() replaces it. It is in the coordinates of
    // m_base, the transform in force at this point.
    m_hadClip = m_p.hasClipping();
    if (m_hadClip)
        m_callerClip = m_p.clipPath();
    m_p.setRenderHint(QPainter::Antialiasing);
    m_p.setRenderHint(QPainter::SmoothPixmapTransform);
    m_p.setRenderHint(QPainter::TextAntialiasing);
    // With the window as large as the frame, the page scale starts at 1 until the picture sets an
    // extent of its own.
    if (page.wmf) {
        dc.winOrg = page.windowOrg;
        dc.winExt = QPointF(f.width(), f.height());
        dc.mapMode = MmAnisotropic;
    }
    applyClip();
}

// Undoes the save() of the constructor, which gives the caller back its transform, clip, pen and
// render hints.
Canvas::~Canvas() { m_p.restore(); }

// Builds a scale and a shift that put the window origin on the chosen origin. With winOrg 100,
// winExt 1000, vpOrg 20 and vpExt 500 in MmAnisotropic, the scale is 0.5 and the shift 20 - 100 *
// 0.5 = -30, so x = 100 lands on 20.
QTransform Canvas::pageTransform() const
{
    const Dc &s = dc;
    const double unitMm = fixedUnitMm(s.mapMode);
    double sx = 1, sy = 1;
    QPointF origin = s.vpOrg;
    if (m_page.wmf) {
        // Players fix the viewport to the picture's frame; the window maps onto it.
        origin = m_page.origin;
        if (unitMm > 0) {
            // In the fixed modes logical y grows upwards while the frame's y grows downwards,
            // hence the minus on the y scale.
            sx = unitMm * m_page.unitsPerMm.width();
            sy = -unitMm * m_page.unitsPerMm.height();
        } else if (s.mapMode != MmText || s.winExtSet) {
            // MmText also gets here once a window extent has been set; without one it keeps a
            // scale of 1.
            sx = m_page.frame.width() / s.winExt.x();
            sy = m_page.frame.height() / s.winExt.y();
            if (s.mapMode == MmIsotropic) {
                // Square as the target shows it, not as the frame's units are.
                const double fx = std::abs(m_frameMap.m11()), fy = std::abs(m_frameMap.m22());
                // Takes the smaller scale as seen on the target, then converts it back for each
                // axis. With sx = 2, sy = 1, fx = 0.1 and fy = 0.3 the products are 0.2 and 0.3,
                // so m is 0.2 and the scales become 2 and 0.667. copysign keeps a flipped axis
                // flipped.
                const double m = std::min(std::abs(sx) * fx, std::abs(sy) * fy);
                sx = std::copysign(m / fx, sx);
                sy = std::copysign(m / fy, sy);
            }
        }
    } else if (unitMm > 0) {
        sx = unitMm * m_page.unitsPerMm.width();
        sy = -unitMm * m_page.unitsPerMm.height();
    } else if (s.mapMode == MmAnisotropic || s.mapMode == MmIsotropic) {
        sx = s.vpExt.x() / s.winExt.x();
        sy = s.vpExt.y() / s.winExt.y();
        if (s.mapMode == MmIsotropic) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    // A window extent of 0 can leave an infinity or NaN here. One bad axis resets both, so the
    // matrix stays finite in its scales.
    if (!std::isfinite(sx) || !std::isfinite(sy))
        sx = sy = 1;
    return QTransform(sx, 0, 0, sy, origin.x() - s.winOrg.x() * sx, origin.y() - s.winOrg.y() * sy);
}

// Qt multiplies row vectors, so the leftmost matrix is applied first: world, then page, then
// frame. m_base is left out because the painter is set to it when the result is drawn.
QTransform Canvas::toOut() const { return dc.world * pageTransform() * m_frameMap; }

// Stops at frame units, so that a stored clip or path stays where it is when later records change
// the mapping.
QPainterPath Canvas::logicalToFrame(const QPainterPath &p) const { return (dc.world * pageTransform()).map(p); }

// Qt supports its RasterOp composition modes on the raster engine only, so code that wants one
// asks here first.
bool Canvas::raster() const { return m_p.paintEngine() && m_p.paintEngine()->type() == QPaintEngine::Raster; }

void Canvas::resetPainter() { m_p.setTransform(m_base); }

// Does nothing while the flag is clean, so whatever changes dc.clip must set m_clipDirty. When it
// does run it leaves the painter on m_base; callers set their transform after this call, not
// before.
void Canvas::applyClip()
{
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    // setClipPath() reads its path through the current transform, and both the target and the
    // caller's clip are in m_base coordinates.
    m_p.setTransform(m_base);
    QPainterPath clip = rectPath(m_target);
    if (dc.clipped)
        clip = clip.intersected(m_frameMap.map(dc.clip));
    m_p.setClipPath(clip, Qt::ReplaceClip);
    // The replacement above discarded the caller's clip, so it is intersected again; the picture
    // can narrow that clip but not widen it.
    if (m_hadClip)
        m_p.setClipPath(m_callerClip, Qt::IntersectClip);
}

QPen Canvas::outPen() const
{
    const Pen &pen = dc.pen;
    if (pen.isNull())
        return Qt::NoPen;
    // Only the x scale counts, so a pen has one width even where the axes scale differently. A
    // width of 10 at scale 0.05 is 0.5 caller units, which at 4 device pixels per unit makes 2
    // pixels.
    double w = pen.cosmetic ? 0 : pen.width * xScale(toOut());
    QPen q(pen.color);
    // Below one device pixel a line still shows as one pixel.
    if (!(w * m_devScale >= 1.0)) {
        // A cosmetic Qt pen ignores the transform, so its width of 1 means one device pixel. A NaN
        // width also ends up here, because the test is a negated comparison.
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        // A pen wider than the picture fills it all the same.
        const double widest = 2 * std::max(m_target.width(), m_target.height()) + 1;
        q.setWidthF(std::min({w, widest, 16000.0}));
    }
    // The style word packs three fields: the line pattern in the low four bits, the cap in 0xf00
    // and the join in 0xf000. Patterns not listed, PsInsideFrame and PsUserStyle among them, draw
    // solid.
    switch (pen.style & 0xf) {
    case PsDash: q.setStyle(Qt::DashLine); break;
    case PsDot:
    case PsAlternate: q.setStyle(Qt::DotLine); break;
    case PsDashDot: q.setStyle(Qt::DashDotLine); break;
    case PsDashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
    }
    switch (pen.style & 0xf00) {
    case 0x100: q.setCapStyle(Qt::SquareCap); break;
    case 0x200: q.setCapStyle(Qt::FlatCap); break;
    default: q.setCapStyle(Qt::RoundCap); break;
    }
    switch (pen.style & 0xf000) {
    case 0x1000: q.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: q.setJoinStyle(Qt::MiterJoin); break;
    default: q.setJoinStyle(Qt::RoundJoin); break;
    }
    return q;
}

QBrush Canvas::qBrush(const Brush &b) const
{
    switch (b.style) {
    case BsNull: return Qt::NoBrush;
    case BsHatched: {
        static const Qt::BrushStyle hatches[6] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The hatch number is an index from the picture, so it is clamped to the table: 9 gives
        // the last entry, DiagCrossPattern.
        return QBrush(b.color, hatches[std::clamp(b.hatch, 0, 5)]);
    }
    case BsPattern:
    case BsDibPattern:
    case BsDibPatternPt:
        // A pattern brush whose image is null falls back to a solid fill in its colour.
        if (!b.pattern.isNull())
            return QBrush(b.pattern);
        return QBrush(b.color);
    default: return QBrush(b.color);
    }
}

// Returns false when nothing is to be drawn. After true, the caller must set the composition mode
// back to SourceOver once it has drawn, or later drawing would inherit it.
bool Canvas::setRop2()
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (dc.rop2) {
    case 11: return false; // R2_NOP
    case 6: mode = QPainter::RasterOp_NotDestination; break;
    case 7: mode = QPainter::RasterOp_SourceXorDestination; break;
    case 9: mode = QPainter::RasterOp_SourceAndDestination; break;
    case 15: mode = QPainter::RasterOp_SourceOrDestination; break;
    case 4: mode = QPainter::RasterOp_NotSource; break;
    default: break;
    }
    // On other engines, and for operations not listed above, figures are drawn as a plain copy.
    m_p.setCompositionMode(raster() ? mode : QPainter::CompositionMode_SourceOver);
    return true;
}

// Takes a path already in the caller's coordinates. The fill goes first so that the outline lies
// on top of it.
void Canvas::drawOut(const QPainterPath &out, bool fill, bool stroke)
{
    applyClip();
    if (!setRop2())
        return;
    m_p.setTransform(m_base);
    QPen pen = stroke ? outPen() : QPen(Qt::NoPen);
    if (dc.rop2 == 1 || dc.rop2 == 16) { // R2_BLACK, R2_WHITE
        const QColor c = dc.rop2 == 1 ? Qt::black : Qt::white;
        if (pen.style() != Qt::NoPen)
            pen.setColor(c);
    }
    if (fill && !dc.brush.isNull()) {
        // A Qt hatch pattern leaves the gaps between its lines unpainted, so an opaque background
        // is laid down first.
        if (dc.brush.style == BsHatched && dc.bkMode == Opaque)
            m_p.fillPath(out, dc.bkColor);
        QBrush b = qBrush(dc.brush);
        // The path is already mapped but the texture is not; this gives the pattern the same
        // mapping, so it scales and turns with the figure.
        if (b.style() == Qt::TexturePattern)
            b.setTransform(dc.world * pageTransform() * m_frameMap);
        m_p.fillPath(out, b);
    }
    if (pen.style() != Qt::NoPen)
        m_p.strokePath(out, pen);
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// While a path is being recorded nothing is drawn and the fill and stroke flags are ignored; they
// are chosen when the path is used. A closed figure makes the next lineTo() start a new subpath.
void Canvas::shape(const QPainterPath &logical, bool fill, bool stroke, bool closedFigure)
{
    if (m_inPath) {
        addToPath(logical);
        if (closedFigure)
            m_pathNeedsMove = true;
        return;
    }
    QPainterPath p = logical;
    p.setFillRule(dc.fillMode == Winding ? Qt::WindingFill : Qt::OddEvenFill);
    drawOut(toOut().map(p), fill, stroke);
}

// Counts the elements before adding them, so a picture cannot grow the path without bound. Going
// over the limit drops the whole path and ends recording, after which figures are drawn directly
// again.
void Canvas::addToPath(const QPainterPath &logical)
{
    m_pathPoints += logical.elementCount();
    if (m_pathPoints > Limits::MaxPathPoints) {
        abortPath();
        return;
    }
    m_path.addPath(logicalToFrame(logical));
}

// Only notes the position. The start point enters the path with the next line, so a run of moves
// leaves no empty subpaths behind.
void Canvas::moveTo(QPointF p)
{
    dc.cp = p;
    m_pathNeedsMove = true;
}

void Canvas::lineTo(QPointF p)
{
    if (m_inPath) {
        if (++m_pathPoints > Limits::MaxPathPoints)
            return abortPath();
        const QTransform t = dc.world * pageTransform();
        // Starts a subpath at the current position only after a move, a closed figure or on an
        // empty path; otherwise the line joins the previous one.
        if (m_pathNeedsMove || m_path.elementCount() == 0)
            m_path.moveTo(t.map(dc.cp));
        m_path.lineTo(t.map(p));
        m_pathNeedsMove = false;
    } else {
        QPainterPath path(dc.cp);
        path.lineTo(p);
        shape(path, false, true, false);
    }
    dc.cp = p;
}

void Canvas::polyline(const QPolygonF &pts, bool fromCp)
{
    if (pts.isEmpty())
        return;
    if (fromCp) {
        for (const QPointF &p : pts)
            lineTo(p);
        return;
    }
    QPainterPath path;
    path.addPolygon(pts);
    shape(path, false, true, false);
    // Lets a following lineTo() in the same path carry on from the last point.
    if (m_inPath)
        dc.cp = pts.last();
}

void Canvas::polygon(const QPolygonF &pts)
{
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(pts);
    path.closeSubpath();
    shape(path, true, true, true);
}

// All the outlines go into one path so that the fill rule sees them together: with Alternate, a
// square inside another leaves a hole. Open outlines are stroked but not filled.
void Canvas::polyPolygon(const std::vector<QPolygonF> &polys, bool closed)
{
    QPainterPath path;
    for (const QPolygonF &poly : polys) {
        if (poly.isEmpty())
            continue;
        path.addPolygon(poly);
        if (closed)
            path.closeSubpath();
    }
    shape(path, closed, true, closed);
}

void Canvas::polyBezier(const QPolygonF &pts, bool fromCp)
{
    QPainterPath path;
    int i = 0;
    if (fromCp) {
        path.moveTo(dc.cp);
    } else {
        if (pts.isEmpty())
            return;
        path.moveTo(pts[0]);
        i = 1;
    }
    // Each curve takes two control points and an end point. Seven points without fromCp make one
    // start and two curves; an incomplete group at the end is ignored.
    for (; i + 2 < pts.size(); i += 3)
        path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    if (m_inPath && fromCp && !m_pathNeedsMove && m_path.elementCount() > 0) {
        // Continues the figure: append without a new start point.
        const QTransform t = dc.world * pageTransform();
        m_pathPoints += pts.size();
        if (m_pathPoints > Limits::MaxPathPoints)
            return abortPath();
        for (int k = 0; k + 2 < pts.size(); k += 3)
            m_path.cubicTo(t.map(pts[k]), t.map(pts[k + 1]), t.map(pts[k + 2]));
    } else {
        shape(path, false, true, false);
        m_pathNeedsMove = false;
    }
    // The integer division skips an incomplete last group: with 8 points the index is 2 * 3 - 1 =
    // 5, the end of the second curve.
    if (fromCp && pts.size() >= 3)
        dc.cp = pts[(pts.size() / 3) * 3 - 1];
}

void Canvas::rectangle(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r.normalized());
    shape(path, true, true, true);
}

void Canvas::roundRect(const QRectF &r, QSizeF corner)
{
    QPainterPath path;
    // The corner is given as a full ellipse size, while Qt wants radii: 20 by 10 becomes 10 and 5.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    shape(path, true, true, true);
}

void Canvas::ellipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r.normalized());
    shape(path, true, true, true);
}

void Canvas::arc(ArcKind kind, const QRectF &boxIn, QPointF start, QPointF end)
{
    const QRectF box = boxIn.normalized();
    // An empty box draws nothing; it would also make the angle computation divide by zero.
    if (box.isEmpty())
        return;
    const QPointF c = box.center();
    // Angles as Qt counts them: counter-clockwise on a y-down surface, from the ellipse's
    // centre towards the radial points.
    auto angle = [&](QPointF p) {
        // Dividing by the box's sides turns the ellipse into a circle, which is how Qt measures
        // arc angles. For a box 200 by 100 centred on 0,0, the point (100, -50) gives atan2(0.5,
        // 0.5), or 45 degrees, although its true direction is flatter.
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / box.height(), (p.x() - c.x()) / box.width()));
    };
    const double a0 = angle(start), a1 = angle(end);
    double sweep = a1 - a0;
    // Arcs run counter-clockwise as the device shows them unless the direction says otherwise.
    bool clockwise = dc.clockwise;
    // A mapping that mirrors the picture reverses the sense of rotation, so the logical direction
    // is swapped to keep the one seen on the device.
    if (toOut().determinant() < 0)
        clockwise = !clockwise;
    if (clockwise) {
        // Equal start and end angles give a full turn, since 0 is moved on to -360 here and to 360
        // below. From 90 to 0 degrees the sweep is -90 clockwise but 270 counter-clockwise.
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    path.arcMoveTo(box, a0);
    // This first path only serves to find the arc's start; Pie and ArcTo replace it with one that
    // begins at the centre or the current position and runs a line to that start.
    const QPointF arcStart = path.currentPosition();
    if (kind == Pie)
        path = QPainterPath(c), path.lineTo(arcStart);
    else if (kind == ArcTo)
        path = QPainterPath(dc.cp), path.lineTo(arcStart);
    path.arcTo(box, a0, sweep);
    if (kind == Chord || kind == Pie)
        path.closeSubpath();
    if (kind == ArcTo) {
        dc.cp = path.currentPosition();
        // An open figure is continued by connecting to it, where shape() would add a separate
        // subpath.
        if (m_inPath && !m_pathNeedsMove && m_path.elementCount() > 0) {
            QPainterPath tail = path;
            m_pathPoints += tail.elementCount();
            if (m_pathPoints > Limits::MaxPathPoints)
                return abortPath();
            m_path.connectPath(logicalToFrame(tail));
            return;
        }
        shape(path, false, true, false);
        m_pathNeedsMove = false;
        return;
    }
    shape(path, kind != Arc, true, kind != Arc);
}

// Draws a line from the current position to the start of the arc, then the arc. The angles are
// passed to Qt as they are, so positive sweeps run counter-clockwise.
void Canvas::angleArc(QPointF center, double radius, double startDeg, double sweepDeg)
{
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(dc.cp);
    QPainterPath probe;
    probe.arcMoveTo(box, startDeg);
    path.lineTo(probe.currentPosition());
    // Limits the sweep to ten turns either way, which bounds the number of curve segments Qt
    // generates.
    path.arcTo(box, startDeg, std::clamp(sweepDeg, -3600.0, 3600.0));
    dc.cp = path.currentPosition();
    shape(path, false, true, false);
}

void Canvas::setPixel(QPointF p, const QColor &color)
{
    if (m_inPath)
        return;
    applyClip();
    m_p.setTransform(m_base);
    const QPointF o = toOut().map(p);
    // The side of one device pixel in caller units: 0.25 when there are 4 pixels to a unit.
    const double s = 1.0 / m_devScale;
    m_p.fillRect(QRectF(o.x(), o.y(), s, s), color);
}

// Works in three spaces: the font's pixels, in which glyphs are measured and placed, logical
// units, and the painter's coordinates. The factor k leads from the first to the second. Text is
// not recorded into paths.
void Canvas::text(QPointF ref, const QString &s, const QVector<double> &dx, int options, const QRectF *rect)
{
    if (m_inPath)
        return;
    applyClip();
    const QTransform out = toOut();
    // Comes before the empty-string test, because an opaque rectangle with no text is still
    // painted.
    if (rect && (options & EtoOpaque)) {
        m_p.setTransform(m_base);
        m_p.fillPath(out.map(rectPath(*rect)), dc.bkColor);
    }
    if (s.isEmpty())
        return;
    const Font &f = dc.font;
    double h = std::abs(f.height);
    // The default height is in frame units, so it is divided by the page scale to become logical;
    // the floor of 1e-9 avoids dividing by zero.
    if (h == 0)
        h = m_page.defaultFontHeight / std::max(1e-9, yScale(dc.world * pageTransform()));
    const double devH = h * yScale(out) * m_devScale;
    // Sixteen times the target's longer side plus 1024, in device pixels: 13824 for a target 800
    // wide at scale 1. Larger text is skipped, as is text under half a pixel or with a NaN size.
    const double maxDev = 16 * std::max(m_target.width(), m_target.height()) * m_devScale + 1024;
    if (!(devH >= 0.5) || devH > maxDev || h > Limits::MaxFontHeight)
        return;
    // Glyphs are drawn at a pixel size near the one they reach, then scaled the rest.
    const int px = int(std::clamp(std::round(devH), 4.0, 1000.0));
    QFont font(f.face.isEmpty() ? QStringLiteral("Times New Roman") : f.face);
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(std::clamp(f.weight ? f.weight : 400, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    const bool symbol = f.charset == 2 || f.face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    const QString shown = symbol ? symbolToUnicode(s) : s;
    if (symbol)
        font.setFamily(QStringLiteral("DejaVu Serif"));
    const QFontMetricsF fm(font);
    // A positive height is the cell's (em plus internal leading), a negative one the em's.
    const double cell = fm.ascent() + fm.descent();
    // With height 20, a font size of 20 pixels and a cell of 25, the em is 20 * 20 / 25 = 16
    // logical units and k is 0.8, so the cell comes out at 25 * 0.8 = 20. Height -20 makes the em
    // itself 20 and k 1.
    const double emL = f.height > 0 && cell > 0 ? h * px / cell : h;
    const double k = emL / px; // logical units per font pixel
    double stretch = 1;
    // The wanted average width in font pixels over the font's own: width 12 with k = 0.8 is 15
    // pixels, and against an average of 10 that stretches by 1.5.
    if (f.width != 0 && fm.averageCharWidth() > 0)
        stretch = std::clamp(std::abs(f.width) / k / fm.averageCharWidth(), 0.05, 20.0);

    double width = 0;
    const bool perChar = !dx.isEmpty();
    // Advances arrive in logical units, and dividing by k makes them font pixels like the other
    // measures. The font's own advances and stretch do not enter into the total here.
    if (perChar) {
        for (int i = 0; i < shown.size() && i < dx.size(); ++i)
            width += dx[i] / k;
    } else {
        width = fm.horizontalAdvance(shown) * stretch + dc.charExtra * shown.size() / k;
    }
    const bool updateCp = dc.textAlign & TaUpdateCp;
    if (updateCp)
        ref = dc.cp;
    double x0 = 0;
    // TaCenter (6) contains the bit of TaRight (2), so the whole mask has to be tested first. The
    // same holds for TaBaseline (24) and TaBottom (8) below.
    if ((dc.textAlign & TaCenter) == TaCenter)
        x0 = -width / 2;
    else if (dc.textAlign & TaRight)
        x0 = -width;
    double y0 = 0;
    if ((dc.textAlign & TaBaseline) == TaBaseline)
        y0 = 0;
    else if (dc.textAlign & TaBottom)
        y0 = -fm.descent();
    else
        y0 = fm.ascent();

    // Takes font pixels to logical units about the reference point. Qt turns clockwise for
    // positive angles on a y-down surface, hence the minus: an escapement of 900 becomes -90
    // degrees.
    QTransform m = QTransform::fromScale(k, k);
    m.rotate(-f.escapement / 10.0);
    // In a mapping with y upwards, such as MmLoMetric, the glyphs would come out upside down
    // without this flip.
    if (out.determinant() < 0)
        m *= QTransform::fromScale(1, -1);
    m *= QTransform::fromTranslate(ref.x(), ref.y());
    // Moves the position along the text, following its rotation: to the end for left-aligned text,
    // to the start for right-aligned. Centred text leaves it alone.
    if (updateCp && (dc.textAlign & TaCenter) != TaCenter)
        dc.cp = m.map(QPointF((dc.textAlign & TaRight) ? x0 : x0 + width, 0));

    m_p.setTransform(m * out * m_base);
    if (dc.bkMode == Opaque && !(rect && (options & EtoOpaque)))
        m_p.fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()), dc.bkColor);
    if (rect && (options & EtoClipped)) {
        // The rectangle is in the caller's coordinates, so the clip is set under m_base and the
        // text transform put back afterwards. Marking the clip dirty makes the applyClip() at the
        // end remove the rectangle again.
        m_p.setTransform(m_base);
        m_p.setClipPath(out.map(rectPath(*rect)), Qt::IntersectClip);
        m_clipDirty = true;
        m_p.setTransform(m * out * m_base);
    }
    m_p.setFont(font);
    m_p.setPen(dc.textColor);
    // The stretch acts on x before everything else, so the positions below are divided by it: x0 =
    // -30 with stretch 1.5 is drawn at -20 and lands on -30.
    if (stretch != 1)
        m_p.setTransform(QTransform::fromScale(stretch, 1) * m * out * m_base);
    // Glyphs stretched far out of shape, or far beyond the size asked of the font engine, go
    // as outlines: the glyph cache cannot render them.
    const QTransform dev = m_p.deviceTransform();
    // The magnification of each axis from font pixels to device pixels. Outlines are used from 16
    // times upwards, when one axis is 8 or more times the other, or when a value is NaN.
    const double gx = std::hypot(dev.m11(), dev.m12()), gy = std::hypot(dev.m21(), dev.m22());
    const bool outlines = !(gx < 16 && gy < 16 && gx * 8 > gy && gy * 8 > gx);
    auto draw = [&](QPointF at, const QString &s) {
        if (!outlines)
            return m_p.drawText(at, s);
        QPainterPath path;
        path.addText(at, font, s);
        m_p.fillPath(path, dc.textColor);
    };
    if (perChar) {
        double x = x0 / stretch;
        for (int i = 0; i < shown.size(); ++i) {
            // Characters with no advance of their own go with the one before: the rest of a
            // ligature, the second half of a surrogate pair, combining marks.
            int len = 1;
            // With advances 10, 0, 7 the first two characters are drawn as one string and the
            // third 10 units further on. value() yields 0 past the end of dx, so characters
            // without an entry join the group before them.
            while (i + len < shown.size()
                   && (shown[i + len - 1].isHighSurrogate() || dx.value(i + len) == 0
                       || shown[i + len].category() == QChar::Mark_NonSpacing))
                ++len;
            draw(QPointF(x, y0), shown.mid(i, len));
            for (int j = 0; j < len; ++j)
                x += dx.value(i + j) / k / stretch;
            // The loop adds one more itself, so the next pass starts just behind the group.
            i += len - 1;
        }
    } else if (dc.charExtra != 0) {
        double x = x0 / stretch;
        for (const QChar c : shown) {
            draw(QPointF(x, y0), QString(c));
            // The transform multiplies by the stretch, so the extra spacing is divided by it; the
            // glyph's own advance is meant to stretch.
            x += fm.horizontalAdvance(c) + dc.charExtra / k / stretch;
        }
    } else {
        draw(QPointF(x0 / stretch, y0), shown);
    }
    resetPainter();
    if (rect && (options & EtoClipped))
        applyClip();
}

void Canvas::blit(const QRectF &dst, const QImage &img, const QRectF &srcIn, quint32 rop)
{
    if (m_inPath || img.isNull())
        return;
    const QRectF src = srcIn.normalized().intersected(QRectF(img.rect()));
    if (src.isEmpty() || dst.width() == 0 || dst.height() == 0)
        return;
    applyClip();
    // The operation is selected by bits 16 to 23: 0x00CC0020 gives 0xcc.
    const int rop3 = (rop >> 16) & 0xff;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop3) {
    case 0xcc: break;                                            // SRCCOPY
    case 0x88: mode = QPainter::RasterOp_SourceAndDestination; break; // SRCAND
    case 0x66: mode = QPainter::RasterOp_SourceXorDestination; break; // SRCINVERT
    case 0xee: mode = QPainter::RasterOp_SourceOrDestination; break;  // SRCPAINT
    case 0x44: mode = QPainter::RasterOp_SourceAndNotDestination; break; // SRCERASE
    case 0x33: mode = QPainter::RasterOp_NotSource; break;              // NOTSRCCOPY
    case 0x11: mode = QPainter::RasterOp_NotSourceAndNotDestination; break; // NOTSRCERASE
    case 0xbb: mode = QPainter::RasterOp_NotSourceOrDestination; break;     // MERGEPAINT
    case 0xaa: return;                                                      // destination kept
    case 0x00:
    case 0xff:
    case 0xf0:
    case 0x55:
    // These operations do not involve the source image, only the brush, the destination or a
    // constant, so patBlt() does the work.
    case 0x5a: return patBlt(dst, rop);
    default: break;
    }
    const QTransform out = toOut();
    // Maps source pixels, counted from the corner of the source rectangle, onto dst. A negative
    // width or height of dst gives a negative scale and so a mirrored image.
    const QTransform place(dst.width() / src.width(), 0, 0, dst.height() / src.height(), dst.x(), dst.y());
    if (mode != QPainter::CompositionMode_SourceOver && raster()) {
        // Raster operations work on whole device pixels: scale first, then combine untransformed.
        const QTransform dev = place * out * m_p.deviceTransform();
        // Scaling to whole pixels only works when the axes stay parallel to the device's; rotated
        // or sheared images take the ordinary route below.
        if (dev.isAffine() && dev.m12() == 0 && dev.m21() == 0) {
            const QRectF r = dev.mapRect(QRectF(0, 0, src.width(), src.height()));
            const QSize sz(std::max(1, int(std::lround(r.width()))), std::max(1, int(std::lround(r.height()))));
            // The product is formed in 64 bits so that it cannot overflow before the comparison;
            // an image over the limit is not drawn.
            if (qint64(sz.width()) * sz.height() > Limits::MaxBitmapPixels)
                return;
            // RGB32 has no alpha, so the operation sees plain colours.
            QImage piece = img.copy(src.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
            // mapRect() loses the sign of the scales, so mirroring is done on the image itself.
            // Fast scaling picks existing pixels and does not blend them, which keeps black and
            // white masks exact for the bitwise operation.
            piece = piece.mirrored(dev.m11() < 0, dev.m22() < 0).scaled(sz, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            m_p.resetTransform();
            m_p.setCompositionMode(mode);
            m_p.drawImage(QPointF(std::lround(r.left()), std::lround(r.top())), piece);
            m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            resetPainter();
            return;
        }
    }
    m_p.setTransform(place * out * m_base);
    // Without the raster route an inverted copy drawn normally gives the same result, since this
    // operation ignores the destination.
    if (mode == QPainter::RasterOp_NotSource) {
        QImage inv = img.copy(src.toAlignedRect());
        inv.invertPixels();
        m_p.drawImage(QRectF(0, 0, src.width(), src.height()), inv);
    } else {
        m_p.drawImage(QRectF(0, 0, src.width(), src.height()), img, src);
    }
    resetPainter();
}

void Canvas::patBlt(const QRectF &dst, quint32 rop)
{
    if (m_inPath)
        return;
    applyClip();
    const QPainterPath out = toOut().map(rectPath(dst));
    m_p.setTransform(m_base);
    switch ((rop >> 16) & 0xff) {
    case 0x00: m_p.fillPath(out, Qt::black); break;
    case 0xff: m_p.fillPath(out, Qt::white); break;
    case 0x55: // DSTINVERT
        // Inverting needs the raster engine; elsewhere the area is left as it is. The operation
        // ignores the source colour, so the black passed to it has no effect.
        if (raster()) {
            m_p.setCompositionMode(QPainter::RasterOp_NotDestination);
            m_p.fillPath(out, Qt::black);
        }
        break;
    case 0x5a: // PATINVERT
        if (raster() && !dc.brush.isNull()) {
            m_p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            m_p.fillPath(out, qBrush(dc.brush));
        }
        break;
    case 0xaa: break;
    // Other codes are treated as a plain fill with the current brush.
    default:
        if (!dc.brush.isNull())
            m_p.fillPath(out, qBrush(dc.brush));
        break;
    }
    m_p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::fillRegion(const QPainterPath &logical, const Brush &b)
{
    if (m_inPath || b.isNull())
        return;
    applyClip();
    m_p.setTransform(m_base);
    m_p.fillPath(toOut().map(logical), qBrush(b));
}

// A stroke lies half on each side of the outline, so it is made twice as wide and cut back to the
// region. A size of 3 by 2 strokes 6 wide and leaves a border 3 wide inside; the larger side
// decides.
void Canvas::frameRegion(const QPainterPath &logical, const Brush &b, QSizeF size)
{
    if (m_inPath || b.isNull())
        return;
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(std::abs(size.width()), std::abs(size.height())) * 2);
    fillRegion(stroker.createStroke(logical).intersected(logical), b);
}

void Canvas::gradientRect(const QRectF &r, const QColor &c1, const QColor &c2, bool vertical)
{
    if (m_inPath)
        return;
    applyClip();
    QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, c1);
    g.setColorAt(1, c2);
    QBrush brush(g);
    // The gradient's end points are in logical units while the path is already mapped, so the
    // brush gets the same mapping.
    brush.setTransform(toOut());
    m_p.setTransform(m_base);
    m_p.fillPath(toOut().map(rectPath(r)), brush);
}

void Canvas::intersectClipRect(const QRectF &r)
{
    const QPainterPath p = logicalToFrame(rectPath(r));
    dc.clip = dc.clipped ? dc.clip.intersected(p) : p;
    dc.clipped = true;
    m_clipDirty = true;
}

void Canvas::excludeClipRect(const QRectF &r)
{
    const QPainterPath p = logicalToFrame(rectPath(r));
    // With no clip set yet, the rectangle is cut out of the whole frame.
    QPainterPath base = dc.clipped ? dc.clip : rectPath(m_page.frame);
    dc.clip = base.subtracted(p);
    dc.clipped = true;
    m_clipDirty = true;
}

// Expects p in frame units already, unlike the rectangle functions, which convert theirs. An
// unknown mode leaves the clip unchanged.
void Canvas::combineClip(const QPainterPath &p, int mode)
{
    m_clipDirty = true;
    const QPainterPath current = dc.clipped ? dc.clip : rectPath(m_page.frame);
    switch (mode) {
    case RgnAnd: dc.clip = current.intersected(p); break;
    case RgnOr: dc.clip = current.united(p); break;
    case RgnXor: dc.clip = current.united(p).subtracted(current.intersected(p)); break;
    case RgnDiff: dc.clip = current.subtracted(p); break;
    case RgnCopy:
        if (p.isEmpty()) { // no region: clipping ends
            dc.clipped = false;
            dc.clip = QPainterPath();
            return;
        }
        dc.clip = p;
        break;
    default: return;
    }
    dc.clipped = true;
}

void Canvas::offsetClip(QPointF d)
{
    if (!dc.clipped)
        return;
    const QTransform t = dc.world * pageTransform();
    // Subtracting the mapped origin cancels the shift and leaves scale and rotation: at scale 0.5
    // an offset of 10 moves the clip by 5 frame units.
    const QPointF o = t.map(d) - t.map(QPointF(0, 0));
    dc.clip.translate(o);
    m_clipDirty = true;
}

void Canvas::beginPath()
{
    m_inPath = true;
    m_path = QPainterPath();
    m_pathPoints = 0;
    m_pathNeedsMove = true;
}

// Also ends recording, so callers that run over the point limit return straight after it.
void Canvas::abortPath()
{
    m_inPath = false;
    m_path = QPainterPath();
    m_pathPoints = 0;
}

void Canvas::closeFigure()
{
    if (m_inPath) {
        m_path.closeSubpath();
        m_pathNeedsMove = true;
    }
}

// Ends recording and uses the path up. The points were mapped to frame units as they were
// recorded, so only the frame map is applied; toOut() would map them twice.
void Canvas::fillPath(bool fill, bool stroke)
{
    m_inPath = false;
    QPainterPath p = m_path;
    m_path = QPainterPath();
    m_pathPoints = 0;
    p.setFillRule(dc.fillMode == Winding ? Qt::WindingFill : Qt::OddEvenFill);
    drawOut(m_frameMap.map(p), fill, stroke);
}

void Canvas::selectClipPath(int mode)
{
    m_inPath = false;
    QPainterPath p = m_path;
    p.setFillRule(dc.fillMode == Winding ? Qt::WindingFill : Qt::OddEvenFill);
    m_path = QPainterPath();
    m_pathPoints = 0;
    // Handled here because combineClip() takes an empty path with RgnCopy to mean that clipping
    // ends, the opposite of what is wanted.
    if (p.isEmpty() && mode == RgnCopy) { // an empty path clips everything away
        dc.clipped = true;
        dc.clip = QPainterPath();
        m_clipDirty = true;
        return;
    }
    combineClip(p, mode);
}

void Canvas::widenPath()
{
    QPainterPathStroker stroker;
    // The path is in frame units, so the pen width is brought there too. The minimum below keeps a
    // zero-width pen from giving the stroker no width.
    const double w = dc.pen.width * xScale(dc.world * pageTransform());
    stroker.setWidth(std::max(w, 1e-3));
    m_path = stroker.createStroke(m_path);
}

void Canvas::save()
{
    // Saves beyond the limit are dropped silently, which bounds the memory a picture can claim.
    if (int(m_saved.size()) < Limits::MaxSavedStates)
        m_saved.push_back(dc);
}

void Canvas::restore(int which)
{
    // Negative: counted back from the latest save; positive: the n-th save from the start.
    int index = which < 0 ? int(m_saved.size()) + which : which - 1;
    // With three saves, -1 gives index 2 and 1 gives index 0. A value of 0 or one beyond the saves
    // falls outside and changes nothing.
    if (index < 0 || index >= int(m_saved.size()))
        return;
    dc = m_saved[index];
    // Drops the restored state and those saved after it. The state was copied out on the line
    // before, so the order matters.
    m_saved.resize(index);
    m_clipDirty = true;
}

} // namespace metafile::detail
