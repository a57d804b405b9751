// The main frame: texts, menu tree, toolbar layout, placement, numbering, View and Window.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/StatusBar.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/VbError.h"
#include "WrenpadVersion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QWindow>
#include <QtTest>

// Checks the main frame from its menus and bars through to its child windows and its stored
// placement. Tests of static content build an frmMain on the stack and inspect it, while tests
// that need a live window with a document go through start() and finish(). The placement tests
// share the settings store, so they clear it before the frame starts and read the result through
// normalOuter(), which hides the difference between running with and without a window manager.
// Closing windows and changing focus or geometry may finish later in the event loop, which is why
// such steps are followed by a QTRY_ check.
class tst_frmMain : public QObject {
    Q_OBJECT

    frmMain *start()
    {
        frmMain *f = testsupport::startFrame();
        // QVERIFY returns from the enclosing function on failure, with no value, so it can't stand
        // directly in a function that returns a pointer. The lambda takes that return; the failure
        // is recorded and start() still goes on to return f.
        [&] { QVERIFY(f); }();
        return f;
    }
    // The argument is not used, since closeFrame() takes no frame. A failure here returns from
    // finish() only, not from the test that called it.
    void finish(frmMain *) { QVERIFY(testsupport::closeFrame()); }
    // Empties the user's native store for wrenpad, so that a placement test sees just what it
    // writes itself. Call it before start(), because the stored placement is applied as the frame
    // comes up. The temporary QSettings is destroyed at the end of the statement, which also
    // writes the change out.
    static void clearSettings()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "wrenpad", "wrenpad").clear();
    }
    // The frame's outer placement in the normal state, while it shows maximized. A window
    // manager frames a maximized window otherwise than a normal one, and in its own time: there
    // the frame is restored, and its placement read once it has settled.
    static QRect normalOuter(frmMain *f)
    {
        // Under xcb, margins that are all zero mean that nothing has put a frame around the
        // window, as on a bare Xvfb. windowHandle() exists only once the frame has a native
        // window, so call this after start().
        const bool windowManager = QGuiApplication::platformName() == QLatin1String("xcb")
                                   && !f->windowHandle()->frameMargins().isNull();
        if (!windowManager) {
            // normalGeometry() is the client area without its frame. The differences are zero or
            // negative at the left and top and zero or positive at the right and bottom, so
            // adjusted() grows the rectangle outwards by the margins.
            const QRect frame = f->frameGeometry(), client = f->geometry();
            return f->normalGeometry().adjusted(frame.left() - client.left(), frame.top() - client.top(),
                                                frame.right() - client.right(), frame.bottom() - client.bottom());
        }
        // This branch leaves the frame restored, while the one above leaves it maximized. A caller
        // that needs a certain state afterwards has to set it itself.
        f->showNormal();
        QRect last;
        QElapsedTimer unchanged;
        unchanged.start();
        // Polls until the frame has been out of the maximized state with the same geometry for 500
        // ms. A new rectangle, or a frame still maximized, restarts the clock. The wait ends after
        // 5 seconds at the latest and its result is not looked at, so a frame that never settles
        // shows up as a wrong rectangle in the caller's comparison.
        QTest::qWaitFor([&] {
            const QRect now = f->frameGeometry();
            if (now != last || f->isMaximized()) {
                last = now;
                unchanged.restart();
            }
            return unchanged.hasExpired(500);
        }, 5000);
        return f->frameGeometry();
    }
    // Lists the titles in creation order, so the expected lists don't depend on which child is
    // active or in front.
    static QStringList documentCaptions(frmMain *f)
    {
        QStringList out;
        for (QMdiSubWindow *w : f->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            out << w->windowTitle();
        return out;
    }

private slots:
    // Qt Test runs this after each test function and each data row, even when a failed check has
    // left the test early with its frame open. It also runs after tests that never started a frame
    // or have already closed it, so closeFrame() has to succeed with nothing open.
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    // One row per menu entry, named after the entry itself. An empty parent means that the entry
    // sits on the menu bar, and an empty key sequence means that the item must have no shortcut,
    // not that the shortcut goes unchecked.
    void menuTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        const QKeySequence none;
        struct Row { const char *name, *parent, *caption; QKeySequence key; };
        const Row rows[] = {
            {"mnuFile", "", "&File", none},
            {"mnuFileNew", "mnuFile", "&New", QKeySequence("Ctrl+N")},
            {"mnuFileOpen", "mnuFile", "&Open Doc", QKeySequence("Ctrl+O")},
            {"mnuFileOzdoc", "mnuFile", "Open Zxo", none},
            {"mnuFileSave", "mnuFile", "&Save Doc", none},
            {"mnuFileZdoc", "mnuFile", "Save Zxo", none},
            {"mnuFileSaveAs", "mnuFile", "Save Doc &As...", none},
            {"mnuFileZdocas", "mnuFile", "Save Zxo As", none},
            {"mnuFileProperties", "mnuFile", "Propert&ies", none},
            {"mnuFilePageSetup", "mnuFile", "Page Set&up...", none},
            {"mnuFilePrint", "mnuFile", "&Print...", none},
            {"mnuFileExit", "mnuFile", "E&xit", none},
            {"mnuEdit", "", "&Edit", none},
            {"mnuEditUndo", "mnuEdit", "&Undo", none},
            {"mnuEditCut", "mnuEdit", "Cu&t", QKeySequence("Ctrl+X")},
            {"mnuEditCopy", "mnuEdit", "&Copy", QKeySequence("Ctrl+C")},
            {"mnuEditPaste", "mnuEdit", "&Paste", QKeySequence("Ctrl+V")},
            {"mnuView", "", "&View", none},
            {"mnuViewToolbar", "mnuView", "&Toolbar", none},
            {"mnuViewStatusBar", "mnuView", "Status &Bar", none},
            {"mnuWindow", "", "&Window", none},
            {"mnuWindowNewWindow", "mnuWindow", "&New Window", none},
            {"mnuWindowCascade", "mnuWindow", "&Cascade", none},
            {"mnuWindowTileHorizontal", "mnuWindow", "Tile &Horizontal", none},
            {"mnuWindowTileVertical", "mnuWindow", "Tile &Vertical", none},
            {"mnuWindowArrangeIcons", "mnuWindow", "&Arrange Icons", none},
            {"mnuHelp", "", "&Help", none},
            {"mnuHelpAbout", "mnuHelp", "About", none},
            {"mnuHelpWhat", "mnuHelp", "&What's New?", none},
            {"mnuWord", "", "W&ord Perfect Editor DEMO", none},
            {"mnuWordOpen", "mnuWord", "&Open WPD", none},
            {"mnuWordSave", "mnuWord", "&Save WPD", none},
            {"mnuWordSaveas", "mnuWord", "S&ave WPD As", none},
            {"mnuDemo", "", "&zarvin DEMOs", none},
            {"mnuDemoScan", "mnuDemo", "&Scanners", none},
            {"mnuDemoScanDrives", "mnuDemoScan", "&Drives", none},
            {"mnuDemoScanDir", "mnuDemoScan", "&Current wrenpad DIR", none},
            {"mnuDemoInternet", "mnuDemo", "&Internet Utilities", none},
            {"mnuDemoInternetHome", "mnuDemoInternet", "&HomePage Browser", none},
            {"mnuDemoInternetMs", "mnuDemoInternet", "&Microsoft Homepage browser", none},
            {"mnuDemoInternetAiglon", "mnuDemoInternet", "&Aiglon Web Server", none},
            {"mnuDemoUpdate", "mnuDemo", "&Updaters", none},
            {"mnuDemoUpdateText", "mnuDemoUpdate", "&Text Editor Updater", none},
        };
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.name << r.parent << QString::fromUtf8(r.caption) << r.key;
    }
    void menuTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        // The frame is never shown. An action's isEnabled() and isVisible() are its own
        // properties, so they can be checked without a window on the screen.
        frmMain frame;
        QAction *item = frame.menuItem(name);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut(), shortcut);
        QVERIFY(item->isEnabled());
        QVERIFY(item->isVisible());
        // Its place in the tree, in order.
        const QList<QAction *> siblings = parent.isEmpty() ? frame.menuBar()->actions()
                                                           : frame.menu(parent)->actions();
        // This proves only that the item is under the right parent. Order is checked for the bar
        // and the File menu in menuOrderFollowsTheTree().
        QVERIFY(siblings.contains(item));
    }

    // Compares whole lists of object names, so an added, missing or moved entry fails. A separator
    // in the File menu would fail too, as it is an action of its own in actions().
    void menuOrderFollowsTheTree()
    {
        frmMain frame;
        QStringList bar;
        for (QAction *a : frame.menuBar()->actions())
            bar << a->objectName();
        QCOMPARE(bar, QStringList({"mnuFile", "mnuEdit", "mnuView", "mnuWindow", "mnuHelp", "mnuWord", "mnuDemo"}));
        QStringList file;
        for (QAction *a : frame.menu("mnuFile")->actions())
            file << a->objectName();
        QCOMPARE(file, QStringList({"mnuFileNew", "mnuFileOpen", "mnuFileOzdoc", "mnuFileSave", "mnuFileZdoc",
                                    "mnuFileSaveAs", "mnuFileZdocas", "mnuFileProperties", "mnuFilePageSetup",
                                    "mnuFilePrint", "mnuFileExit"}));
    }

    void frameTextsAndBars()
    {
        frmMain frame;
        // The version is joined in from WRENPAD_VERSION by the compiler, so a new version number
        // needs no change here, but any other change to the title does.
        QCOMPARE(frame.windowTitle(),
                 QStringLiteral("Text Editor " WRENPAD_VERSION " FULL version complete with zxo file support (zdoc is a thing of the past)"));
        QStringList layout;
        // Separators are written as a bar, so the comparison fixes the grouping of the buttons as
        // well as their order.
        for (QAction *a : frame.tbToolBar->actions())
            layout << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(layout, QStringList({"New", "Open", "Save", "|", "Print", "|", "Cut", "Copy", "Paste", "|", "Bold",
                                      "Italic", "Underline", "|", "Align Left", "Center", "Align Right"}));
        for (ToolbarButton *b : frame.tbToolBar->buttons()) {
            // The tool tip is the button's key, the same text that Buttons() looks it up by.
            // Renaming a key therefore changes what the user reads.
            QCOMPARE(b->action()->toolTip(), b->Key());
            QVERIFY(!b->action()->icon().isNull());
            QCOMPARE(b->Value(), 0);
        }
        // Thirteen pictures match the thirteen buttons in the layout above, separators left out.
        // The keys are counted from 1, so 13 is the last valid index.
        QCOMPARE(frame.imlToolbarIcons.count(), 13);
        QCOMPARE(frame.imlToolbarIcons.key(1), QStringLiteral("New"));
        QCOMPARE(frame.imlToolbarIcons.key(13), QStringLiteral("Align Right"));
        QCOMPARE(frame.tbToolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);

        QLabel *status = frame.sbStatusBar->panel("Status");
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Status"));
        QVERIFY(frame.sbStatusBar->panel("sbDate"));
        // Date and time change with the clock, so the test asks only that the panels are filled as
        // soon as the frame is built, without waiting for a timer.
        QVERIFY(!frame.sbStatusBar->panel("sbDate")->text().isEmpty());
        QVERIFY(!frame.sbStatusBar->panel("sbTime")->text().isEmpty());
        // No context menu can hide a bar behind the View menu's back.
        QCOMPARE(frame.tbToolBar->contextMenuPolicy(), Qt::PreventContextMenu);
        QCOMPARE(frame.sbStatusBar->contextMenuPolicy(), Qt::PreventContextMenu);
    }

    // A plain button has to read 0 again after it was triggered, while the alignment buttons act
    // as a group in which pressing one releases the other. The group must also allow no button
    // pressed at all, which an ordinary exclusive group refuses.
    void plainButtonsDoNotLatchAndAlignmentIsAGroup()
    {
        frmMain frame;
        frame.show();
        Toolbar *tb = frame.tbToolBar;
        tb->Buttons("Cut")->action()->trigger();
        QCOMPARE(tb->Buttons("Cut")->Value(), 0);
        tb->Buttons("Center")->action()->trigger();
        QCOMPARE(tb->Buttons("Center")->Value(), 1);
        tb->Buttons("Center")->action()->trigger(); // clicking a pressed group button keeps it
        QCOMPARE(tb->Buttons("Center")->Value(), 1);
        tb->Buttons("Align Right")->action()->trigger();
        QCOMPARE(tb->Buttons("Center")->Value(), 0);
        QCOMPARE(tb->Buttons("Align Right")->Value(), 1);
        tb->Buttons("Align Right")->setValue(0); // a mixed selection releases all three
        QCOMPARE(tb->Buttons("Align Left")->Value() + tb->Buttons("Center")->Value()
                     + tb->Buttons("Align Right")->Value(), 0);
    }

    // Document numbers come from a counter that only goes up. Document 2 is closed, yet the next
    // window is Document 3. File New, New Window, the toolbar button and Ctrl+N all draw on the
    // same counter, so six windows are made, five remain, and DocumentCount reads 6.
    void numberingAcrossNewNewWindowToolbarAndClosedWindows()
    {
        frmMain *f = start();
        QCOMPARE(documentCaptions(f), QStringList({"Document 1"}));
        f->menuItem("mnuFileNew")->trigger();
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 2"));
        f->activeChild()->close();
        // The child may leave the list only when the event loop runs, so the count is waited for
        // before the next window is made.
        QTRY_COMPARE(f->childCount(), 1);
        f->menuItem("mnuFileNew")->trigger();
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 3"));
        f->menuItem("mnuWindowNewWindow")->trigger();
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 4"));
        // Clicks the widget that the toolbar made for the action, so the path from mouse to action
        // is tested and not just the action's trigger.
        QTest::mouseClick(f->tbToolBar->widgetForAction(f->tbToolBar->Buttons("New")->action()), Qt::LeftButton);
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 5"));
        // The key goes to the widget that has the focus inside the active child, as a user's
        // would, and to the frame if there is none.
        QTest::keyClick(f->activeChild()->focusWidget() ? f->activeChild()->focusWidget() : f, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 6"));
        QCOMPARE(f->DocumentCount, 6);
        QCOMPARE(documentCaptions(f), QStringList({"Document 1", "Document 3", "Document 4", "Document 5", "Document 6"}));
        QVERIFY(f->activeChild()->isMaximized());
        finish(f);
    }

    // With the counter at INT_MAX one more step would overflow a signed int.
    // CreateDocumentWindow() must throw before it changes anything: the counter keeps its value
    // and no half-made child stays in the workspace.
    void counterOverflowMakesNoWindow()
    {
        frmMain frame;
        frame.DocumentCount = INT_MAX;
        QVERIFY_THROWS_EXCEPTION(vb::Error, frame.CreateDocumentWindow());
        QCOMPARE(frame.DocumentCount, INT_MAX);
        QCOMPARE(frame.childCount(), 0);
    }

    void windowMenuListsChildrenAndActivates()
    {
        frmMain *f = start();
        f->menuItem("mnuFileNew")->trigger();
        QMenu *windowMenu = f->menu("mnuWindow");
        // The entries are named mnuWindowList1, mnuWindowList2 and so on. Waiting for the second
        // one makes sure that the list has caught up with the new window before it is read.
        QTRY_VERIFY(windowMenu->findChild<QAction *>("mnuWindowList2"));
        QStringList listed;
        QAction *first = nullptr;
        for (QAction *a : windowMenu->actions())
            if (a->objectName().startsWith("mnuWindowList")) {
                listed << a->text();
                if (!first)
                    first = a;
                // Document 2 was made last and is active, so it alone may carry the check.
                QCOMPARE(a->isChecked(), a->text() == QStringLiteral("Document 2"));
            }
        QCOMPARE(listed, QStringList({"Document 1", "Document 2"}));
        first->trigger();
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 1"));
        f->activeChild()->setWindowTitle("/tmp/renamed.doc");
        // The entry is looked up afresh on each try and not through the pointer in first, so the
        // test doesn't depend on the old action surviving an update of the list.
        QTRY_COMPARE(windowMenu->findChild<QAction *>("mnuWindowList1")->text(), QStringLiteral("/tmp/renamed.doc"));
        finish(f);
    }

    // The menu's check mark and the bar's visibility must change together, off and on again. The
    // frame is really shown here, because a widget's isVisible() is false as long as its window is
    // hidden.
    void viewTogglesKeepCheckAndVisibilityInStep()
    {
        frmMain *f = start();
        for (const char *name : {"mnuViewToolbar", "mnuViewStatusBar"}) {
            QWidget *bar = qstrcmp(name, "mnuViewToolbar") == 0 ? static_cast<QWidget *>(f->tbToolBar)
                                                                 : static_cast<QWidget *>(f->sbStatusBar);
            QAction *item = f->menuItem(name);
            QVERIFY(item->isChecked());
            QVERIFY(bar->isVisible());
            item->trigger();
            QVERIFY(!item->isChecked());
            QVERIFY(!bar->isVisible());
            item->trigger();
            QVERIFY(item->isChecked());
            QVERIFY(bar->isVisible());
        }
        finish(f);
    }

    // The four arranging commands stay enabled with an empty workspace, so they have to cope with
    // a child count of zero. The test passes if they return and no window has appeared.
    void arrangingWithNoChildWindowDoesNothing()
    {
        frmMain *f = start();
        f->activeChild()->close();
        QTRY_COMPARE(f->childCount(), 0);
        for (const char *name : {"mnuWindowCascade", "mnuWindowTileHorizontal", "mnuWindowTileVertical",
                                 "mnuWindowArrangeIcons"})
            f->menuItem(name)->trigger();
        QCOMPARE(f->childCount(), 0);
        finish(f);
    }

    // Three documents are open, the first from start() and two added. Tiling horizontally gives
    // windows of full width stacked one above the other; tiling vertically gives full height side
    // by side.
    void tileStacksOrSetsSideBySide()
    {
        frmMain *f = start();
        f->menuItem("mnuFileNew")->trigger();
        f->menuItem("mnuFileNew")->trigger();
        const QRect area = f->mdiArea()->viewport()->rect();
        f->menuItem("mnuWindowTileHorizontal")->trigger();
        QList<QMdiSubWindow *> ws = f->mdiArea()->subWindowList();
        QSet<int> tops;
        for (QMdiSubWindow *w : ws) {
            QVERIFY(!w->isMaximized());
            QCOMPARE(w->width(), area.width());
            // The one pixel of slack covers the remainder of the division. With an area 400 high,
            // 400 / 3 is 133, and heights from 132 to 134 pass.
            QVERIFY(qAbs(w->height() - area.height() / 3) <= 1);
            tops.insert(w->y());
        }
        // Three different tops mean that no two windows share a row, which the size checks alone
        // would not show.
        QCOMPARE(tops.size(), 3);
        f->menuItem("mnuWindowTileVertical")->trigger();
        QSet<int> lefts;
        for (QMdiSubWindow *w : ws) {
            QCOMPARE(w->height(), area.height());
            QVERIFY(qAbs(w->width() - area.width() / 3) <= 1);
            lefts.insert(w->x());
        }
        QCOMPARE(lefts.size(), 3);
        // Two of the three are minimized, and Arrange Icons must line them up along the bottom
        // edge of the workspace without putting one on the other.
        ws.at(0)->showMinimized();
        ws.at(1)->showMinimized();
        f->menuItem("mnuWindowArrangeIcons")->trigger();
        QCOMPARE(ws.at(0)->geometry().bottom(), area.bottom());
        QCOMPARE(ws.at(1)->geometry().bottom(), area.bottom());
        QVERIFY(ws.at(0)->x() != ws.at(1)->x());
        // Cascade runs here with two children minimized and one tiled. Nothing is measured
        // afterwards; the frame only has to get through it and close.
        f->menuItem("mnuWindowCascade")->trigger();
        finish(f);
    }

    // Ctrl+N twice, then Window > Cascade from the keyboard.
    void cascadeLeavesEveryWindowASizeToWorkIn()
    {
        frmMain *f = start();
        // The focus widget is asked for again on each pass, because a new document takes the focus
        // from the one before it.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(f->childCount(), 3);
        // Alt+W and then C are the mnemonics in "&Window" and "&Cascade". Moving an ampersand in
        // either caption breaks this path even though the menu item still works.
        QTest::keyClick(f, Qt::Key_W, Qt::AltModifier);
        QMenu *windowMenu = f->menu("mnuWindow");
        QTRY_VERIFY(windowMenu->isVisible());
        QTest::keyClick(windowMenu, Qt::Key_C);
        QTRY_VERIFY(!windowMenu->isVisible());
        const QRect area = f->mdiArea()->viewport()->rect();
        QSet<int> lefts;
        for (QMdiSubWindow *w : f->mdiArea()->subWindowList()) {
            QTRY_VERIFY(!w->isMaximized());
            // A window must be at least a third of the workspace in both directions. Multiplying
            // by 3 avoids the rounding of a division: in an area 1000 wide, 334 passes with 1002
            // and 333 fails with 999.
            QVERIFY2(w->width() * 3 >= area.width() && w->height() * 3 >= area.height(),
                     qPrintable(QStringLiteral("%1 x %2 in %3 x %4").arg(w->width()).arg(w->height())
                                    .arg(area.width()).arg(area.height())));
            QVERIFY(area.contains(w->geometry()));
            lefts.insert(w->x());
        }
        QCOMPARE(lefts.size(), 3);
        // Each caption shows: the active window is in front, the others step out behind it.
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 3"));
        finish(f);
    }

    // Children open maximized, so a new one has never had a normal size from the user. Restoring
    // it must still give a usable window, not a tiny one.
    void restoringAMaximizedChildGivesASizeToWorkIn()
    {
        frmMain *f = start();
        f->menuItem("mnuFileNew")->trigger();
        QMdiSubWindow *w = f->activeChild();
        QVERIFY(w->isMaximized());
        w->showNormal();
        const QRect area = f->mdiArea()->viewport()->rect();
        QTRY_VERIFY2(w->width() * 3 >= area.width() && w->height() * 3 >= area.height(),
                     qPrintable(QStringLiteral("%1 x %2").arg(w->width()).arg(w->height())));
        // Tiled, maximized and restored again: the tile was not a size of its own.
        f->menuItem("mnuWindowTileVertical")->trigger();
        w->showMaximized();
        w->showNormal();
        // Asks for two thirds of the width, less one pixel for rounding. With two documents a tile
        // is half the area, so in an area 900 wide the restored window needs 599 and a remembered
        // tile of 450 would fail.
        QTRY_VERIFY(w->width() * 3 >= area.width() * 2 - 3);
        finish(f);
    }

    // Both key sequences must step through the children in the same way, so the test runs once for
    // each.
    void frameKeysCloseAndMoveBetweenChildWindows_data()
    {
        QTest::addColumn<QKeySequence>("next");
        QTest::newRow("Ctrl+F6") << QKeySequence(Qt::CTRL | Qt::Key_F6);
        QTest::newRow("Ctrl+Tab") << QKeySequence(Qt::CTRL | Qt::Key_Tab);
    }
    void frameKeysCloseAndMoveBetweenChildWindows()
    {
        QFETCH(QKeySequence, next);
        frmMain *f = start();
        f->menuItem("mnuFileNew")->trigger();
        f->menuItem("mnuFileNew")->trigger();
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 3"));
        QString shown = f->activeChild()->windowTitle();
        QSet<QString> visited{shown};
        for (int i = 0; i < 2; ++i) {
            QTest::keySequence(QApplication::focusWidget(), next);
            // Waits for the title to change before the next key is sent. Otherwise the second key
            // could arrive while the first step is still under way.
            QTRY_VERIFY(f->activeChild()->windowTitle() != shown);
            shown = f->activeChild()->windowTitle();
            visited.insert(shown);
        }
        // Starting from Document 3, two steps must reach both other windows. Keys that merely
        // swapped between the two latest would leave only two titles in the set.
        QCOMPARE(visited.size(), 3);
        // Each child is left with the text box focused, so the keys go on working.
        QVERIFY(qobject_cast<RichTextBox *>(QApplication::focusWidget()));
        // Read before the key is sent, as another child becomes active once this one has closed.
        const QString closing = f->activeChild()->windowTitle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_COMPARE(f->childCount(), 2);
        QVERIFY(!documentCaptions(f).contains(closing));
        finish(f);
    }

    void windowListChecksTheActiveChildOnly()
    {
        frmMain *f = start();
        f->menuItem("mnuFileNew")->trigger();
        QMenu *windowMenu = f->menu("mnuWindow");
        QTRY_VERIFY(windowMenu->findChild<QAction *>("mnuWindowList2"));
        auto *first = windowMenu->findChild<QAction *>("mnuWindowList1");
        auto *second = windowMenu->findChild<QAction *>("mnuWindowList2");
        // An entry that is not checkable shows no box at all.
        QVERIFY(!first->isCheckable());
        QVERIFY(second->isCheckable() && second->isChecked());
        first->trigger();
        // Both entries are found again by name after the switch, since the list may have been
        // rebuilt and the earlier pointers may no longer be valid.
        QTRY_VERIFY(windowMenu->findChild<QAction *>("mnuWindowList1")
                    && windowMenu->findChild<QAction *>("mnuWindowList1")->isChecked());
        QVERIFY(!windowMenu->findChild<QAction *>("mnuWindowList2")->isCheckable());
        finish(f);
    }

    // Runs the frame twice. The first run checks the defaults, moves the window and exits through
    // the menu; the second must come up maximized with the saved rectangle as its normal
    // placement.
    void placementRoundTrip()
    {
        clearSettings();
        frmMain *f = start();
        // First start: the defaults as the normal placement.
        QCOMPARE(normalOuter(f), QRect(67, 67, 433, 433)); // 1000, 1000, 6500 x 6500 twips
        // Needed even after normalOuter(), which without a window manager leaves the frame
        // maximized.
        f->showNormal();
        f->setGeometry(QRect(120, 90, 640, 480));
        QTRY_COMPARE(f->geometry(), QRect(120, 90, 640, 480));
        const QRect outer = f->frameGeometry();
        f->menuItem("mnuFileExit")->trigger();
        QTRY_VERIFY(Module1::MainForm.isNull());
        // What is saved is the outer frame in twips, 15 to a pixel at 96 DPI. With no frame
        // margins, a left edge of 120 is stored as 1800 and a width of 640 as 9600.
        QCOMPARE(GetSetting("wrenpad", "Settings", "MainLeft"), QString::number(outer.x() * 15));
        QCOMPARE(GetSetting("wrenpad", "Settings", "MainWidth"), QString::number(outer.width() * 15));
        QCOMPARE(GetSetting("wrenpad", "Settings", "MainHeight"), QString::number(outer.height() * 15));

        f = start();
        QVERIFY(f->isMaximized());
        QCOMPARE(normalOuter(f), outer);
        finish(f);
    }

    // A minimized frame has no placement worth keeping, so the exit must leave the store alone.
    // MainLeft is seeded to catch an overwrite, and MainTop is left out to catch a new key:
    // reading it must give back the fallback "absent".
    void minimizedExitWritesNothing()
    {
        clearSettings();
        SaveSetting("wrenpad", "Settings", "MainLeft", "4321");
        frmMain *f = start();
        f->showMinimized();
        QTRY_VERIFY(f->windowState() & Qt::WindowMinimized);
        f->menuItem("mnuFileExit")->trigger();
        QTRY_VERIFY(Module1::MainForm.isNull());
        QCOMPARE(GetSetting("wrenpad", "Settings", "MainLeft"), QStringLiteral("4321"));
        QCOMPARE(GetSetting("wrenpad", "Settings", "MainTop", "absent"), QStringLiteral("absent"));
    }

    // Runs seven stored texts against a position and a size. Text that is no number, empty text
    // and nan take the default, while numbers that are infinite, huge or negative are brought into
    // range. A fraction such as 6500.5 is valid and must be kept.
    void badStoredPlacementTakesDefaultOrIsBroughtOnScreen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("expected"); // -1: anything within the screen
        for (const char *key : {"MainLeft", "MainWidth"}) {
            const double def = qstrcmp(key, "MainLeft") == 0 ? 1000 : 6500;
            const QByteArray k(key);
            QTest::newRow(k + " abc") << key << "abc" << def;
            QTest::newRow(k + " empty") << key << "" << def;
            QTest::newRow(k + " nan") << key << "nan" << def;
            QTest::newRow(k + " inf") << key << "inf" << -1.0;
            QTest::newRow(k + " 1e30") << key << "1e30" << -1.0;
            QTest::newRow(k + " -1200") << key << "-1200" << -1.0;
            QTest::newRow(k + " 6500.5") << key << "6500.5" << 6500.5;
        }
    }
    void badStoredPlacementTakesDefaultOrIsBroughtOnScreen()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(double, expected);
        clearSettings();
        // MainTop and MainHeight get sound values of their own, so the test can tell one replaced
        // key from a placement that was thrown away as a whole.
        SaveSetting("wrenpad", "Settings", "MainTop", "2000");
        SaveSetting("wrenpad", "Settings", "MainHeight", "5000");
        SaveSetting("wrenpad", "Settings", key, stored);
        frmMain *f = start();
        const QRect normal = normalOuter(f);
        const QRect screen = f->screen()->virtualGeometry();
        const int px = key == "MainLeft" ? normal.x() : normal.width();
        // The expected value is in twips and converted like the stored one: a default of 1000
        // becomes 67 pixels and 6500 becomes 433. A negative value marks the rows where only the
        // range is checked.
        if (expected >= 0)
            QCOMPARE(px, twips::toPixelsX(expected));
        else
            QVERIFY2(px >= (key == "MainLeft" ? screen.left() : 1) && px <= screen.left() + screen.width(),
                     qPrintable(QString::number(px)));
        // One bad key leaves the others as stored.
        QCOMPARE(normal.y(), twips::toPixelsY(2000));
        QCOMPARE(normal.height(), twips::toPixelsY(5000));
        finish(f);
    }
};

// The .moc include that follows has to stay, because the class with Q_OBJECT is defined in this
// source file and not in a header.
WRENPAD_TEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
