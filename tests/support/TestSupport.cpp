#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace testsupport {

namespace {
QTemporaryDir *g_settings = nullptr;
std::function<void(QWidget *)> g_answer;
bool g_answered = false;
QString g_noticeText, g_noticeTitle;
int g_strays = 0;
QTimer *g_poll = nullptr;
QWidget *g_seenModal = nullptr;
qint64 g_seenSince = 0;
constexpr int WatchdogMs = 8000;

void poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        // Offscreen, a modal window may not be the active one yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) { modal = w; break; }
    }
    if (!modal) {
        g_seenModal = nullptr;
        return;
    }
    if (g_answer) {
        auto answer = std::move(g_answer);
        g_answer = nullptr;
        g_answered = true;
        answer(modal);
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (modal != g_seenModal) {
        g_seenModal = modal;
        g_seenSince = now;
    } else if (now - g_seenSince > WatchdogMs) {
        ++g_strays;
        qWarning("watchdog: closing a stray modal window '%s'", qPrintable(modal->windowTitle()));
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
        g_seenModal = nullptr;
    }
}
} // namespace

void initBeforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
}

void initAfterApplication()
{
    // Closing a test's last window must not end the event loops the test itself runs.
    QApplication::setQuitOnLastWindowClosed(false);
    g_settings = new QTemporaryDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_settings->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_settings->path());
    g_poll = new QTimer;
    g_poll->setInterval(20);
    QObject::connect(g_poll, &QTimer::timeout, poll);
    g_poll->start();
}

QString settingsDir()
{
    return g_settings ? g_settings->path() : QString();
}

void onNextModal(std::function<void(QWidget *)> answer)
{
    g_answered = false;
    g_answer = std::move(answer);
}

bool modalAnswered()
{
    return g_answered;
}

void closeStrayModals()
{
    for (int i = 0; i < 10; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
        QCoreApplication::processEvents();
    }
}

QString lastNoticeText() { return g_noticeText; }
QString lastNoticeTitle() { return g_noticeTitle; }

void answerNotice(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        g_noticeText = box->text();
        g_noticeTitle = box->windowTitle();
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
    } else {
        g_noticeText.clear();
        g_noticeTitle = modal->windowTitle();
        modal->close();
    }
}

void armNoticeCloser()
{
    g_noticeText.clear();
    g_noticeTitle.clear();
    onNextModal(answerNotice);
}

int strayModalCount()
{
    return g_strays;
}

} // namespace testsupport
