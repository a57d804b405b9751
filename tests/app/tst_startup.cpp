// Start-up order and the splash window.
#include "TestSupport.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "editing/frmDocument.h"
#include "WrenpadVersion.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QtTest>

namespace {
// Watches start-up: what exists when the first child window and the frame are shown.
class StartupWatcher : public QObject {
public:
    bool frameShown = false;
    // Starts as true, so the check on the splash can't pass merely because no frame was ever seen.
    bool splashAliveAtFrameShow = true;
    // -1 tells a frame that was never shown from one shown with no children.
    int childrenAtFrameShow = -1;
    // Also serves as the mark that a document has been seen: while it is empty, the next document
    // shown is taken as the first.
    QString firstCaption;
    bool mainFormSetAtFirstChild = false;
    bool frameLinkSetAtFirstChild = false;

protected:
    // Installed on the application, so it sees the events of its objects before they do. It only
    // takes notes and returns false, which lets the event go on to its receiver.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto *doc = qobject_cast<frmDocument *>(o); doc && firstCaption.isEmpty()) {
                firstCaption = doc->Caption();
                mainFormSetAtFirstChild = !Module1::MainForm.isNull();
                // The second term is needed because two null pointers would compare equal and pass
                // for a link.
                frameLinkSetAtFirstChild = mainFrame() == Module1::MainForm.data() && mainFrame();
            }
            if (auto *frame = qobject_cast<frmMain *>(o); frame && !frameShown) {
                frameShown = true;
                // Cleared first, then set again if a splash is found among the top-level widgets.
                // One that is merely hidden still counts as alive.
                splashAliveAtFrameShow = false;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (qobject_cast<frmSplash *>(w))
                        splashAliveAtFrameShow = true;
                childrenAtFrameShow = frame->childCount();
            }
        }
        return false;
    }
};
} // namespace

// Runs the real start-up once under a StartupWatcher, then looks at the splash window by itself.
// Only startupOrder() goes through Module1::Main(); the splash tests build their own frmSplash and
// need no frame.
class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void startupOrder()
    {
        StartupWatcher watcher;
        // The order of events can't be read from the end state, so the watcher must be in place
        // before Main() runs. It is removed before the checks, as a failed one returns and
        // destroys it.
        qApp->installEventFilter(&watcher);
        Module1::Main();
        qApp->removeEventFilter(&watcher);

        QVERIFY(watcher.frameShown);
        QVERIFY(!watcher.splashAliveAtFrameShow);
        QCOMPARE(watcher.childrenAtFrameShow, 1);
        QCOMPARE(watcher.firstCaption, QStringLiteral("Document 1"));
        QVERIFY(watcher.mainFormSetAtFirstChild);
        QVERIFY(watcher.frameLinkSetAtFirstChild);

        frmMain *frame = Module1::MainForm;
        QVERIFY(frame);
        QVERIFY(frame->isMaximized() || frame->windowState() & Qt::WindowMaximized);
        auto *doc = qobject_cast<frmDocument *>(frame->activeChild());
        QVERIFY(doc);
        QCOMPARE(doc->Caption(), QStringLiteral("Document 1"));
        QVERIFY(doc->isMaximized());
        frame->close();
        // Waits until the frame is gone, so the splash tests begin without one.
        QTRY_VERIFY(Module1::MainForm.isNull());
    }

    void splashTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("product name") << "lblProductName" << "wrenpad";
        QTest::newRow("version") << "lblVersion" << "Version " WRENPAD_VERSION;
        QTest::newRow("platform") << "lblPlatform" << "All versions of windows above 3x";
    }
    // Finds the labels by object name and leaves the splash hidden, since the texts are set
    // without showing it.
    void splashTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        frmSplash splash;
        auto *label = splash.findChild<QLabel *>(control);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
    }

    // This platform's fonts are wider than the designer's: every text still fits in the window.
    void splashTextsFitTheWindow()
    {
        frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        auto *frame = splash.findChild<QFrame *>("fraMainFrame");
        QVERIFY(frame);
        for (QLabel *label : frame->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            // A label's position is relative to its parent, so it is mapped to the splash before
            // it is compared with the window's rectangle.
            const QRect place(label->mapTo(&splash, QPoint(0, 0)), label->size());
            QVERIFY2(splash.rect().contains(place), qPrintable(label->objectName()));
            // A label that wraps may run over several lines, so only those on a single line have
            // to fit their text into their own width.
            if (!label->wordWrap())
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                         qPrintable(label->objectName()));
        }
    }

    void splashIsAFramelessCentredWindowThatIgnoresClicks()
    {
        frmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        // A splash-type window has no task-bar entry.
        QCOMPARE(splash.windowType(), Qt::SplashScreen);
        QCOMPARE(splash.size(), QSize(497, 314)); // 7455 x 4710 twips at 96 DPI
        const QRect screen = splash.screen()->geometry();
        // One pixel of slack, because the centre of a rectangle is rounded to a whole pixel when a
        // side has an even length, such as 314.
        QVERIFY(qAbs(splash.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(splash.geometry().center().y() - screen.center().y()) <= 1);

        QTest::mouseClick(&splash, Qt::LeftButton);
        QTest::keyClick(&splash, Qt::Key_Escape);
        // Gives a close that was only queued by the click or the key time to take effect before
        // visibility is checked.
        QTest::qWait(50);
        QVERIFY(splash.isVisible());
    }
};

WRENPAD_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
