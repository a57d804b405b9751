#pragma once
// Positions and sizes are kept in twips (1/1440 inch) and converted through the screen's
// logical DPI: 15 twips a pixel at 96 DPI.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace twips {

constexpr double PerInch = 1440;
// The logical DPI assumed when a screen reports none.
constexpr double FallbackDpi = 96;

// Twips per pixel on the primary screen (or on the widget's screen when given).
double perPixelX(const QWidget *w = nullptr);
double perPixelY(const QWidget *w = nullptr);

int toPixelsX(double t, const QWidget *w = nullptr);
int toPixelsY(double t, const QWidget *w = nullptr);
double fromPixelsX(int px, const QWidget *w = nullptr);
double fromPixelsY(int px, const QWidget *w = nullptr);

QRect toPixels(double left, double top, double width, double height, const QWidget *w = nullptr);

// Places a widget given in twips (the designer's numbers).
void place(QWidget *widget, double left, double top, double width, double height);

} // namespace twips
