#pragma once
// Shared helpers for the window tests: answering modal windows from a timer, a watchdog
// against stray modal windows, and a private settings folder.
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

namespace testsupport {

// Sets up a test process: settings in a private folder, Qt's own dialogs, shared GL contexts,
// the web engine's environment.
// Call from main() before the QApplication exists (WRENPAD_TEST_MAIN does).
void initBeforeApplication();
void initAfterApplication();

// Arms an answer for the next modal window: when one shows, `answer` runs with it.
// Call before the action that raises the window.
void onNextModal(std::function<void(QWidget *)> answer);
// True when an armed answer has run since it was armed.
bool modalAnswered();
// Closes every modal window still up (reject), so a failing test never hangs the suite.
void closeStrayModals();
// The text of the last QMessageBox answered by answerNotice(), and the answer itself.
QString lastNoticeText();
QString lastNoticeTitle();
void answerNotice(QWidget *modal); // records text and title, presses OK
void armNoticeCloser();             // onNextModal(answerNotice)

// Watchdog: any modal window up for `seconds` without an armed answer is closed and counted.
int strayModalCount();

QString settingsDir();

// For what holds only before anything else ran in a process (a test function alone in its run):
// runInFreshProcess() runs the current test function again, alone in a new process of this test
// program, and returns that process's exit code (its failures; -1 when it did not end).
// inFreshProcess() is true in that process.
bool inFreshProcess();
int runInFreshProcess();

} // namespace testsupport

#define WRENPAD_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        testsupport::initBeforeApplication();                                                      \
        QApplication app(argc, argv);                                                              \
        testsupport::initAfterApplication();                                                       \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int rc = QTest::qExec(&tc, argc, argv);                                              \
        /* A modal window nobody answered fails the run, even when the watchdog closed it. */      \
        if (testsupport::strayModalCount() > 0) {                                                  \
            qCritical("%d stray modal window(s) were closed by the watchdog",                      \
                      testsupport::strayModalCount());                                             \
            return rc ? rc : 1;                                                                    \
        }                                                                                          \
        return rc;                                                                                 \
    }
