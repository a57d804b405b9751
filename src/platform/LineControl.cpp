#include "LineControl.h"

#include "Twips.h"

#include <QPainter>

LineControl::LineControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LineControl::setLine(double x1, double y1, double x2, double y2)
{
    m_p1 = QPoint(twips::toPixelsX(x1, this), twips::toPixelsY(y1, this));
    m_p2 = QPoint(twips::toPixelsX(x2, this), twips::toPixelsY(y2, this));
    relayout();
}

void LineControl::setBorderColor(const QColor &color)
{
    m_color = color;
    update();
}

void LineControl::setBorderWidth(int pixels)
{
    m_width = qMax(1, pixels);
    relayout();
}

// The widget covers the line's bounding box, grown by the pen so that wide lines are not clipped.
void LineControl::relayout()
{
    const QRect box = QRect(m_p1, m_p2).normalized().adjusted(0, 0, m_width, m_width);
    setGeometry(box);
    update();
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPoint origin = geometry().topLeft();
    // A pen of width w covers the pixels from the point down/right, as the classic line does.
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const QPoint a = m_p1 - origin, b = m_p2 - origin;
    if (a.y() == b.y()) {
        p.drawRect(QRect(QPoint(qMin(a.x(), b.x()), a.y()), QSize(qAbs(b.x() - a.x()) + 1, m_width)));
    } else if (a.x() == b.x()) {
        p.drawRect(QRect(QPoint(a.x(), qMin(a.y(), b.y())), QSize(m_width, qAbs(b.y() - a.y()) + 1)));
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, m_width));
        p.drawLine(a, b);
    }
}
