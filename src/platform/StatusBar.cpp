#include "StatusBar.h"

#include "Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent), m_clock(new QTimer(this))
{
    setSizeGripEnabled(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusBar::refreshClock);
}

QLabel *StatusBar::addTextPanel(const QString &key, const QString &text, double minWidthTwips, bool spring)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(key);
    label->setMinimumWidth(twips::toPixelsX(minWidthTwips, this));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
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
