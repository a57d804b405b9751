/*
 * Keeps window tests from hanging on modal windows and isolates each test process's settings and
 * environment. A repeating timer calls poll(), which looks for a modal window and either hands it
 * to the answer armed through onNextModal() or, after a time limit, closes and counts it. The
 * armed answer, the last notice and the stray count are file-level state, so they carry over from
 * one test function to the next. initBeforeApplication() must run before the QApplication is built
 * and initAfterApplication() after it, since the latter starts the timer.
 */
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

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
constexpr const char *FreshProcessVariable = "WRENPAD_TEST_FRESH_PROCESS";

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
    // The answer is taken out and cleared before it runs, because it may open another modal window
    // or arm the next answer. A nested event loop then re-enters poll() without running the same
    // answer twice.
    if (g_answer) {
        auto answer = std::move(g_answer);
        g_answer = nullptr;
        g_answered = true;
        answer(modal);
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A newly seen window restarts the clock. One first seen at 1000 ms is closed by the first
    // poll after 9000 ms.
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
        // Forgetting the window gives one that refused to close a fresh time limit, after which it
        // is counted again.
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
    // The web engine: Chromium will not start as root with its sandbox on, and only a test
    // process turns it off; there is no GPU, and nothing should go out to the network.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
}

void initAfterApplication()
{
    // Closing a test's last window must not end the event loops the test itself runs.
    QApplication::setQuitOnLastWindowClosed(false);
    g_settings = new QTemporaryDir;
    // Only QSettings objects created after these calls use the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_settings->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_settings->path());
    g_poll = new QTimer;
    g_poll->setInterval(20);
    QObject::connect(g_poll, &QTimer::timeout, poll);
    g_poll->start();
}

bool inFreshProcess()
{
    return qEnvironmentVariable(FreshProcessVariable) == QLatin1String(QTest::currentTestFunction());
}

int runInFreshProcess()
{
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FreshProcessVariable), function);
    // Passes on the platform in use here, so the child does not choose its own.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    // This wait runs no event loop, so poll() is idle meanwhile. It also returns false when the
    // child failed to start, which ends in -1 too.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        qWarning("%s did not end in its own process", qPrintable(function));
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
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
    // The limit of ten rounds keeps a window that refuses to close from looping forever.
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
        // Text and title are read before the click, which ends the box.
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
