// The metafile player against pictures written here record by record: each is drawn and
// checked where its shapes must land.
#include "MetafileWriter.h"
#include "metafile/Player.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QRegularExpression>
#include <QTest>

using namespace mfwrite;
using metafile::Format;
using metafile::Player;

namespace {

// What a region of the drawing must show; the region is given in fractions of the target.
struct Probe {
    // Colour asks every pixel of the area to match, Ink is content with a single dark one, and
    // Empty allows no painted pixel at all.
    enum Kind { Colour, Ink, Empty } kind;
    QRectF area;
    // Read for Colour probes alone; the other two kinds leave it invalid.
    QColor colour;
};
using Probes = QVector<Probe>;

// The area has no width or height, which check() turns into exactly one pixel.
Probe colourAt(double x, double y, const QColor &c) { return {Probe::Colour, QRectF(x, y, 0, 0), c}; }
Probe inkIn(double l, double t, double r, double b) { return {Probe::Ink, QRectF(QPointF(l, t), QPointF(r, b)), {}}; }
Probe emptyIn(double l, double t, double r, double b) { return {Probe::Empty, QRectF(QPointF(l, t), QPointF(r, b)), {}}; }
Probe emptyAt(double x, double y) { return emptyIn(x, y, x, y); }

// Compares channel by channel, so antialiasing and smoothing may shift a colour a little. The
// alpha test comes first because a fully transparent pixel reads as (0,0,0,0) and would otherwise
// pass for black.
bool near(QRgb a, const QColor &b, int tolerance = 40)
{
    return qAlpha(a) > 200 && std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Ink: anything not transparent and not paper white.
bool inked(QRgb p) { return qAlpha(p) > 100 && qGray(p) < 200; }

// Returns an empty string when the probe holds, else a message that names the pixel or region in
// image coordinates.
QString check(const QImage &img, const Probe &probe)
{
    // Scaling by width - 1 keeps the fraction 1 inside the image: on 100 pixels 0.75 gives 74 and
    // 1 gives 99. A QRect built from two points includes both, hence the <= in the loops and the
    // single pixel for a point probe.
    const QRect px(QPoint(int(probe.area.left() * (img.width() - 1)), int(probe.area.top() * (img.height() - 1))),
                   QPoint(int(probe.area.right() * (img.width() - 1)), int(probe.area.bottom() * (img.height() - 1))));
    // Two counts with different thresholds. An opaque gray of 220 is too light to prove ink, yet
    // it counts as painted and fails an Empty probe; opaque white counts as neither.
    int ink = 0, painted = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            ink += inked(p);
            painted += qAlpha(p) > 20 && qGray(p) < 250;
            // A Colour probe stops at the first wrong pixel, while the other kinds need the counts
            // of the whole region.
            if (probe.kind == Probe::Colour && !near(p, probe.colour))
                return QStringLiteral("pixel (%1,%2) is #%3, expected %4")
                    .arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0')).arg(probe.colour.name());
        }
    if (probe.kind == Probe::Ink && ink == 0)
        return QStringLiteral("no ink in (%1,%2)-(%3,%4)").arg(px.left()).arg(px.top()).arg(px.right()).arg(px.bottom());
    if (probe.kind == Probe::Empty && painted)
        return QStringLiteral("%1 painted pixels in (%2,%3)-(%4,%5)")
            .arg(painted).arg(px.left()).arg(px.top()).arg(px.right()).arg(px.bottom());
    return {};
}

// The pixels are listed from the top line: red and green above, blue and white below. The bitmap
// rows probe one point in each quarter to catch a flipped or mirrored image.
QByteArray twoByTwoDib() { return dib(2, 2, 24, {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff}); }

} // namespace

// With Probe declared, QVector<Probe> can serve as a column type too.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Format)

class tst_metafile_player : public QObject {
    Q_OBJECT
private slots:
    void drawsShapesWhereTheyBelong_data();
    void drawsShapesWhereTheyBelong();
    void drawsWhatDrawWrote_data();
    void drawsWhatDrawWrote();
    void drawsThePicturesOfOtherWritersFixtures_data();
    void drawsThePicturesOfOtherWritersFixtures();
    void rasterMasksShowOnVectorDevices();
    void sizeComesFromThePicture();
    void emfPlusOnlyIsToldApart();
};

void tst_metafile_player::drawsShapesWhereTheyBelong_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0);
    // Must be called on a Wmf that has no objects yet. WMF create records carry no handle, the
    // object takes the first free slot, so the brush becomes 0 and the pen 1; the next object made
    // after this call is 2.
    auto plain = [](Wmf &w, const QColor &c) -> Wmf & {
        return w.brush(c).select(0).pen(Qt::black, 0, 5).select(1);
    };

    {
        Wmf w;
        // In a frame of 1000 units shown on 100 pixels, 500 to 1000 becomes 50 to 100 across and 0
        // to 500 the upper half. The empty probes keep 0.05 away from the edges, so antialiased
        // borders do not count against them.
        plain(w, red).rectangle(500, 0, 1000, 500);
        QTest::newRow("wmf placeable: rectangle in its quadrant")
            << w.bytes(true, QRect(0, 0, 1000, 1000), 1000) << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.75, 0.25, red), colourAt(0.55, 0.05, red), emptyIn(0, 0, 0.45, 1), emptyIn(0.55, 0.55, 1, 1)};
    }
    {
        Wmf w;
        // The origin is subtracted before scaling: (200 - 100) / 200 = 0.5, so the rectangle
        // starts in the middle and fills the right half.
        w.windowOrg(100, 100).windowExt(200, 100);
        plain(w, blue).rectangle(200, 100, 300, 200);
        QTest::newRow("wmf window origin and extent")
            << w.bytes() << Format::Wmf << QSize(200, 100)
            << Probes{colourAt(0.75, 0.5, blue), emptyIn(0, 0, 0.45, 1)};
    }
    {
        Wmf w;
        // The negative height turns the axis: y = 0 gives (0 - 100) / -100 = 1, the bottom edge,
        // and y = 50 gives 0.5, so the lower half is filled.
        w.windowOrg(0, 100).windowExt(100, -100);
        plain(w, green).rectangle(0, 0, 100, 50);
        QTest::newRow("wmf window going up")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.5, 0.75, green), emptyIn(0, 0, 1, 0.45)};
    }
    {
        Wmf w;
        // The target is twice as wide as high. One scale must serve both axes, so the square
        // covers 100 x 100 pixels at the left, and everything right of 0.5 stays empty.
        w.mapMode(7).windowOrg(0, 0).windowExt(100, 100);
        plain(w, red).rectangle(0, 0, 100, 100);
        QTest::newRow("wmf isotropic keeps the square")
            << w.bytes() << Format::Wmf << QSize(200, 100)
            << Probes{colourAt(0.25, 0.5, red), emptyIn(0.55, 0, 1, 1)};
    }
    {
        Wmf w;
        w.mapMode(6); // twips, y going up
        // An inch has 1440 twips, so 720 is half of the one-inch frame. With y going up, -720 lies
        // below the origin and the rectangle fills the upper left quarter.
        plain(w, blue).rectangle(0, 0, 720, -720);
        QTest::newRow("wmf twips mapping mode")
            << w.bytes(true, QRect(0, 0, 1440, 1440), 1440) << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.25, 0.25, blue), emptyIn(0.55, 0, 1, 1), emptyIn(0, 0.55, 1, 1)};
    }
    // Both rings turn the same way, and the next two rows depend on it. A point in the middle has
    // two edges on either side, which is even and so a hole for alternate, but a winding number of
    // 2, which is filled. With one ring reversed the number would be 0 and winding would leave a
    // hole as well.
    const QVector<QVector<QPoint>> ring{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{25, 25}, {75, 25}, {75, 75}, {25, 75}}};
    {
        Wmf w;
        w.windowExt(100, 100);
        plain(w, red).fillMode(1).polyPolygon(ring);
        QTest::newRow("wmf poly-polygon, alternate: a hole")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.1, 0.1, red), emptyIn(0.3, 0.3, 0.7, 0.7)};
    }
    {
        Wmf w;
        w.windowExt(100, 100);
        plain(w, red).fillMode(2).polyPolygon(ring);
        QTest::newRow("wmf poly-polygon, winding: filled")
            << w.bytes() << Format::Wmf << QSize(100, 100) << Probes{colourAt(0.1, 0.1, red), colourAt(0.5, 0.5, red)};
    }
    {
        Wmf w;
        w.windowExt(100, 100);
        // Red is drawn over the full width but clipped to the left half. The blue band after
        // RestoreDC is probed at 0.75, outside the old clip, so it shows only if the clip is
        // really gone.
        plain(w, red).saveDc().intersectClip(0, 0, 50, 100).rectangle(0, 0, 100, 100).restoreDc();
        // Slot 2, because the brush and pen from plain() still hold 0 and 1.
        w.brush(blue).select(2).rectangle(0, 80, 100, 100);
        QTest::newRow("wmf clip rectangle ends with RestoreDC")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.25, 0.25, red), emptyIn(0.55, 0, 1, 0.75), colourAt(0.75, 0.9, blue)};
    }
    {
        Wmf w;
        w.windowExt(100, 100);
        // The corner probes reach 0.1 inward. That point is 0.4 away from the centre on both axes,
        // a distance of 0.57 against a radius of 0.5, so it lies outside the ellipse.
        plain(w, red).ellipse(0, 0, 100, 100);
        QTest::newRow("wmf ellipse")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.5, 0.5, red), emptyIn(0, 0, 0.1, 0.1), emptyIn(0.9, 0.9, 1, 1)};
    }
    {
        Wmf w;
        w.windowExt(100, 100).font(-30, "DejaVu Sans").select(0).bkMode(1).textColor(Qt::black);
        // With alignment 0 the point is the top of the text line. Were it taken for the baseline,
        // the letters would end at y = 10 and the ink probe, which starts at 0.15, would find
        // nothing.
        w.textAlign(0).textOut(10, 10, "HHHH");
        QTest::newRow("wmf text from its top-left corner")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{inkIn(0.1, 0.15, 0.5, 0.35), emptyIn(0, 0.5, 1, 1), emptyIn(0, 0, 0.07, 1)};
    }
    {
        Wmf w;
        // An H has no descender, so with the baseline at 60 nothing may show below 0.65. The empty
        // strips at both sides have the same width and so catch text that starts or ends at x =
        // 50.
        w.windowExt(100, 100).font(-30, "DejaVu Sans").select(0).bkMode(1).textAlign(6 | 24).textOut(50, 60, "H");
        QTest::newRow("wmf text centred on its baseline")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{inkIn(0.45, 0.4, 0.55, 0.58), emptyIn(0, 0.65, 1, 1), emptyIn(0, 0, 0.3, 1), emptyIn(0.7, 0, 1, 1)};
    }
    {
        Wmf w;
        // The colour comes as two words, low one first: 0xffff holds red and green at 255, and 0
        // holds the blue.
        w.windowExt(100, 100).font(-30, "DejaVu Sans").select(0).bkMode(2).rec(0x0201, {0xffff, 0}); // yellow
        w.textOut(10, 10, "I");
        // The probe at 0.12 is pixel 11, just inside the text's corner at 10, where the background
        // shows before the letter's stroke begins.
        QTest::newRow("wmf opaque text background")
            << w.bytes() << Format::Wmf << QSize(100, 100) << Probes{colourAt(0.12, 0.12, QColor(255, 255, 0))};
    }
    {
        Wmf w;
        // Each source pixel covers 50 x 50 target pixels. The probes at 0.2 and 0.8 stay clear of
        // the seams at 0.5, where smooth scaling may mix the colours.
        w.windowExt(100, 100).stretchDib(0, 0, 100, 100, 2, 2, twoByTwoDib());
        QTest::newRow("wmf StretchDIB: a bitmap stretched")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.2, 0.2, red), colourAt(0.8, 0.2, QColor(0, 255, 0)), colourAt(0.2, 0.8, blue),
                      colourAt(0.8, 0.8, Qt::white)};
    }

    {
        // Without a bitmap the blit paints with the brush; a reserved word sits before the size.
        Wmf w;
        // WMF arguments are stored last one first. After the two halves of the raster operation,
        // low word first, the list ends with height 50, width 100, y 50 and x 0: the lower half.
        w.windowExt(100, 100).brush(blue).select(0).rec(0x0940, {0x0021, 0x00F0, 0, 0, 0, 50, 100, 50, 0});
        QTest::newRow("wmf DIBBitBlt without a bitmap: PATCOPY")
            << w.bytes() << Format::Wmf << QSize(100, 100)
            << Probes{colourAt(0.5, 0.75, blue), emptyIn(0, 0, 1, 0.45)};
    }

    // EMF frames are measured in hundredths of a millimetre: 26.46 mm at 96 dpi is 100 pixels. The
    // EMF rows can therefore use coordinates from 0 to 100 for the whole target.
    const QRect frame100(0, 0, 2646, 2646); // 100 reference pixels
    {
        Emf e;
        // EMF objects are selected by the number given when they were made, here 1. A number with
        // the top bit set picks a stock object, which needs no create record.
        e.brush(1, red).select(1).select(0x80000008).rectangle(50, 0, 100, 50);
        QTest::newRow("emf rectangle in its quadrant")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.75, 0.25, red), emptyIn(0, 0, 0.45, 1), emptyIn(0.55, 0.55, 1, 1)};
    }
    {
        Emf e;
        // The matrix gives x' = 0.5 * x + 50, and the same for y, so 0 to 100 shrinks into 50 to
        // 100, the lower right quarter.
        e.brush(1, blue).select(1).select(0x80000008).worldTransform(0.5f, 0, 0, 0.5f, 50, 50).rectangle(0, 0, 100, 100);
        QTest::newRow("emf world transform")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.75, 0.75, blue), emptyIn(0, 0, 1, 0.45), emptyIn(0, 0, 0.45, 1)};
    }
    {
        Emf e;
        e.brush(1, green).select(1).select(0x80000008);
        // Between the begin and end records the lines only build the path; the last record paints
        // it. The triangle's long side runs where x + y = 100, so (0.2, 0.2) is inside and
        // everything from (0.6, 0.6) on is outside. The bounds 0, 0, -1, -1 are an empty rectangle
        // and must not suppress the fill.
        e.rec(59, {}).moveTo(0, 0).lineTo(100, 0).lineTo(0, 100).rec(61, {}).rec(60, {}).rec(62, Emf::ints({0, 0, -1, -1}));
        QTest::newRow("emf path filled")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.2, 0.2, green), emptyIn(0.6, 0.6, 1, 1)};
    }
    {
        Emf e;
        // A pen 10 wide along y = 50 covers 45 to 55, which leaves the areas above 0.4 and below
        // 0.6 untouched.
        e.pen(1, red, 10).select(1).select(0x80000005);
        e.rec(59, {}).moveTo(10, 50).lineTo(90, 50).rec(60, {}).rec(64, Emf::ints({0, 0, -1, -1}));
        QTest::newRow("emf path stroked")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.5, 0.5, red), emptyIn(0, 0, 1, 0.4), emptyIn(0, 0.6, 1, 1)};
    }
    {
        Emf e;
        // 132 tenths are 13.2 mm, half of the 26.46 mm frame; the negative y leads down the page.
        e.brush(1, red).select(1).select(0x80000008).mapMode(2).rectangle(0, 0, 132, -132);
        QTest::newRow("emf lometric: tenths of a millimetre, y going up")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.25, 0.25, red), emptyIn(0.55, 0, 1, 1), emptyIn(0, 0.55, 1, 1)};
    }
    {
        Emf e;
        // A window of 10 units on a viewport of 100 pixels makes each unit 10 pixels, so 5 to 10
        // lands on 50 to 100. The mode is set first because the fixed mapping modes take no
        // extents of their own.
        e.brush(1, blue).select(1).select(0x80000008).mapMode(8).windowExt(10, 10).viewportExt(100, 100);
        e.rectangle(5, 5, 10, 10);
        QTest::newRow("emf anisotropic window and viewport")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.75, 0.75, blue), emptyIn(0, 0, 1, 0.45)};
    }
    {
        Emf e;
        e.font(1, -30, QStringLiteral("DejaVu Sans")).select(1).rec(18, Emf::ints({1})).textOut(10, 10, QStringLiteral("HHHH"));
        QTest::newRow("emf text from its top-left corner")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{inkIn(0.1, 0.15, 0.5, 0.35), emptyIn(0, 0.5, 1, 1), emptyIn(0, 0, 0.07, 1)};
    }
    {
        Emf e;
        // This helper takes the bitmap before its width and height, while the Wmf one takes it
        // after them.
        e.stretchDib(0, 0, 100, 100, twoByTwoDib(), 2, 2);
        QTest::newRow("emf StretchDIBits: a bitmap stretched")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100)
            << Probes{colourAt(0.2, 0.2, red), colourAt(0.8, 0.2, QColor(0, 255, 0)), colourAt(0.2, 0.8, blue)};
    }
    {
        Emf e;
        QByteArray plus;
        // Stored low byte first, the number spells "EMF+", the mark that tells such a comment from
        // an ordinary one.
        put32(plus, 0x2B464D45);
        plus.append(QByteArray(28, 0));
        e.comment(plus).brush(1, red).select(1).rectangle(0, 0, 100, 100);
        QTest::newRow("emf with EMF+ comments: the EMF records drawn")
            << e.bytes(frame100) << Format::Emf << QSize(100, 100) << Probes{colourAt(0.5, 0.5, red)};
    }
    {
        QTest::newRow("dib stretched to its target")
            << twoByTwoDib() << Format::Dib << QSize(100, 100)
            << Probes{colourAt(0.2, 0.2, red), colourAt(0.8, 0.8, Qt::white)};
    }
}

void tst_metafile_player::drawsShapesWhereTheyBelong()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Format, format);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);
    // The fuzzer's seeds: these pictures, written out where it asks.
    const QString seeds = qEnvironmentVariable("WRENPAD_WRITE_PICTURES");
    // The bytes are written before the player sees them, so a row that fails below still leaves
    // its seed.
    if (!seeds.isEmpty()) {
        // Each run of other characters becomes one underscore: "wmf ellipse" turns into
        // wmf_ellipse. Row names must stay distinct after this, or one picture overwrites another.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^a-zA-Z0-9]+")), QStringLiteral("_"));
        const char *ext = format == Format::Wmf ? ".wmf" : format == Format::Emf ? ".emf" : ".dib";
        QFile out(seeds + QLatin1Char('/') + name + QLatin1String(ext));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const Player player(bytes, format);
    QVERIFY(player.isValid());
    const QImage img = player.toImage(size);
    QCOMPARE(img.size(), size);
    for (const Probe &p : probes) {
        const QString failure = check(img, p);
        if (!failure.isEmpty()) {
            // Saved ahead of QFAIL, which returns from the function; the picture in the temporary
            // folder shows what was really drawn.
            img.save(QStringLiteral("%1/%2.png").arg(QDir::tempPath(), QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
            QFAIL(qPrintable(failure));
        }
    }
}

void tst_metafile_player::drawsWhatDrawWrote_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"shapes", "chart", "equation"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// LibreOffice wrote each drawing both ways: the two must show alike, and show something.
void tst_metafile_player::drawsWhatDrawWrote()
{
    QFETCH(QString, name);
    QImage shown[2];
    // Index 0 is the EMF and 1 the WMF, in the file name as well as in the format.
    for (int i = 0; i < 2; ++i) {
        QFile f(QStringLiteral(WRENPAD_METAFILE_DATA "/draw_%1.%2").arg(name, i ? QStringLiteral("wmf") : QStringLiteral("emf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Player player(f.readAll(), i ? Format::Wmf : Format::Emf);
        QVERIFY(player.isValid());
        QVERIFY(!player.isEmfPlusOnly());
        QVERIFY(player.sizeMm().width() > 40);
        QImage img(QSize(400, 240), QImage::Format_RGB32);
        // Painted on white paper, so that places neither file touches compare as the same light
        // gray level.
        img.fill(Qt::white);
        QPainter p(&img);
        QVERIFY(player.draw(p, QRectF(0, 0, 400, 240)));
        p.end();
        // Each cell averages about 10 x 10 pixels. An edge that is one pixel off between the two
        // files then barely counts, while a missing shape still does.
        shown[i] = img.scaled(40, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    int inked = 0;
    double difference = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            inked += qGray(shown[0].pixel(x, y)) < 230;
            difference += std::abs(qGray(shown[0].pixel(x, y)) - qGray(shown[1].pixel(x, y)));
        }
    // Two blank pictures would agree perfectly, so more than 40 of the 960 cells must first hold
    // something darker than 230.
    QVERIFY2(inked > 40, qPrintable(QString::number(inked)));
    // The mean may not reach 6 gray levels, a sum of 5760. That is 22 cells turned from white to
    // black (5610), but not 23 (5865).
    QVERIFY2(difference / (40 * 24) < 6, qPrintable(QString::number(difference / (40 * 24))));

    // The page of text: lines of ink down its upper half, and nothing below them.
    QFile page(QStringLiteral(WRENPAD_METAFILE_DATA "/draw_page_of_text.emf"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The size has A4's proportions, one pixel for each millimetre.
    const QImage text = Player(page.readAll(), Format::Emf).toImage(QSize(210, 297));
    QVERIFY(check(text, inkIn(0.05, 0.05, 0.9, 0.45)).isEmpty());
    QVERIFY(check(text, emptyIn(0, 0.5, 1, 0.9)).isEmpty());
}

void tst_metafile_player::drawsThePicturesOfOtherWritersFixtures_data()
{
    // Word's own metafiles (a copy of each photo for older readers) and PHPRtfLite's text.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("pictures");
    QTest::newRow("word") << QStringLiteral("word/word_images_jpeg_wmf_shppict_nonshppict_header_footer.rtf") << 2;
    QTest::newRow("phprtflite") << QStringLiteral("misc/phprtflite_images_png_jpeg_wmf_in_table.rtf") << 2;
}

void tst_metafile_player::drawsThePicturesOfOtherWritersFixtures()
{
    QFETCH(QString, file);
    QFETCH(int, pictures);
    QFile f(QStringLiteral(WRENPAD_CORPUS_DIR "/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    int found = 0;
    // Searching on from at + 1 finds every picture in the file, not just the first.
    for (qsizetype at = rtf.indexOf("\\wmetafile"); at >= 0; at = rtf.indexOf("\\wmetafile", at + 1)) {
        // The hex data: the picture group's text, without its inner groups and control words.
        QByteArray hex;
        // The scan starts inside the picture's own group, so depth 0 means that group, and a
        // closing brace met at depth 0 ends the picture.
        int depth = 0;
        for (qsizetype i = at; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (depth-- == 0)
                    break;
            } else if (c == '\\') {
                // Skips the control word with its number, as both can contain hex digits:
                // \picw1200 would otherwise add "c1200" to the data. The index stops on the word's
                // last character and the loop steps past it.
                while (i + 1 < rtf.size() && (std::isalnum(uchar(rtf[i + 1])) || rtf[i + 1] == '-'))
                    ++i;
            } else if (depth == 0 && std::isxdigit(uchar(c))) {
                hex.append(c);
            }
        }
        const Player player(QByteArray::fromHex(hex), Format::Wmf);
        QVERIFY(player.isValid());
        const QImage img = player.toImage(QSize(120, 90));
        QVERIFY2(check(img, inkIn(0.1, 0.1, 0.9, 0.9)).isEmpty(), qPrintable(file));
        ++found;
    }
    // Without this count a file in which no picture was found would pass with nothing checked.
    QCOMPARE(found, pictures);
}

void tst_metafile_player::rasterMasksShowOnVectorDevices()
{
    // The usual transparent bitmap: a mask ANDed in (black shape on white), then the picture
    // XORed over it (colour on black). Only raster operations give the shape on white paper.
    QVector<quint32> mask(16, 0xffffffff), image(16, 0xff000000);
    // Only the inner 2 x 2 of the 4 x 4 pixels belong to the shape; stretched to 100 they cover 25
    // to 75.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            mask[y * 4 + x] = 0xff000000, image[y * 4 + x] = 0xffff0000;
    Wmf w;
    w.windowExt(100, 100);
    // The order matters. On white paper AND with black gives black, and XOR with red then gives
    // red. The other way round, red XORed into white gives cyan, and AND with black leaves a black
    // square.
    w.stretchDib(0, 0, 100, 100, 4, 4, dib(4, 4, 24, mask), 0x008800C6);  // SRCAND
    w.stretchDib(0, 0, 100, 100, 4, 4, dib(4, 4, 24, image), 0x00660046); // SRCINVERT
    const Player player(w.bytes(), Format::Wmf);
    QVERIFY(player.needsRaster());

    // Straight onto an image, and through a recording device that keeps vectors only.
    QPicture picture;
    {
        // The inner block ends the painter, which completes the recording before it is replayed.
        QPainter p(&picture);
        QVERIFY(player.draw(p, QRectF(0, 0, 100, 100)));
    }
    QImage replayed(100, 100, QImage::Format_ARGB32_Premultiplied);
    replayed.fill(Qt::white);
    {
        QPainter p(&replayed);
        p.drawPicture(0, 0, picture);
    }
    // (50,50) lies within the shape, the other two points outside it. near() also wants an alpha
    // above 200, so the surroundings must be opaque white in both images, not merely unpainted.
    for (const QImage &img : {player.toImage(QSize(100, 100)), replayed}) {
        QVERIFY(near(img.pixel(50, 50), Qt::red));
        QVERIFY(near(img.pixel(10, 10), Qt::white));
        QVERIFY(near(img.pixel(90, 60), Qt::white));
    }
}

void tst_metafile_player::sizeComesFromThePicture()
{
    Wmf w;
    w.rectangle(0, 0, 10, 10);
    // At 1440 units to the inch the bounds are 1 by 0.5 inch, hence 25.4 by 12.7 mm.
    QCOMPARE(Player(w.bytes(true, QRect(0, 0, 1440, 720), 1440), Format::Wmf).sizeMm(), QSizeF(25.4, 12.7));
    // Without the placeable header there are no bounds and no units per inch, so the size must
    // come back empty rather than guessed.
    QVERIFY(Player(w.bytes(), Format::Wmf).sizeMm().isEmpty());
    Emf e;
    e.rectangle(0, 0, 10, 10);
    // The frame's 5000 hundredths of a millimetre are 50 mm.
    QCOMPARE(Player(e.bytes(QRect(0, 0, 5000, 2500)), Format::Emf).sizeMm(), QSizeF(50, 25));
    const Player dibPlayer(twoByTwoDib(), Format::Dib);
    QCOMPARE(dibPlayer.pixelSize(), QSize(2, 2));
    QCOMPARE(dibPlayer.sizeMm().toSize(), QSize(1, 1)); // 2 px at 96 dpi: 0.53 mm
}

void tst_metafile_player::emfPlusOnlyIsToldApart()
{
    QByteArray plus;
    put32(plus, 0x2B464D45);
    plus.append(QByteArray(28, 0));
    Emf only;
    // Nothing but EMF+ comments: the file still counts as valid, and isEmfPlusOnly() is how a
    // caller learns that it has no plain records to draw.
    only.comment(plus).comment(plus);
    const Player p(only.bytes(QRect(0, 0, 1000, 1000)), Format::Emf);
    QVERIFY(p.isValid());
    QVERIFY(p.isEmfPlusOnly());
    Emf dual;
    // One ordinary drawing record next to the comment is enough to make the answer false.
    dual.comment(plus).rectangle(0, 0, 10, 10);
    QVERIFY(!Player(dual.bytes(QRect(0, 0, 1000, 1000)), Format::Emf).isEmfPlusOnly());
}

QTEST_MAIN(tst_metafile_player)
#include "tst_metafile_player.moc"
