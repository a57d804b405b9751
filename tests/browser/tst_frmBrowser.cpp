// The two browser windows in the frame, against pages served by the test on 127.0.0.1.
#include "FrameFixture.h"
#include "WebTestSupport.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "browser/frmBrowser.h"
#include "editing/frmDocument.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/StatusBar.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/web/WebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlatformSurfaceEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using testsupport::engineHelperProcesses;
using testsupport::engineLibraryLoaded;
using testsupport::LocalWebServer;

namespace {
// The text both windows show in the address box before an address is typed. It is edit text and
// not an entry of the list, so a window can show it while count() is 0.
const QString EndText = QString::fromUtf8("\u00AF\u00AF" "END!");
const QString DesignCaption = QStringLiteral("IE 5.0 based Browser");
const char *const HomeItem = "mnuDemoInternetHome";
const char *const MsItem = "mnuDemoInternetMs";
} // namespace

// Counts the native windows made for a widget since the watch began.
class NativeWindowWatch : public QObject {
public:
    // Watching starts here, so a native window the widget already has is not counted.
    explicit NativeWindowWatch(QWidget *w) { w->installEventFilter(this); }
    int created = 0;

protected:
    // Sees the widget's events before the widget does.
    bool eventFilter(QObject *, QEvent *e) override
    {
        // PlatformSurface is sent both when a native window has been made and when one is about to
        // go. Replacing a window therefore brings two events but adds 1 here, the comparison
        // counting as 0 or 1.
        created += e->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated;
        // False passes the event on, so that the widget still handles it and being watched changes
        // nothing.
        return false;
    }
};

// Drives the browser windows as a user would, through menu items, toolbar clicks and the Return
// key, and reads the outcome from the caption, the poll timer and the server's counts. The frame
// is made on first use by frame() and closed in cleanup(), so tests share no window. A load is
// complete for these tests when settled() finds the poll stopped, the browser idle and the caption
// as expected. To catch a load midway they ask for /slow, which the server holds until release().
class tst_frmBrowser : public QObject {
    Q_OBJECT

    // Each test has a server of its own: its requests are the only ones counted, and nothing
    // held open by an earlier test reaches it.
    std::unique_ptr<LocalWebServer> server;
    // Lives as long as the test object, so the path given to the registry in initTestCase() stays
    // valid for the whole run.
    QTemporaryDir regDir;

    // Returns the running frame, starting one if there is none. A test that closes the frame
    // itself therefore gets a new one from its next call.
    frmMain *frame()
    {
        // QVERIFY leaves the enclosing function with a bare return, which a function that returns
        // a value cannot have, hence the lambda. A failure is recorded, but this function still
        // goes on to its return.
        if (!Module1::MainForm)
            [&] { QVERIFY(testsupport::startFrame()); }();
        return Module1::MainForm;
    }
    // Finds a window by object name among the frame's child windows. Null means that no window has
    // the name, or that the one found is not a frmBrowser; tests use the null to show that a
    // window is gone.
    static frmBrowser *find(frmMain *f, const QString &name)
    {
        for (QMdiSubWindow *w : f->mdiArea()->subWindowList())
            if (w->objectName() == name)
                return qobject_cast<frmBrowser *>(w);
        return nullptr;
    }
    // Chooses the window's menu item and returns the window it shows.
    frmBrowser *open(const char *item)
    {
        frmMain *f = frame();
        QAction *a = f->menuItem(QLatin1String(item));
        [&] { QVERIFY(a); }();
        // The window is looked up straight after this call, with no wait between, so the menu item
        // has to have made or raised it by the time trigger() returns.
        a->trigger();
        // The texts are compared, not the pointers, because data-driven tests pass a copy made
        // from a QString. An item other than HomeItem is taken to mean frmMs.
        return find(f, QLatin1String(qstrcmp(item, HomeItem) == 0 ? "frmHome" : "frmMs"));
    }
    // The widget the engine draws the page into, once it is in the window.
    static QWidget *pageView(frmBrowser *w)
    {
        // Matches the class by name, which needs no Qt Quick header here. A view that is not yet
        // visible counts as absent, so a caller can poll until the result is no longer null.
        for (QWidget *c : w->brwWebBrowser->findChildren<QWidget *>())
            if (c->inherits("QQuickWidget") && c->isVisible())
                return c;
        return nullptr;
    }
    // Puts the text in at once instead of typing it, then presses Return, which is what starts the
    // navigation. It does not wait; visit() adds that.
    static void enterAddress(frmBrowser *w, const QString &text)
    {
        w->cboAddress->setEditText(text);
        w->cboAddress->setFocus();
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
    }
    // Clicks the real button on the toolbar, so the signal path from button to window is tested
    // too. A failed check leaves only this helper, and the calling test runs on to its next line.
    static void click(frmBrowser *w, const QString &key)
    {
        auto *button = qobject_cast<QToolButton *>(
            w->tbToolBar->widgetForAction(w->tbToolBar->Buttons(key)->action()));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits until the poll has stopped and the caption is settled.
    static bool settled(frmBrowser *w, const QString &caption, int ms = 15000)
    {
        // The three conditions must hold in the same look. The caption alone would not do: after a
        // Forward that is refused it reads "Page B" before and after, and it is the running poll
        // that keeps the wait from ending too early.
        if (QTest::qWaitFor([&] {
                return !w->timTimer->isActive() && !w->brwWebBrowser->Busy() && w->windowTitle() == caption;
            }, ms))
            return true;
        // After a time-out the caller's QVERIFY reports just a false result, so the state that was
        // reached is printed here.
        qWarning("caption %s, poll %d, busy %d", qPrintable(w->windowTitle()), w->timTimer->isActive(),
                 w->brwWebBrowser->Busy());
        return false;
    }
    // The title has to differ from the present caption if the wait is to prove that the new page
    // arrived, which is why the served pages have titles of their own.
    static bool visit(frmBrowser *w, const QString &url, const QString &title)
    {
        enterAddress(w, url);
        return settled(w, title);
    }

private slots:
    void initTestCase()
    {
        // The test environment lets the engine start, as root too.
        QVERIFY(WebBrowser::defaultEngineCheck(nullptr));
        QVERIFY(regDir.isValid());
        // Nothing in this class creates none.reg, so the registry is pointed at a file that does
        // not exist instead of one belonging to the user.
        registry::setRegistryFile(regDir.filePath("none.reg"));
    }
    // Every test starts as if alone in its run: no settings kept by an earlier frame, a new server.
    void init()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "wrenpad", "wrenpad").clear();
        server = std::make_unique<LocalWebServer>();
        QVERIFY(server->start());
    }
    // Runs after a failed test as well. The order matters: held requests are let go first, then
    // the engine hook is put back, then the frame with its browser windows is closed, and the
    // server goes last so that it outlives the windows that use it.
    void cleanup()
    {
        server->release();
        // The hook is static and would otherwise carry a replacement over into the tests that
        // follow.
        WebBrowser::canStartEngine = &WebBrowser::defaultEngineCheck;
        QVERIFY(testsupport::closeFrame());
        server.reset();
    }

    // Before any browser window of the process: the test runs in a process of its own.
    void editorStartsWithoutTheEngine()
    {
        // A loaded engine library stays with the process, so an earlier test would spoil the first
        // check. The ordinary run only starts a second process and judges it by its exit code; the
        // body below runs in that second process.
        if (!testsupport::inFreshProcess()) {
            QCOMPARE(testsupport::runInFreshProcess(), 0);
            return;
        }
        // Started: shown and active, with what start-up queued done.
        frmMain *f = frame();
        QVERIFY(f);
        // Has to come before open(), which is what brings the engine in.
        QVERIFY(!engineLibraryLoaded());
        QCOMPARE(engineHelperProcesses(), 0);
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        QVERIFY(w->brwWebBrowser->engineStarted());
        QVERIFY(engineLibraryLoaded());
        // The engine counts as started as soon as the window is open, but its helper processes
        // come up in their own time, so this check waits up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(engineHelperProcesses() > 0, 10000);
    }

    // The first page in a frame makes the toolkit replace the frame's native window. The frame
    // stays maximized where it was, with the focus, however small its remembered normal size.
    void frameKeepsItsStateWhenTheFirstPageArrives()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "wrenpad", "wrenpad").clear();
        // Both settings are saved before frame() is called, so the frame that starts next finds
        // them.
        SaveSetting("wrenpad", "Settings", "MainWidth", "3000");
        SaveSetting("wrenpad", "Settings", "MainHeight", "2500");
        frmMain *f = frame();
        QVERIFY(f);
        QTRY_VERIFY(f->isMaximized());
        // The window manager has placed it: its frame fills the screen's free area.
        QTRY_COMPARE(f->frameGeometry(), f->screen()->availableGeometry());
        const QRect maximized = f->geometry();
        const QRect normal = f->normalGeometry();
        // Without a normal size narrower than the maximized one, the check on the normal width
        // further down could not tell the two states apart.
        QVERIFY(maximized.width() > normal.width());
        // Installed once the frame is on screen, so its first native window is not part of the
        // count.
        NativeWindowWatch nativeWindows(f);
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        QVERIFY(w->brwWebBrowser->engineStarted());
        // The page's view enters the frame (where the toolkit can draw it, on a new native window),
        // the frame is shown again and has it back in front.
        QTRY_VERIFY(pageView(w) && f->windowHandle()->isExposed() && f->isActiveWindow());
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(nativeWindows.created, 1);
        QVERIFY(f->isMaximized());
        QCOMPARE(f->geometry(), maximized);
        // Restored, it would come back to a normal size, not to the whole screen.
        QVERIFY(f->normalGeometry().width() < maximized.width());
        QTRY_COMPARE(QApplication::activeWindow(), f);
        // Checked first because the next line hands the focus widget on, and it must not be null
        // there.
        QVERIFY(QApplication::focusWidget());
        QVERIFY(f->isAncestorOf(QApplication::focusWidget()));
    }

    // Places are in twips, 15 to a pixel. In both rows the hint ends where the page begins: 1320 +
    // 255 = 1575 for frmHome and 1200 + 255 = 1455 for frmMs. Both progress bars end at 8295: 7920
    // + 375 and 8040 + 255.
    void firstShowState_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QRectF>("hintPlace");
        QTest::addColumn<QPointF>("browserTopLeft");
        QTest::addColumn<QRectF>("progressPlace");
        QTest::newRow("frmHome") << HomeItem << "frmHome" << "http://www.wrenpad.example/"
                                 << QRectF(120, 1320, 4815, 255) << QPointF(45, 1575) << QRectF(0, 7920, 11655, 375);
        QTest::newRow("frmMs") << MsItem << "frmMs" << "http://www.microsoft.com/"
                               << QRectF(120, 1200, 4095, 255) << QPointF(45, 1455) << QRectF(0, 8040, 11775, 255);
    }
    // Checks a window as it first appears, before anything is typed or clicked, and then that
    // choosing the menu item again makes no second one.
    void firstShowState()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(QRectF, hintPlace);
        QFETCH(QPointF, browserTopLeft);
        QFETCH(QRectF, progressPlace);
        const int hitsBefore = server->hits("/a") + server->hits("/b") + server->hits("/c") + server->hits("/slow");
        frmBrowser *w = open(item.toLatin1().constData());
        QVERIFY(w);
        // Begins to record once the window is open. Together with Busy() it shows below that no
        // load begins or ends by itself.
        QSignalSpy loadsEnded(w->brwWebBrowser, &WebBrowser::DownloadComplete);
        QCOMPARE(w->objectName(), name);
        QVERIFY(w->isMaximized());
        QCOMPARE(frame()->mdiArea()->activeSubWindow(), w);
        QCOMPARE(w->windowTitle(), DesignCaption);
        QCOMPARE(w->cboAddress->currentText(), EndText);
        QCOMPARE(w->cboAddress->count(), 0);
        QVERIFY(w->cboAddress->isEditable());
        const TwipsPlace box = frmBrowser::placeOf(w->cboAddress);
        QCOMPARE(box.left, 50.0f);
        QCOMPARE(box.top, 330.0f);
        QCOMPARE(box.height, 315.0f);
        QCOMPARE(w->cboAddress->pos(), QPoint(twips::toPixelsX(50), twips::toPixelsY(330)));
        QCOMPARE(w->lblAddress->text(), QStringLiteral("&Address:"));
        QCOMPARE(w->lblAddress->buddy(), w->cboAddress);
        QVERIFY(!w->timTimer->isActive());
        // The interval is set although the timer is stopped: once an address is entered the poll
        // ticks every 5 ms.
        QCOMPARE(w->timTimer->interval(), 5);

        QStringList keys, tips;
        for (ToolbarButton *b : w->tbToolBar->buttons()) {
            keys << b->Key();
            tips << b->action()->toolTip();
            QCOMPARE(b->style(), ToolbarButton::Plain);
            QVERIFY(b->action()->icon().availableSizes().contains(QSize(24, 24)));
        }
        const QStringList expected = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};
        QCOMPARE(keys, expected);
        QCOMPARE(tips, expected);
        QCOMPARE(w->imlIcons.count(), 6);

        QCOMPARE(w->Label1->text(), hint);
        const TwipsPlace h = frmBrowser::placeOf(w->Label1);
        // The four values are joined into one rectangle, so a single comparison covers the place
        // and reports it whole.
        QCOMPARE(QRectF(h.left, h.top, h.width, h.height), hintPlace);
        const TwipsPlace p = frmBrowser::placeOf(w->ProgressBar1);
        QCOMPARE(QRectF(p.left, p.top, p.width, p.height), progressPlace);
        QCOMPARE(w->ProgressBar1->value(), 0);
        QCOMPARE(w->ProgressBar1->maximum(), 100);
        // Nothing of it shows while no page loads, and it lies beneath the page.
        QVERIFY(w->ProgressBar1->isHidden());
        // Sibling widgets are kept in stacking order, the later ones in front. A lower index for
        // the bar therefore means that the page covers it.
        const QObjectList stack = w->ProgressBar1->parentWidget()->children();
        QVERIFY(stack.indexOf(w->ProgressBar1) < stack.indexOf(w->brwWebBrowser));
        QCOMPARE(w->brwWebBrowser->pos(), QPoint(twips::toPixelsX(browserTopLeft.x()), twips::toPixelsY(browserTopLeft.y())));
        QVERIFY(w->StatusBar1->isVisible());

        // No page is requested by itself: watched for a while, no load begins or ends.
        QVERIFY(!QTest::qWaitFor([&] { return w->brwWebBrowser->Busy() || !loadsEnded.isEmpty(); }, 300));
        QVERIFY(w->brwWebBrowser->url().isEmpty());
        QCOMPARE(server->hits("/a") + server->hits("/b") + server->hits("/c") + server->hits("/slow"), hitsBefore);
        QCOMPARE(w->windowTitle(), DesignCaption);

        // Listed in the frame's Window menu by caption.
        QMenu *windowMenu = frame()->menu("mnuWindow");
        QVERIFY(windowMenu);
        // The menu is not opened, so its signal is sent by hand to have the window list brought up
        // to date before it is read.
        emit windowMenu->aboutToShow();
        QStringList listed;
        for (QAction *a : windowMenu->actions())
            if (a->objectName().startsWith("mnuWindowList"))
                listed << a->text();
        QVERIFY2(listed.contains(DesignCaption), qPrintable(listed.join('|')));

        // Showing it again brings up the same window.
        QVERIFY(open(item.toLatin1().constData()) == w);
        // Counts by name: a second window made by the repeated menu choice would give 2.
        int count = 0;
        for (QMdiSubWindow *s : frame()->mdiArea()->subWindowList())
            count += s->objectName() == name;
        QCOMPARE(count, 1);
    }

    // Both windows are open together, and both have a label with the mnemonic Alt+A. The key must
    // reach the box of the active window.
    void altAFocusesTheAddressBox()
    {
        frmBrowser *home = open(HomeItem);
        frmBrowser *ms = open(MsItem);
        QVERIFY(home && ms);
        frame()->activateWindow();
        // A bare X server has no window manager to hand out activation.
        if (!QTest::qWaitForWindowActive(frame(), 1000))
            QApplication::setActiveWindow(frame());
        QTRY_VERIFY(frame()->isActiveWindow());
        for (frmBrowser *w : {home, ms}) {
            frame()->mdiArea()->setActiveSubWindow(w);
            w->brwWebBrowser->setFocus();
            // The focus may rest on the browser widget or on a child inside it, so either is
            // accepted.
            QTRY_VERIFY(w->brwWebBrowser->hasFocus() || w->brwWebBrowser->isAncestorOf(QApplication::focusWidget()));
            // Sent to the widget that really has the focus, because the key has to work from
            // inside the page.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cboAddress));
            QCOMPARE(frame()->mdiArea()->activeSubWindow(), w); // never the other window's box
            QCOMPARE(w->cboAddress->currentText(), EndText);     // the key typed nothing
        }
    }

    void typedAddressGoesWorkingAtTheFirstTickThenToTheTitle()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        QStringList afterTicks;
        // Slots run in the order they were connected. The window connected its own handler while
        // it was being opened, so this one reads the caption that the tick has left behind.
        connect(w->timTimer, &QTimer::timeout, this, [&] { afterTicks << w->windowTitle(); });
        QSignalSpy done(w->brwWebBrowser, &WebBrowser::DownloadComplete);

        w->cboAddress->setFocus();
        // Selects the initial text so that the first key typed replaces it; otherwise the address
        // would be joined to it.
        w->cboAddress->lineEdit()->selectAll();
        QTest::keyClicks(w->cboAddress, server->url("/slow"));
        QCOMPARE(w->cboAddress->currentText(), server->url("/slow"));
        QVERIFY(!w->timTimer->isActive()); // typing alone does nothing
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
        QVERIFY(w->timTimer->isActive());

        QTRY_VERIFY(!afterTicks.isEmpty());
        QCOMPARE(afterTicks.first(), QStringLiteral("Working..."));
        // One held request means that the server has the page's request and has not answered, so
        // the load cannot end while the captions are watched.
        QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, 15000);
        // Tick after tick while the page is held, the caption stays.
        const int ticksBefore = afterTicks.size();
        // At 5 ms a tick, ten more ticks take about 50 ms.
        QTRY_VERIFY(afterTicks.size() >= ticksBefore + 10);
        // mid() leaves out the captions recorded before the request was held, so the loop judges
        // just the ticks that came during the load.
        for (const QString &caption : afterTicks.mid(ticksBefore))
            QCOMPARE(caption, QStringLiteral("Working..."));
        QCOMPARE(w->windowTitle(), QStringLiteral("Working..."));
        QVERIFY(w->timTimer->isActive());
        // The progress bar shows while the page loads, beneath the page, and goes with the load.
        QVERIFY(w->ProgressBar1->isVisible());
        server->release();
        QVERIFY(settled(w, QStringLiteral("Slow Page")));
        QVERIFY(done.count() >= 1);
        QVERIFY(w->ProgressBar1->isHidden());
        // Enter navigated exactly once, and nothing was added to the list.
        QCOMPARE(server->hits("/slow"), 1);
        QCOMPARE(w->cboAddress->count(), 0);
        QCOMPARE(w->cboAddress->currentText(), server->url("/slow"));
    }

    // The initial text names none of the test's pages, so no particular title is expected. What
    // counts is that the load ends, the poll stops and the caption takes the name the browser
    // reports.
    void enterOnTheUnchangedTextEndsInADownloadComplete()
    {
        frmBrowser *w = open(MsItem);
        QVERIFY(w);
        const int docs = frame()->childCount();
        QSignalSpy done(w->brwWebBrowser, &WebBrowser::DownloadComplete);
        w->cboAddress->setFocus();
        QTest::keyClick(w->cboAddress, Qt::Key_Return);
        QVERIFY(w->timTimer->isActive());
        QVERIFY(done.wait(20000));
        QTRY_VERIFY_WITH_TIMEOUT(!w->timTimer->isActive(), 20000);
        QCOMPARE(w->windowTitle(), w->brwWebBrowser->LocationName());
        QVERIFY(w->windowTitle() != DesignCaption);
        QCOMPARE(w->cboAddress->currentText(), EndText);
        QCOMPARE(w->cboAddress->count(), 0);
        // An equal count shows that Return opened no further window in the frame.
        QCOMPARE(frame()->childCount(), docs);
        QVERIFY(find(frame(), "frmMs") == w);
    }

    void backAndForwardThroughTwoPages()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        // A fresh window has nowhere to go back to: refused, and the next tick names what is shown.
        click(w, "Back");
        QVERIFY(w->timTimer->isActive());
        // The expected caption is read before the wait begins, so this also asks that the refused
        // Back leaves the shown location as it was.
        QVERIFY(settled(w, w->brwWebBrowser->LocationName()));
        QVERIFY(w->windowTitle() != DesignCaption);

        QVERIFY(visit(w, server->url("/a"), "Page A"));
        QVERIFY(visit(w, server->url("/b"), "Page B"));
        click(w, "Back");
        QVERIFY(w->timTimer->isActive());
        QVERIFY(settled(w, "Page A"));
        click(w, "Forward");
        QVERIFY(settled(w, "Page B"));
        click(w, "Forward"); // nothing further: refused, caption stays
        QVERIFY(settled(w, "Page B"));
    }

    void stopDuringASlowLoad()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        // Gives the window a finished page first, so that the stopped load is not the first one it
        // has had.
        QVERIFY(visit(w, server->url("/a"), "Page A"));
        QSignalSpy done(w->brwWebBrowser, &WebBrowser::DownloadComplete);
        enterAddress(w, server->url("/slow"));
        QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, 15000);
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Working..."));
        click(w, "Stop");
        // These checks follow the click with no wait between. Stop has to end the poll, end the
        // busy state and set the caption itself, not leave them to a later tick.
        QVERIFY(!w->timTimer->isActive());
        QVERIFY(!w->brwWebBrowser->Busy());
        QCOMPARE(w->windowTitle(), w->brwWebBrowser->LocationName());
        // The end of the load may be reported after the click. The checks are repeated after it,
        // because a late signal must neither restart the poll nor bring "Working..." back.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1, 15000);
        QCOMPARE(w->windowTitle(), w->brwWebBrowser->LocationName());
        QVERIFY(w->windowTitle() != QLatin1String("Working..."));
        QVERIFY(!w->timTimer->isActive());
        // Stop while idle changes nothing else.
        const QString caption = w->windowTitle();
        click(w, "Stop");
        QVERIFY(!w->timTimer->isActive());
        QCOMPARE(w->windowTitle(), caption);
    }

    // The expected value is the state of the poll right after the click. "back" in small letters
    // matches no button key and still expects a running poll: starting it does not depend on the
    // key being known, and only Stop ends it.
    void everyClickButStopLeavesThePollRunning_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("running");
        for (const char *k : {"Back", "Forward", "Refresh", "Home", "Search"})
            QTest::newRow(k) << k << true;
        QTest::newRow("a key of no button") << "back" << true;
        QTest::newRow("Stop") << "Stop" << false;
    }
    void everyClickButStopLeavesThePollRunning()
    {
        QFETCH(QString, key);
        QFETCH(bool, running);
        frmBrowser *w = open(MsItem);
        QVERIFY(w);
        QVERIFY(visit(w, server->url("/c"), "Page C"));
        // The poll must be at rest beforehand, or a running timer after the click would prove
        // nothing.
        QVERIFY(!w->timTimer->isActive());
        if (key == QLatin1String("back")) {
            // Keys compare with letter case counting: this one matches none.
            QAction action;
            ToolbarButton stray(key, ToolbarButton::Plain, &action, nullptr);
            // The stray button is not on the toolbar and cannot be clicked, so the handler is
            // called directly.
            w->tbToolBar_ButtonClick(&stray);
        } else {
            click(w, key);
        }
        // Read before the next tick can run.
        QCOMPARE(w->timTimer->isActive(), running);
        // Lets whatever the key began come to an end, so that the test does not finish in the
        // middle of a load.
        QTRY_VERIFY_WITH_TIMEOUT(!w->timTimer->isActive(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->brwWebBrowser->Busy(), 15000);
    }

    // The visits are interleaved on purpose. With a shared history, Back in the home window would
    // leave Page A, since the other window has been to two pages after it.
    void theTwoWindowsKeepTheirOwnHistoryAndCaption()
    {
        frmBrowser *home = open(HomeItem);
        frmBrowser *ms = open(MsItem);
        QVERIFY(home && ms && home != ms);
        QVERIFY(visit(home, server->url("/a"), "Page A"));
        QVERIFY(visit(ms, server->url("/b"), "Page B"));
        QVERIFY(visit(ms, server->url("/c"), "Page C"));
        click(ms, "Back");
        QVERIFY(settled(ms, "Page B"));
        QCOMPARE(home->windowTitle(), QStringLiteral("Page A"));
        QVERIFY(!home->timTimer->isActive());
        click(home, "Back"); // home has one page only
        QVERIFY(settled(home, "Page A"));
        QCOMPARE(ms->windowTitle(), QStringLiteral("Page B"));
        QCOMPARE(home->brwWebBrowser->url(), QUrl(server->url("/a")));
        QCOMPARE(ms->brwWebBrowser->url(), QUrl(server->url("/b")));
    }

    void layoutFollowsTheClientArea_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QSize>("frameSize");
        QTest::newRow("frmHome large") << HomeItem << QSize(1000, 700);
        QTest::newRow("frmHome small") << HomeItem << QSize(500, 380);
        QTest::newRow("frmMs large") << MsItem << QSize(900, 650);
    }
    void layoutFollowsTheClientArea()
    {
        QFETCH(QString, item);
        QFETCH(QSize, frameSize);
        frmBrowser *w = open(item.toLatin1().constData());
        QVERIFY(w);
        // Taken while the window has its first size, as the reference for a position that must not
        // change with later sizes.
        const QPoint browserPos = w->brwWebBrowser->pos();
        frame()->showNormal();
        frame()->resize(frameSize);
        QTRY_VERIFY(w->isMaximized());
        // The window's size less its widget's size is what the window's own border takes up.
        // Waiting for this equality makes sure the new layout has arrived before anything is
        // measured.
        QTRY_COMPARE(w->widget()->size(), frame()->mdiArea()->viewport()->size() - (w->size() - w->widget()->size()));
        // The first pass measures the maximized window and then restores it; the second measures
        // the restored one. The size of 436 by 342 is checked once, after the first pass.
        for (int i = 0; i < 2; ++i) {
            const float sw = w->ScaleWidth();
            const float sh = w->ScaleHeight();
            // Fixes the scale at 15 twips to a pixel. The restored width of 436 pixels gives 6540
            // twips, and so 6440 for the address box and the page.
            QCOMPARE(sw, float(w->widget()->width() * 15));
            QCOMPARE(frmBrowser::placeOf(w->cboAddress).width, sw - 100);
            QCOMPARE(w->brwWebBrowser->Width(), sw - 100);
            // The 1215 twips are the 81 pixels taken by the toolbar and the address strip, 36 +
            // 45, at 15 each. A further 100 are left free.
            QCOMPARE(w->brwWebBrowser->Height(), sh - 1215 - 100);
            QCOMPARE(w->brwWebBrowser->size(), QSize(twips::toPixelsX(sw - 100), twips::toPixelsY(sh - 1315)));
            QCOMPARE(w->cboAddress->width(), twips::toPixelsX(sw - 100));
            QCOMPARE(w->brwWebBrowser->pos(), browserPos); // left and top never move
            QCOMPARE(frmBrowser::placeOf(w->cboAddress).left, 50.0f);
            QCOMPARE(w->tbToolBar->geometry(), QRect(0, 0, w->widget()->width(), 36));
            QCOMPARE(w->picAddress->geometry(), QRect(0, 36, w->widget()->width(), 45));
            QCOMPARE(w->StatusBar1->geometry(), QRect(0, w->widget()->height() - 17, w->widget()->width(), 17));
            // The normal state too.
            w->showNormal();
            QTRY_VERIFY(!w->isMaximized());
            if (i == 0)
                QCOMPARE(w->widget()->size(), QSize(436, 342));
        }
    }

    void tinyOrMinimizedWindowSkipsRefusedSizes()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        w->showNormal();
        QTRY_VERIFY(!w->isMaximized());
        // The last accepted sizes, which have to survive a resize whose results would be negative.
        const float width = w->brwWebBrowser->Width();
        const float height = w->brwWebBrowser->Height();
        const float boxWidth = frmBrowser::placeOf(w->cboAddress).width;
        // Narrower than 100 twips and lower than the address bar: every size comes out negative.
        w->resize(w->width() - w->widget()->width() + 5, w->height() - w->widget()->height() + 60);
        // The resize added the window's border to the wanted inner size. Inside, 5 pixels are 75
        // twips, and 75 - 100 = -25 for the widths. The 60 pixels are 900 twips, and 900 - 1315 =
        // -415 for the height. Both are refused and the former values stay.
        QTRY_VERIFY(w->widget()->width() == 5 && w->widget()->height() == 60);
        QCOMPARE(w->brwWebBrowser->Width(), width);
        QCOMPARE(w->brwWebBrowser->Height(), height);
        QCOMPARE(frmBrowser::placeOf(w->cboAddress).width, boxWidth);
        // Only the height refused: the widths still follow.
        w->resize(w->width() - w->widget()->width() + 300, w->height() - w->widget()->height() + 60);
        QTRY_COMPARE(w->widget()->width(), 300);
        // 300 pixels are 4500 twips, so the widths are accepted although the height is still
        // refused: one refusal does not hold back the other sizes.
        QCOMPARE(w->brwWebBrowser->Width(), 4500.0f - 100);
        QCOMPARE(frmBrowser::placeOf(w->cboAddress).width, 4500.0f - 100);
        QCOMPARE(w->brwWebBrowser->Height(), height);

        // The frame shrinks while the window is minimized and the window is maximized afterwards,
        // so it passes through the smallest layouts and must come out as the same window.
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        frame()->showNormal();
        frame()->resize(120, 90);
        // The frame has taken the smallest size it allows.
        QTRY_COMPARE(frame()->size(), QSize(120, 90).expandedTo(frame()->minimumSize()));
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        QVERIFY(find(frame(), "frmHome") == w);
    }

    void closingAndReopeningGivesAFreshWindow()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        QVERIFY(visit(w, server->url("/a"), "Page A"));
        // Becomes null when the window is destroyed. That tells a window that was really deleted
        // from one that was merely hidden.
        QPointer<frmBrowser> old(w);
        w->close();
        QTRY_VERIFY(old.isNull());
        QVERIFY(!find(frame(), "frmHome"));
        frmBrowser *again = open(HomeItem);
        QVERIFY(again);
        QCOMPARE(again->windowTitle(), DesignCaption);
        QCOMPARE(again->cboAddress->currentText(), EndText);
        QVERIFY(!again->timTimer->isActive());
        QVERIFY(again->brwWebBrowser->url().isEmpty());
        // Back in the new window must not lead to Page A, which would mean that the history of the
        // closed window had been kept.
        click(again, "Back");
        QVERIFY(settled(again, again->brwWebBrowser->LocationName()));
        QVERIFY(again->windowTitle() != QLatin1String("Page A"));
    }

    void closingTheFrameDuringALoad()
    {
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        enterAddress(w, server->url("/slow"));
        // Makes sure the request is open at the server when the frame closes; otherwise the test
        // might close an idle window.
        QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, 15000);
        QPointer<frmBrowser> gone(w);
        frame()->close();
        QTRY_VERIFY(Module1::MainForm.isNull());
        // Checked without waiting: once the frame is gone, its browser window must be gone with
        // it.
        QVERIFY(gone.isNull());
        // The answer is let go after the window has been destroyed, so it arrives with nobody left
        // to show it.
        server->release();
        // The old load is over on both sides before the next frame starts.
        QTRY_COMPARE(server->openRequests(), 0);
        // The next frame's browser works as before.
        frmBrowser *again = open(HomeItem);
        QVERIFY(again);
        QCOMPARE(again->windowTitle(), DesignCaption);
        QVERIFY(visit(again, server->url("/a"), "Page A"));
    }

    void cascadeAndTileArrangeTheBrowserWindows()
    {
        frmBrowser *home = open(HomeItem);
        frmBrowser *ms = open(MsItem);
        QVERIFY(home && ms);
        for (const char *item : {"mnuWindowCascade", "mnuWindowTileHorizontal"}) {
            frame()->menuItem(item)->trigger();
            // Both windows open maximized, and arranging them has to bring them out of that state
            // before their places mean anything.
            QTRY_VERIFY(!home->isMaximized() && !ms->isMaximized());
            QVERIFY(home->geometry() != ms->geometry());
            QVERIFY(home->isVisible() && ms->isVisible());
            for (frmBrowser *w : {home, ms})
                QCOMPARE(w->brwWebBrowser->Width(), w->ScaleWidth() - 100);
            // Gives the next arrangement a maximized window to start from again.
            home->showMaximized();
        }
    }

    void engineThatCannotStartLeavesEverythingElseWorking()
    {
        // Replaced before the frame and the window are made, so the window meets the refusal when
        // it first asks for the engine. The reason given here is the text expected in the message
        // label below.
        WebBrowser::canStartEngine = [](QString *why) {
            *why = QStringLiteral("The web engine cannot start here.");
            return false;
        };
        frmMain *f = frame();
        QVERIFY(f);
        const int children = f->childCount();
        const int hitsBefore = server->hits("/a");
        frmBrowser *w = open(HomeItem);
        QVERIFY(w);
        // The window opens and is counted like any other even though it has no engine.
        QCOMPARE(f->childCount(), children + 1);
        QVERIFY(!w->brwWebBrowser->engineStarted());
        auto *message = w->brwWebBrowser->findChild<QLabel *>("engineMessage");
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->text(), QStringLiteral("The web engine cannot start here."));
        enterAddress(w, server->url("/a"));
        // Without an engine the browser reports about:blank, and the poll still has to stop by
        // itself with that as the caption.
        QVERIFY(settled(w, QStringLiteral("about:blank")));
        for (const char *key : {"Back", "Home", "Refresh", "Stop"})
            click(w, key);
        QVERIFY(settled(w, QStringLiteral("about:blank")));
        // An unchanged count shows that the address entered never reached the server.
        QCOMPARE(server->hits("/a"), hitsBefore);
        w->close();
        QTRY_COMPARE(f->childCount(), children);
        bool documentLeft = false;
        // The loop goes through all the windows and remembers whether one of them is a document,
        // which must still be there after the browser window has closed.
        for (QMdiSubWindow *s : f->mdiArea()->subWindowList())
            documentLeft |= qobject_cast<frmDocument *>(s) != nullptr;
        QVERIFY(documentLeft);
    }
};

WRENPAD_TEST_MAIN(tst_frmBrowser)
#include "tst_frmBrowser.moc"

