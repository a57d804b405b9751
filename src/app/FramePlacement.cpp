#include "FramePlacement.h"

#include "Module1.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>

namespace {

const QString SettingsSection = QStringLiteral("Settings");

struct Key {
    const char *name;
    double defaultValue;
};
const Key MainLeft = {"MainLeft", FramePlacement::DefaultLeft};
const Key MainTop = {"MainTop", FramePlacement::DefaultTop};
const Key MainWidth = {"MainWidth", FramePlacement::DefaultWidth};
const Key MainHeight = {"MainHeight", FramePlacement::DefaultHeight};

// A single-precision number of twips as text; a whole number is written without a point.
QString singleText(double value)
{
    const float f = float(value);
    if (std::isfinite(f) && std::fabs(f) < 1e9f && std::floor(f) == f)
        return QString::number(qint64(f));
    return QString::number(double(f), 'g', 7);
}

QRect virtualScreenTwips()
{
    QRect r;
    if (QScreen *s = QGuiApplication::primaryScreen())
        r = s->virtualGeometry();
    if (r.isEmpty())
        r = QRect(0, 0, 1024, 768);
    return QRect(int(twips::fromPixelsX(r.x())), int(twips::fromPixelsY(r.y())),
                 int(twips::fromPixelsX(r.width())), int(twips::fromPixelsY(r.height())));
}

double read(const Key &key, double lowest, double highest)
{
    const QString stored = GetSetting(Module1::appTitle(), SettingsSection, QString::fromLatin1(key.name),
                                      QString::number(key.defaultValue));
    return FramePlacement::parse(stored, key.defaultValue, lowest, highest);
}

void write(const Key &key, double value)
{
    SaveSetting(Module1::appTitle(), SettingsSection, QString::fromLatin1(key.name), singleText(value));
}

} // namespace

FramePlacement::FramePlacement(QWidget *frame) : QObject(frame), m_frame(frame)
{
    frame->installEventFilter(this);
    m_settleTimer.setInterval(SettleStepMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &FramePlacement::applyPendingOuter);
}

double FramePlacement::parse(const QString &stored, double defaultValue, double lowest, double highest)
{
    bool ok = false;
    const float v = stored.trimmed().toFloat(&ok);
    if (!ok || std::isnan(v))
        return defaultValue;
    return std::clamp(double(v), lowest, highest);
}

QSize FramePlacement::decoration() const
{
    const QMargins m = m_frame->windowHandle() ? m_frame->windowHandle()->frameMargins() : QMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FramePlacement::load()
{
    const QRect screen = virtualScreenTwips();
    // A stored value that is not a number takes its key's default; one that is absurd is
    // brought within what the screen can hold.
    const double left = read(MainLeft, screen.left(), screen.left() + screen.width() - LeastSize);
    const double top = read(MainTop, screen.top(), screen.top() + screen.height() - LeastSize);
    m_frame->winId();
    const QSize frameDecoration = decoration();
    const QSize least = m_frame->minimumSizeHint().expandedTo(QSize(1, 1)) + frameDecoration;
    const double minWidth
        = std::min(std::max(LeastSize, twips::fromPixelsX(least.width(), m_frame)), double(screen.width()));
    const double minHeight
        = std::min(std::max(LeastSize, twips::fromPixelsY(least.height(), m_frame)), double(screen.height()));
    const double width = read(MainWidth, minWidth, screen.width());
    const double height = read(MainHeight, minHeight, screen.height());

    // The values are the outer frame's; the frame decoration is known once a window manager has
    // framed the window, and is zero before.
    const QRect outer(twips::toPixelsX(left, m_frame), twips::toPixelsY(top, m_frame),
                      twips::toPixelsX(width, m_frame), twips::toPixelsY(height, m_frame));
    m_frame->move(outer.topLeft());
    m_frame->resize(outer.size() - frameDecoration);
    // Not framed yet: when the frame is first restored, its outer placement is set again with
    // the decoration then known, so that a restored frame stands exactly where it was stored.
    m_pendingOuter = frameDecoration.isNull() ? outer : QRect();
}

void FramePlacement::save()
{
    if (m_frame->windowState() & Qt::WindowMinimized)
        return;
    const QRect outer = m_frame->frameGeometry();
    write(MainLeft, twips::fromPixelsX(outer.x(), m_frame));
    write(MainTop, twips::fromPixelsY(outer.y(), m_frame));
    write(MainWidth, twips::fromPixelsX(outer.width(), m_frame));
    write(MainHeight, twips::fromPixelsY(outer.height(), m_frame));
}

void FramePlacement::applyPendingOuter()
{
    const bool normal = !(m_frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    if (!m_pendingOuter.isValid() || !normal) {
        // Maximized again before the placement settled: the next restore tries anew.
        m_settleTimer.stop();
        return;
    }
    if (m_settleClock.hasExpired(SettleMs)) {
        m_pendingOuter = QRect();
        m_settleTimer.stop();
        return;
    }
    const QSize frameDecoration = decoration();
    if (!m_frame->isVisible() || frameDecoration.isNull() || m_frame->frameGeometry() == m_pendingOuter)
        return;
    m_frame->resize(m_pendingOuter.size() - frameDecoration);
    m_frame->move(m_pendingOuter.topLeft());
}

bool FramePlacement::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *window = m_frame->windowHandle();
    if (window && watched == window) {
        if (m_kept.valid && event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            QTimer::singleShot(0, this, &FramePlacement::restoreKeptState);
        }
    }
    if (watched == m_frame) {
        const QEvent::Type type = event->type();
        if (m_pendingOuter.isValid() && type == QEvent::WindowStateChange) {
            // The frame is restored: the window manager frames the normal window in its own
            // time, and its frame differs from a maximized one's (the margins are known late).
            // For a moment the outer frame is set again whenever it is not the stored one.
            const auto *change = static_cast<QWindowStateChangeEvent *>(event);
            const Qt::WindowStates special = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
            if ((change->oldState() & special) && !(m_frame->windowState() & special)) {
                m_settleClock.start();
                m_settleTimer.start();
            }
        } else if (type == QEvent::PlatformSurface) {
            keepStateAcrossNewWindow(event);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FramePlacement::keepStateAcrossNewWindow(QEvent *event)
{
    // The toolkit replaces the frame's native window when the first child that draws through
    // OpenGL enters it (a web page); the new window would come up in the normal state and
    // without the focus.
    const auto type = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
    if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        if (!m_frame->isVisible())
            return;
        m_kept.valid = true;
        m_kept.state = m_frame->windowState();
        m_kept.focus = QApplication::focusWidget();
    } else if (type == QPlatformSurfaceEvent::SurfaceCreated && m_kept.valid) {
        // Before the new window is mapped: it takes the frame's state from the start, and the
        // focus comes back once it shows.
        if (QWindow *window = m_frame->windowHandle()) {
            window->setWindowStates(m_kept.state);
            window->installEventFilter(this);
        }
    }
}

void FramePlacement::restoreKeptState()
{
    if (!m_kept.valid)
        return;
    const Kept kept = m_kept;
    m_kept = Kept();
    if (m_frame->windowState() != kept.state)
        m_frame->setWindowState(kept.state);
    m_frame->activateWindow();
    if (kept.focus)
        kept.focus->setFocus();
}
