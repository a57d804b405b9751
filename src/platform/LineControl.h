#pragma once
// The designer's line control: a straight line between two points given in twips in the parent's
// client area. It takes no input.
#include <QColor>
#include <QWidget>

class LineControl : public QWidget {
    Q_OBJECT
public:
    explicit LineControl(QWidget *parent = nullptr);

    void setLine(double x1, double y1, double x2, double y2); // twips
    void setBorderColor(const QColor &color);
    void setBorderWidth(int pixels);

    QPoint p1() const { return m_p1; } // pixels, parent's coordinates
    QPoint p2() const { return m_p2; }
    QColor borderColor() const { return m_color; }
    int borderWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QPoint m_p1, m_p2;
    QColor m_color = Qt::black;
    int m_width = 1;
};
