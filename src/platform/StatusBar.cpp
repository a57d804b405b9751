#include "StatusBar.h"

#include "Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QTimer>

namespace {

// A panel sunk into the bar: darker top and left edges, lighter bottom and right ones. The
// style's light edge is white, which hardly shows on a light bar, so each edge is drawn in a
// shade that stands out from the bar's own colour.
class StatusPanel : public QLabel {
public:
    StatusPanel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setFrameStyle(QFrame::NoFrame);
        setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        const QColor back = palette().color(QPalette::Window);
        const QColor shadow = palette().color(QPalette::Dark);
        // Halfway between the bar and its shadow: lighter than the top and left, still seen.
        const QColor light = QColor::fromRgbF((back.redF() + shadow.redF()) / 2, (back.greenF() + shadow.greenF()) / 2,
                                              (back.blueF() + shadow.blueF()) / 2);
        QPainter p(this);
        const QRect r = rect();
        p.setPen(shadow);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft() + QPoint(1, 0), r.bottomRight());
        p.drawLine(r.topRight() + QPoint(0, 1), r.bottomRight());
    }
};

} // namespace

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_clock(new QTimer(this))
{
    setSizeGripEnabled(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusBar::refreshClock);
}

QLabel *StatusBar::addTextPanel(const QString &key, const QString &text, double minWidthTwips, bool spring)
{
    auto *label = new StatusPanel(text, this);
    label->setObjectName(key);
    label->setMinimumWidth(twips::toPixelsX(minWidthTwips, this));
    addPermanentWidget(label, spring ? 1 : 0);
    return label;
}

QLabel *StatusBar::addClockPanel(const QString &key, double minWidthTwips)
{
    QLabel *label = addTextPanel(key, QString(), minWidthTwips, false);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *StatusBar::addDatePanel(double minWidthTwips)
{
    m_date = addClockPanel(QStringLiteral("sbDate"), minWidthTwips);
    refreshClock();
    m_clock->start();
    return m_date;
}

QLabel *StatusBar::addTimePanel(double minWidthTwips)
{
    m_time = addClockPanel(QStringLiteral("sbTime"), minWidthTwips);
    refreshClock();
    m_clock->start();
    return m_time;
}

QLabel *StatusBar::panel(const QString &key) const
{
    return findChild<QLabel *>(key, Qt::FindDirectChildrenOnly);
}

void StatusBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    if (m_date)
        m_date->setText(locale.toString(now.date(), QLocale::ShortFormat));
    if (m_time)
        m_time->setText(locale.toString(now.time(), QLocale::ShortFormat));
}
