/*
 * Undoes a maximize after it has happened: an event filter, owned by the window it watches, sees
 * the state change and queues a return to normal size.
 */
#include "NoMaximize.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace info {

namespace {
class MaximizeRefuser : public QObject {
public:
    explicit MaximizeRefuser(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMaximized()) {
            // Not from within the state change itself.
            QPointer<QWidget> window(m_window);
            // The state is tested again when the timer fires, as the window may have been restored
            // or deleted by then.
            QTimer::singleShot(0, this, [window] {
                if (window && window->isMaximized())
                    window->showNormal();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};
} // namespace

void refuseMaximize(QWidget *window)
{
    window->installEventFilter(new MaximizeRefuser(window));
}

} // namespace info
