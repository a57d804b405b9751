#pragma once
// The frame's placement: the four values in the settings store, read at load and written at
// unload, and the frame's state kept whole while the toolkit frames or re-creates its window.
#include "platform/Twips.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;

class FramePlacement : public QObject {
public:
    // Twips: the defaults of the four values, and the least width or height a stored value gives.
    static constexpr double DefaultLeft = 1000, DefaultTop = 1000, DefaultWidth = 6500, DefaultHeight = 6500;
    static constexpr double LeastSize = twips::PerInch;

    explicit FramePlacement(QWidget *frame);

    // Places the frame, in its normal state, where the store says.
    void load();
    // Writes the frame's outer placement unless it is minimized.
    void save();

    // A stored value as a number: the default when it is none, else brought within [lowest, highest].
    static double parse(const QString &stored, double defaultValue, double lowest, double highest);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window manager's frame around the client area; empty until the window is framed.
    QSize decoration() const;
    void applyPendingOuter();
    void keepStateAcrossNewWindow(QEvent *event);
    void restoreKeptState();

    QWidget *m_frame;
    QRect m_pendingOuter; // the stored outer placement, until the frame stands there
    QElapsedTimer m_settleClock; // started when the frame is restored
    QTimer m_settleTimer;
    static constexpr int SettleMs = 1500, SettleStepMs = 50;

    // What the frame had when the toolkit replaced its native window.
    struct Kept {
        bool valid = false;
        Qt::WindowStates state;
        QPointer<QWidget> focus;
    } m_kept;
};
