/*
 * Sets the base font of a window and shrinks a label's font in half-point steps until its text
 * fits the label's current size.
 */
#include "FitText.h"

#include <QFontMetricsF>
#include <QLabel>

namespace info {

void useDesignFont(QWidget *window)
{
    QFont f = window->font();
    f.setPointSizeF(8);
    window->setFont(f);
}

static bool fits(const QLabel *label, const QFont &font)
{
    const QFontMetricsF m(font);
    const QRectF place(QPointF(0, 0), QSizeF(label->contentsRect().size()));
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRectF needed = m.boundingRect(place, flags, label->text());
    return needed.width() <= place.width() + 0.5 && needed.height() <= place.height() + 0.5;
}

void fitText(QLabel *label, double minPoints)
{
    QFont f = label->font();
    // A font sized in pixels reports -1 points and is left alone.
    if (f.pointSizeF() <= 0)
        return;
    // With the default minimum, 8 points can fall through 7.5, 7 and 6.5 to 6, where it stops even
    // if the text still overflows.
    while (!fits(label, f) && f.pointSizeF() - 0.5 >= minPoints)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    label->setFont(f);
}

} // namespace info
