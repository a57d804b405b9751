#pragma once
// What the demonstration windows share: how each is set up as a window, and the designer's
// label and command button at their places.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace info {

// A top-level window of its own, deleted when closed, titled `caption`, with a client area of
// the given twips in the design font. Assistive technology meets it as a window named by its
// caption, and Escape closes it, as a window manager's close does.
void setUpDemoWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                     double heightTwips);
// The scanners: as above, sizeable but with no maximize button.
void setUpScannerWindow(QWidget *window, const char *name, const QString &caption, double widthTwips,
                        double heightTwips);

// A one-line label at its place, its font made smaller where its text would not fit.
QLabel *designLabel(QWidget *parent, const char *name, const QString &text, double left, double top, double width, double height);
// A label the focus rests on when its window opens, so that a screen reader starts there.
void takeFirstFocus(QLabel *label);
// A command button at its place.
QPushButton *designButton(QWidget *parent, const char *name, const QString &caption, double left, double top,
                          double width = 975, double height = 375);

} // namespace info
