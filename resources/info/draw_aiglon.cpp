// Draws aiglon.gif, the picture of the Aiglon web server's main window (399 x 262). Run once by
// hand; the GIF itself is kept in the repository:
//   g++ -std=c++17 -fPIC draw_aiglon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_aiglon
//   QT_QPA_PLATFORM=offscreen /tmp/draw_aiglon /tmp/aiglon.png
//   convert /tmp/aiglon.png -dither FloydSteinberg -colors 256 aiglon.gif
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

// Draws a box with its label at (x, y), the top left corner of the box. The pen, brush and font it
// sets stay on the painter, so a caller that draws afterwards must choose its own.
static void checkBox(QPainter &p, int x, int y, const QString &text, bool checked)
{
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.setBrush(Qt::white);
    // With a one-pixel pen the outline takes one pixel more than the size given, so the box covers
    // 14 by 14 pixels.
    p.drawRect(x, y, 13, 13);
    if (checked) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(x + 3, y + 7, x + 6, y + 10);
        p.drawLine(x + 6, y + 10, x + 11, y + 3);
    }
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    p.setFont(f);
    // Here y is the text's baseline, not its top, and y + 11 sets the label level with the box.
    p.drawText(x + 20, y + 11, text);
}

// Gives a raised look with light top and left edges and dark bottom and right ones. Like checkBox
// it leaves its pen, brush and font behind, the pen being black.
static void button(QPainter &p, const QRect &r, const QString &text)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(r);
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light edges, so the two corners they share, top right and bottom left, end
    // up dark.
    p.setPen(QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(Qt::black);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
}

// An eagle's head in profile against a sky, with grain so that it reads as a photograph.
static void eagle(QPainter &p, const QRect &frame)
{
    p.save();
    // The shapes below overrun the frame and rely on this clip: the shoulders go down to y = 170,
    // while main passes a frame 150 high.
    p.setClipRect(frame);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    sky.setColorAt(0, QColor(96, 140, 196));
    sky.setColorAt(1, QColor(178, 204, 230));
    p.fillRect(frame, sky);
    // From here to the restore, coordinates count from the frame's top left corner.
    p.translate(frame.topLeft());
    p.setRenderHint(QPainter::Antialiasing);

    // Dark brown neck and shoulders.
    QPainterPath body;
    body.moveTo(10, 170);
    body.cubicTo(30, 120, 60, 110, 90, 112);
    body.cubicTo(120, 114, 150, 130, 170, 170);
    body.closeSubpath();
    QLinearGradient brown(0, 110, 0, 170);
    brown.setColorAt(0, QColor(92, 58, 30));
    brown.setColorAt(1, QColor(40, 24, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(brown);
    p.drawPath(body);

    // White head.
    QPainterPath head;
    head.moveTo(40, 125);
    head.cubicTo(30, 80, 55, 35, 100, 32);
    head.cubicTo(130, 30, 150, 45, 155, 62);
    head.lineTo(150, 78);
    head.cubicTo(135, 95, 140, 118, 150, 132);
    // This curve ends at the starting point (40, 125), so the outline is closed without
    // closeSubpath.
    head.cubicTo(110, 130, 70, 132, 40, 125);
    QRadialGradient white(QPointF(95, 60), 80);
    white.setColorAt(0, QColor(252, 252, 248));
    white.setColorAt(0.7, QColor(226, 224, 216));
    white.setColorAt(1, QColor(180, 176, 168));
    p.setBrush(white);
    p.drawPath(head);

    // Hooked yellow beak.
    QPainterPath beak;
    beak.moveTo(145, 55);
    beak.cubicTo(165, 50, 185, 58, 188, 78);
    beak.cubicTo(189, 88, 184, 96, 178, 98);
    beak.cubicTo(180, 88, 175, 82, 168, 84);
    beak.cubicTo(160, 86, 152, 86, 146, 80);
    beak.closeSubpath();
    QLinearGradient yellow(145, 50, 185, 95);
    yellow.setColorAt(0, QColor(250, 208, 70));
    yellow.setColorAt(1, QColor(200, 140, 20));
    p.setBrush(yellow);
    p.drawPath(beak);
    p.setPen(QPen(QColor(120, 80, 10), 1.2));
    p.drawLine(QPointF(150, 79), QPointF(172, 82));

    // Eye with a heavy brow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 180, 40));
    p.drawEllipse(QPointF(125, 58), 7, 6);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(126, 58), 3.2, 3.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(127.2, 56.8), 1, 1);
    p.setPen(QPen(QColor(150, 146, 138), 2));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: this
    // starts at 20 degrees and sweeps 140, giving the upper part of the ellipse.
    p.drawArc(QRectF(112, 44, 28, 16), 20 * 16, 140 * 16);

    // Feather strokes.
    p.setPen(QPen(QColor(190, 186, 178), 1));
    // The fixed seed gives the same strokes on every run. They start left of x = 140 and run
    // further left, so they stay clear of the beak, which begins at 145.
    QRandomGenerator rng(7);
    for (int i = 0; i < 60; ++i) {
        const double x = 50 + rng.bounded(90.0), y = 70 + rng.bounded(55.0);
        p.drawLine(QPointF(x, y), QPointF(x - 6, y + 4));
    }
    // Must come before the grain, whose loops use image coordinates; with the translation still
    // on, the points would be shifted.
    p.restore();

    // Grain.
    QRandomGenerator grain(11);
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            // Leaves about two pixels in three untouched.
            if (grain.bounded(3) != 0)
                continue;
            // d runs from -8 to 8. A draw of 12 gives 4, a white point with alpha 16; a draw of 3
            // gives -5, a black one with alpha 20. Zero is fully transparent.
            const int d = int(grain.bounded(17)) - 8;
            p.setPen(d > 0 ? QColor(255, 255, 255, d * 4) : QColor(0, 0, 0, -d * 4));
            p.drawPoint(x, y);
        }
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    // The outline adds a pixel each way, so the rectangle is shrunk by one to keep the border
    // inside the frame. Coming last, it carries no grain.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
}

int main(int argc, char **argv)
{
    // Must exist before any text is drawn, since Qt's fonts need it. It also removes the options
    // it recognises from argc and argv.
    QGuiApplication app(argc, argv);
    QImage img(399, 262, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before painting.
    img.fill(Qt::black);
    QPainter p(&img);

    // Title bar of the window.
    QLinearGradient bar(0, 0, 399, 0);
    bar.setColorAt(0, QColor(0, 0, 128));
    bar.setColorAt(1, QColor(16, 132, 208));
    p.fillRect(0, 0, 399, 18, bar);
    p.setPen(Qt::white);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRect(6, 0, 300, 18), Qt::AlignVCenter, QStringLiteral("Aiglon Web Server"));
    button(p, QRect(380, 3, 15, 12), QStringLiteral("x"));

    // Product name in large white letters.
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPixelSize(40);
    big.setBold(true);
    p.setFont(big);
    // Needed again because button left the pen black, which would not show on this background.
    p.setPen(Qt::white);
    p.drawText(QRect(12, 26, 380, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("AIGLON"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(20);
    p.setFont(sub);
    p.drawText(QRect(14, 72, 200, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Web Server"));

    eagle(p, QRect(200, 66, 186, 150));

    QFont status(QStringLiteral("DejaVu Sans"));
    status.setPixelSize(16);
    status.setBold(true);
    p.setFont(status);
    p.setPen(QColor(120, 255, 120));
    p.drawText(QRect(14, 110, 170, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("In use"));

    checkBox(p, 14, 146, QStringLiteral("Activate"), true);
    checkBox(p, 14, 170, QStringLiteral("Enable log"), false);

    button(p, QRect(14, 226, 80, 24), QStringLiteral("Setup"));
    button(p, QRect(104, 226, 80, 24), QStringLiteral("Menu"));
    p.end();

    // The last argument is the output path, and its suffix selects the image format. The exit code
    // is 1 if saving fails.
    return img.save(QString::fromLocal8Bit(argv[argc - 1])) ? 0 : 1;
}
