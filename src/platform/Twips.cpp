/*
 * Converts between twips and pixels, each axis by its own logical DPI, through a twips-per-pixel
 * ratio worked out afresh on each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace twips {

static QScreen *screenOf(const QWidget *w)
{
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

double perPixelX(const QWidget *w)
{
    QScreen *s = screenOf(w);
    const double dpi = s ? s->logicalDotsPerInchX() : FallbackDpi;
    // A DPI of zero or less also takes the fallback, so the division stays finite.
    return PerInch / (dpi > 0 ? dpi : FallbackDpi);
}

double perPixelY(const QWidget *w)
{
    QScreen *s = screenOf(w);
    const double dpi = s ? s->logicalDotsPerInchY() : FallbackDpi;
    return PerInch / (dpi > 0 ? dpi : FallbackDpi);
}

// Rounds to the nearest pixel: at 120 DPI a pixel is 1440 / 120 = 12 twips, so 100 twips give 8
// pixels, which convert back to 96.
int toPixelsX(double t, const QWidget *w) { return int(std::lround(t / perPixelX(w))); }
int toPixelsY(double t, const QWidget *w) { return int(std::lround(t / perPixelY(w))); }
double fromPixelsX(int px, const QWidget *w) { return px * perPixelX(w); }
double fromPixelsY(int px, const QWidget *w) { return px * perPixelY(w); }

QRect toPixels(double left, double top, double width, double height, const QWidget *w)
{
    return QRect(toPixelsX(left, w), toPixelsY(top, w), toPixelsX(width, w), toPixelsY(height, w));
}

void place(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(toPixels(left, top, width, height, widget));
}

} // namespace twips
