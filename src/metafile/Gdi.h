#pragma once
// The drawing state both metafile kinds share (the device context of the formats) and the
// drawing itself through QPainter. Geometry arrives in logical units; the page transform and
// the frame map take it to the painter's coordinates.
#include "metafile/Player.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QVector>

#include <vector>

namespace metafile::detail {

enum MapMode { MmText = 1, MmLoMetric, MmHiMetric, MmLoEnglish, MmHiEnglish, MmTwips, MmIsotropic, MmAnisotropic };
enum FillMode { Alternate = 1, Winding = 2 };
enum BkMode { Transparent = 1, Opaque = 2 };
enum TextAlign { TaUpdateCp = 1, TaRight = 2, TaCenter = 6, TaBottom = 8, TaBaseline = 24 };
enum TextOptions { EtoOpaque = 2, EtoClipped = 4, EtoGlyphIndex = 0x10, EtoPdy = 0x2000 };
enum RegionMode { RgnAnd = 1, RgnOr, RgnXor, RgnDiff, RgnCopy };
enum PenStyle { PsSolid = 0, PsDash, PsDot, PsDashDot, PsDashDotDot, PsNull, PsInsideFrame, PsUserStyle, PsAlternate };
enum BrushStyle { BsSolid = 0, BsNull = 1, BsHatched = 2, BsPattern = 3, BsDibPattern = 5, BsDibPatternPt = 6 };

struct Pen {
    int style = PsSolid;
    double width = 0;     // logical units; 0 draws one device pixel
    bool cosmetic = false;
    QColor color = Qt::black;
    bool isNull() const { return (style & 0xf) == PsNull; }
};

struct Brush {
    int style = BsSolid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
    bool isNull() const { return style == BsNull; }
};

struct Font {
    double height = 0;
    double width = 0;
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int charset = 0;
    QString face;
};

// One entry of a metafile's object table.
struct Object {
    enum Kind { None, PenObj, BrushObj, FontObj, PaletteObj, RegionObj } kind = None;
    Pen pen;
    Brush brush;
    Font font;
    QVector<QRgb> palette;
    QPainterPath region; // logical units
};

// The device context: everything SaveDC keeps.
struct Dc {
    Pen pen;
    Brush brush;
    Font font;
    QVector<QRgb> palette;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = Opaque;
    int textAlign = 0;
    int fillMode = Alternate;
    int rop2 = 13; // R2_COPYPEN
    int mapMode = MmText;
    QPointF winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    bool winExtSet = false;
    QTransform world;
    bool clipped = false;
    QPainterPath clip; // frame units
    QPointF cp;
    bool clockwise = false;
    double charExtra = 0;
};

// How logical units reach the frame, which is the picture's own rectangle.
struct PageModel {
    bool wmf = false;
    QRectF frame;             // the picture's rectangle in frame units
    QPointF origin;           // WMF: where the window origin lands, in frame units
    QPointF windowOrg;        // WMF: the window origin before any record sets one
    QSizeF unitsPerMm{1, 1};  // frame units per millimetre (EMF: reference pixels)
    double defaultFontHeight = 16;
};

class Canvas {
public:
    Canvas(QPainter &painter, const PageModel &page, const QRectF &target);
    ~Canvas();

    Dc dc;
    std::vector<Object> objects;

    QTransform pageTransform() const;
    // Logical units to the painter's coordinates (before the caller's own transform).
    QTransform toOut() const;

    // Drawing.
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF &pts, bool fromCp);
    void polygon(const QPolygonF &pts);
    void polyPolygon(const std::vector<QPolygonF> &polys, bool closed);
    void polyBezier(const QPolygonF &pts, bool fromCp);
    void rectangle(const QRectF &r);
    void roundRect(const QRectF &r, QSizeF corner);
    void ellipse(const QRectF &r);
    enum ArcKind { Arc, Chord, Pie, ArcTo };
    void arc(ArcKind kind, const QRectF &box, QPointF start, QPointF end);
    void angleArc(QPointF center, double radius, double startDeg, double sweepDeg);
    void setPixel(QPointF p, const QColor &c);
    void text(QPointF ref, const QString &s, const QVector<double> &dx, int options, const QRectF *rect);
    // dst in logical units; src in the image's pixels (top-down).
    void blit(const QRectF &dst, const QImage &img, const QRectF &src, quint32 rop);
    void patBlt(const QRectF &dst, quint32 rop);
    void fillRegion(const QPainterPath &logical, const Brush &b);
    void frameRegion(const QPainterPath &logical, const Brush &b, QSizeF size);
    void gradientRect(const QRectF &r, const QColor &c1, const QColor &c2, bool vertical);

    // Clipping.
    void intersectClipRect(const QRectF &r);
    void excludeClipRect(const QRectF &r);
    void combineClip(const QPainterPath &frameUnits, int mode);
    void offsetClip(QPointF logicalDelta);
    QPainterPath logicalToFrame(const QPainterPath &p) const;

    // Paths.
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath(bool fill, bool stroke);
    void selectClipPath(int mode);
    void widenPath();
    bool inPath() const { return m_inPath; }

    // State.
    void save();
    void restore(int which);

    static QString symbolToUnicode(const QString &s);

private:
    void shape(const QPainterPath &logical, bool fill, bool stroke, bool closedFigure);
    void addToPath(const QPainterPath &logical);
    void drawOut(const QPainterPath &out, bool fill, bool stroke);
    QPen outPen() const;
    QBrush qBrush(const Brush &b) const;
    bool setRop2();
    void applyClip();
    bool raster() const;
    void resetPainter();

    QPainter &m_p;
    PageModel m_page;
    QRectF m_target;
    QTransform m_base;      // the caller's transform
    QTransform m_frameMap;  // frame units to the caller's coordinates
    double m_devScale = 1;  // device pixels per caller unit
    bool m_hadClip = false;
    QPainterPath m_callerClip;
    bool m_clipDirty = true;
    std::vector<Dc> m_saved;
    bool m_inPath = false;
    bool m_pathNeedsMove = true;
    QPainterPath m_path; // frame units
    int m_pathPoints = 0;
};

} // namespace metafile::detail
