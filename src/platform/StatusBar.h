#pragma once
// The status bar control: panels by key; date and time panels keep themselves current.
#include <QStatusBar>

class QLabel;
class QTimer;

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // A text panel; a spring panel takes the width the others leave.
    QLabel *addTextPanel(const QString &key, const QString &text, double minWidthTwips, bool spring);
    QLabel *addDatePanel(double minWidthTwips);
    QLabel *addTimePanel(double minWidthTwips);
    QLabel *panel(const QString &key) const;

private:
    QLabel *addClockPanel(const QString &key, double minWidthTwips);
    void refreshClock();
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    QTimer *m_clock;
};
