// What's New, the drive and directory demonstrations, the Aiglon picture and the updater notice.
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "TestSupport.h"
#include "WrenpadVersion.h"
#include "info/FrmAiglon.h"
#include "info/InfoWindows.h"
#include "info/frmAbout.h"
#include "info/frmDir.h"
#include "info/frmDrive.h"
#include "info/frmWhat.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

using Show = void (*)();

// Finds an open window by object name, or gives null. A hidden window does not count, while a
// minimized one does, since Qt still calls it visible.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

// Counts hidden windows too, unlike visibleWindow(), so a second copy that was created but not
// shown, or closed but not yet destroyed, is noticed. Each comparison adds 0 or 1.
int windowsNamed(const QString &name)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->objectName() == name;
    return n;
}

// Whether a label's whole text is inside its place, as the label lays it out.
bool textFits(const QLabel *label)
{
    // Only the size matters, so the rectangle is placed at the origin.
    const QRect place(QPoint(0, 0), label->contentsRect().size());
    // Measures with the label's own alignment and wrapping. Without the wrap flag a long text
    // would be measured as unwrapped lines and seem too wide.
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = label->fontMetrics().boundingRect(place, flags, label->text());
    return place.contains(needed);
}

// Turns a window name from a data row into the function that opens it. A name not listed here
// falls through to the Aiglon window, so a new window needs a line of its own.
Show showerFor(const QString &window)
{
    if (window == "frmAbout") return info::showAbout;
    if (window == "frmWhat") return info::showWhat;
    if (window == "frmDrive") return info::showDrive;
    if (window == "frmDir") return info::showDir;
    return info::showAiglon;
}

// What the window manager lets the user do with a window (_NET_WM_ALLOWED_ACTIONS); empty where
// there is no X server or no window manager.
QString allowedActions(QWidget *w)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                      QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    p.waitForFinished(5000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Output without a single action name, as when the property is not set yet or xprop could not
    // run, becomes an empty string, which lets a caller poll until the list is there.
    return out.contains(QLatin1String("_NET_WM_ACTION_")) ? out : QString();
}

bool windowManagerRuns()
{
    // The property below exists on X11 only, so on another platform plugin the answer is no
    // without starting a process.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QProcess p;
    // A window manager that follows the EWMH standard sets this property on the root window, and
    // xprop then prints it as a window id.
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().contains("window id");
}

} // namespace

// The windows have no parent and are found by object name among the application's top-level
// widgets, so a window left over from one test would be met by the next. cleanup() is what keeps
// the tests apart.
class tst_InfoWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void textsAreTheDesignTexts_data();
    void textsAreTheDesignTexts();
    void releaseNotesAndPicture();
    void windowKinds_data();
    void windowKinds();
    void windowsWithoutAMaximizeButtonCannotBeMaximized_data();
    void windowsWithoutAMaximizeButtonCannotBeMaximized();
    void showingAgainBringsTheSameWindowForward_data();
    void showingAgainBringsTheSameWindowForward();
    void driveButtonsShowTheirNotices_data();
    void driveButtonsShowTheirNotices();
    void dirButtonsAndListsDoNothingElse();
    void listsShowThisMachine();
    void driveListAlwaysHoldsTheRoot_data();
    void driveListAlwaysHoldsTheRoot();
    void updaterShowsItsNoticeEveryTime();
};

// Runs after every data row. Modal dialogs go first, since they block the windows behind them.
void tst_InfoWindows::cleanup()
{
    testsupport::closeStrayModals();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (QStringList{"frmAbout", "frmWhat", "frmDrive", "frmDir", "FrmAiglon"}.contains(w->objectName()))
            w->close();
    // A window with WA_DeleteOnClose is only scheduled for deletion by close(). Delivering those
    // events now destroys it before the next test counts or looks up windows by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_InfoWindows::textsAreTheDesignTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the caption
    QTest::addColumn<QString>("text");

    // Names the row after window and control, with "caption" for an empty control: "frmDrive
    // caption", "frmDrive Label1".
    auto row = [](const char *window, const char *control, const char *text) {
        QTest::addRow("%s %s", window, *control ? control : "caption")
            << QString(window) << QString(control) << QString::fromUtf8(text);
    };
    row("frmAbout", "", "About wrenpad");
    row("frmAbout", "lblTitle", "wrenpad");
    // The version is joined to the text at compile time, so WRENPAD_VERSION has to be a string
    // literal.
    row("frmAbout", "lblVersion", "Version " WRENPAD_VERSION);
    row("frmAbout", "lblDisclaimer", "Get version 6 (version " WRENPAD_VERSION " update) FREE before 2003.");
    row("frmAbout", "cmdOK", "OK");
    // The ampersand marks the shortcut letter and is part of what text() returns, so it belongs in
    // the expected value.
    row("frmAbout", "cmdSysInfo", "&System Info...");
    row("frmWhat", "", "What's New in the world of zarvin text editors???");
    row("frmDrive", "", "zarvin DEMOs> Scanners> Drives");
    row("frmDrive", "Label1", "Windows has detected these drives on your system:");
    row("frmDrive", "Command1", "Format");
    row("frmDrive", "Command2", "Browse");
    row("frmDrive", "Command3", "DELETE!");
    row("frmDrive", "Command4", "Add compressed drive (Fat16 drives ONLY)");
    row("frmDir", "", "zarvin DEMOs> Scanners> Current Directory");
    row("frmDir", "Label1", "This is how the program would look and work if it was active:");
    row("frmDir", "Command1", "OpenDIR");
    row("frmDir", "Command2", "NewDIR");
    row("frmDir", "Command3", "KillDIR");
    row("frmDir", "Command4", "BranchDrive");
    row("frmDir", "Command5", "NewFile");
    row("frmDir", "Command6", "OpenFile");
    row("frmDir", "Command7", "KillFile");
    row("FrmAiglon", "", "Aiglon Web Server");
}

void tst_InfoWindows::textsAreTheDesignTexts()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, text);
    showerFor(window)();
    QWidget *w = visibleWindow(window);
    QVERIFY(w);
    // An empty control name means the window title. Otherwise a label of that name is tried first,
    // then a button; a name that fits neither fails with that name in the message.
    if (control.isEmpty()) {
        QCOMPARE(w->windowTitle(), text);
    } else if (auto *label = w->findChild<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
    } else {
        auto *button = w->findChild<QPushButton *>(control);
        QVERIFY2(button, qPrintable(control));
        QCOMPARE(button->text(), text);
    }
}

void tst_InfoWindows::releaseNotesAndPicture()
{
    info::showWhat();
    auto *what = qobject_cast<frmWhat *>(visibleWindow("frmWhat"));
    QVERIFY(what);
    // The length stands for the full text, so a cut or changed release note shows up without
    // repeating it here. An intended edit of the text has to change this number as well.
    QCOMPARE(what->Label1->text().size(), 1508);
    QVERIFY(what->Label1->wordWrap());
    QVERIFY(textFits(what->Label1));

    info::showAiglon();
    auto *aiglon = qobject_cast<FrmAiglon *>(visibleWindow("FrmAiglon"));
    QVERIFY(aiglon);
    QCOMPARE(aiglon->Label1->text().size(), 149);
    QVERIFY(textFits(aiglon->Label1));
    QCOMPARE(aiglon->Image1->pixmap().size(), QSize(399, 262));
    // At 15 twips to the pixel, 360 / 15 = 24, 600 / 15 = 40, 5985 / 15 = 399 and 3930 / 15 = 262.
    QCOMPARE(aiglon->Image1->geometry(), QRect(24, 40, 399, 262)); // 360, 600, 5985 x 3930 twips
}

void tst_InfoWindows::windowKinds_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("maximizable");
    QTest::newRow("frmWhat") << "frmWhat" << QSize(471, 239) << true;
    QTest::newRow("frmDrive") << "frmDrive" << QSize(312, 213) << false;
    QTest::newRow("frmDir") << "frmDir" << QSize(430, 299) << false;
    QTest::newRow("FrmAiglon") << "FrmAiglon" << QSize(445, 312) << true;
}

// Ordinary, sizeable top-level windows without a parent, in the task bar.
void tst_InfoWindows::windowKinds()
{
    QFETCH(QString, window);
    QFETCH(QSize, client);
    QFETCH(bool, maximizable);
    showerFor(window)();
    QWidget *w = visibleWindow(window);
    QVERIFY(w);
    QVERIFY(!w->parentWidget());
    QCOMPARE(w->windowType(), Qt::Window);
    // Closing must destroy the window, so that the next show creates a new one, and the window
    // must count among those that keep the application running.
    QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(w->testAttribute(Qt::WA_QuitOnClose));
    // size() leaves out the window frame, so this compares the client area alone.
    QCOMPARE(w->size(), client);
    // Equal minimum and maximum sizes would make the window fixed.
    QVERIFY(w->minimumSize() != w->maximumSize());
    const Qt::WindowFlags f = w->windowFlags();
    // Without CustomizeWindowHint the window has the default buttons, minimize among them; with
    // it, each button must be asked for by its own flag.
    QVERIFY(!(f & Qt::CustomizeWindowHint) || (f & Qt::WindowMinimizeButtonHint));
    // The same rule for maximize: it is missing only when the hint is set and the maximize flag is
    // not, which is what frmDrive and frmDir are expected to have.
    QCOMPARE(!(f & Qt::CustomizeWindowHint) || (f & Qt::WindowMaximizeButtonHint), maximizable);
}

void tst_InfoWindows::windowsWithoutAMaximizeButtonCannotBeMaximized_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("fixedSize");
    QTest::newRow("frmAbout") << "frmAbout" << true;
    QTest::newRow("frmDrive") << "frmDrive" << false;
    QTest::newRow("frmDir") << "frmDir" << false;
}

// A window manager that does not read the toolkit's hints offers maximize on every window whose
// size it may change: the fixed About window is offered none, and the sizeable windows without
// a maximize button go back to their size when maximized all the same.
void tst_InfoWindows::windowsWithoutAMaximizeButtonCannotBeMaximized()
{
    QFETCH(QString, window);
    QFETCH(bool, fixedSize);
    showerFor(window)();
    QWidget *w = visibleWindow(window);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!fixedSize) {
        const QSize size = w->size();
        w->showMaximized();
        // The window may be maximized for a moment before it goes back, so both state and size are
        // polled.
        QTRY_VERIFY(!w->isMaximized());
        QTRY_COMPARE(w->size(), size);
        return;
    }
    QCOMPARE(w->minimumSize(), w->maximumSize());
    // Without a window manager nobody fills in the allowed actions, so the check of the fixed size
    // is all that can be done.
    if (!windowManagerRuns())
        return;
    QString actions;
    // The window manager sets the property in its own time. Each try runs xprop again, and the
    // assignment inside the condition keeps the last answer for the checks below.
    QTRY_VERIFY(!(actions = allowedActions(w)).isEmpty());
    // As a substring this also rules out the separate horizontal and vertical maximize actions,
    // whose names begin the same way.
    QVERIFY2(!actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
    // Finding the close action shows that the list read is a real one, so the missing maximize
    // action means something.
    QVERIFY(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")));
}

void tst_InfoWindows::showingAgainBringsTheSameWindowForward_data()
{
    QTest::addColumn<QString>("window");
    for (const char *w : {"frmAbout", "frmWhat", "frmDrive", "frmDir", "FrmAiglon"})
        QTest::newRow(w) << QString(w);
}

void tst_InfoWindows::showingAgainBringsTheSameWindowForward()
{
    QFETCH(QString, window);
    const Show show = showerFor(window);
    show();
    // QPointer turns null when the window is destroyed, which is how its deletion is noticed
    // further down.
    QPointer<QWidget> first = visibleWindow(window);
    QVERIFY(first);

    // Another window in front, and ours minimized: showing it again restores the same one.
    QWidget other;
    other.setObjectName("other");
    other.show();
    other.activateWindow();
    // The other window must really be active first; otherwise ours could still be active from the
    // first show, and the check after the second would prove nothing.
    QTRY_VERIFY(other.isActiveWindow());
    // The About window is not minimized here, so for that row the second show has to raise it from
    // behind the other window.
    if (window != "frmAbout")
        first->showMinimized();
    show();
    QCOMPARE(windowsNamed(window), 1);
    QCOMPARE(visibleWindow(window), first.data());
    QVERIFY(!first->isMinimized());
    QTRY_VERIFY(first->isActiveWindow());

    // Closed, it is destroyed; the next show creates a new one.
    first->close();
    // Deletion happens in the event loop after close(), so it is waited for. Showing again too
    // early could meet the old window.
    QTRY_VERIFY(first.isNull());
    show();
    QVERIFY(visibleWindow(window));
    QCOMPARE(windowsNamed(window), 1);
}

void tst_InfoWindows::driveButtonsShowTheirNotices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Format") << "Command1" << "Demo does not allow formatting";
    QTest::newRow("Browse") << "Command2" << "DEMO does not allow browsing";
    QTest::newRow("DELETE!") << "Command3" << "DEMO does not allow deleting";
    QTest::newRow("Add compressed drive") << "Command4" << "DEMO does not allow Drive adding";
}

void tst_InfoWindows::driveButtonsShowTheirNotices()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    info::showDrive();
    auto *drive = qobject_cast<frmDrive *>(visibleWindow("frmDrive"));
    QVERIFY(drive);
    // The drive list and its choice are noted before the click and compared after it, to show that
    // the button does nothing beyond its notice.
    QStringList before;
    for (int i = 0; i < drive->Drive1->count(); ++i)
        before << drive->Drive1->itemText(i);
    const int chosen = drive->Drive1->currentIndex();

    // The notice is modal and would keep mouseClick() from returning, so whatever closes it has to
    // be armed first.
    testsupport::armNoticeCloser();
    QTest::mouseClick(drive->findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(testsupport::modalAnswered());
    QCOMPARE(testsupport::lastNoticeText(), text);
    QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));

    QStringList after;
    for (int i = 0; i < drive->Drive1->count(); ++i)
        after << drive->Drive1->itemText(i);
    QCOMPARE(after, before);
    QCOMPARE(drive->Drive1->currentIndex(), chosen);
}

void tst_InfoWindows::dirButtonsAndListsDoNothingElse()
{
    QTemporaryDir tmp;
    // One folder with a folder inside, and one file beside it: the file list must show a single
    // entry, which also proves that folders are left out of it.
    QVERIFY(QDir().mkpath(tmp.filePath("sub/inner")));
    QFile f(tmp.filePath("a file.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString cwd = QDir::currentPath();
    // The window takes its starting folder from the current directory, which is therefore changed
    // just for the call that opens it and put back at once.
    QDir::setCurrent(tmp.path());
    info::showDir();
    QDir::setCurrent(cwd);
    auto *dir = qobject_cast<frmDir *>(visibleWindow("frmDir"));
    QVERIFY(dir);
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link.
    const QString here = QDir(tmp.path()).canonicalPath();
    QCOMPARE(QDir(dir->Dir1->path()).canonicalPath(), here);
    QCOMPARE(QDir(dir->File1->path()).canonicalPath(), here);
    QCOMPARE(dir->File1->count(), 1);
    QCOMPARE(dir->File1->item(0)->text(), QStringLiteral("a file.txt"));

    // Nothing happens on the seven buttons: no notice, no window.
    const int windows = QApplication::topLevelWidgets().size();
    for (QPushButton *b : dir->findChildren<QPushButton *>())
        QTest::mouseClick(b, Qt::LeftButton);
    // Leaves time for a notice or window that would open from the event loop rather than during
    // the click.
    QTest::qWait(100);
    // Without this count a window with no buttons would pass, as the loop above would have clicked
    // nothing.
    QCOMPARE(dir->findChildren<QPushButton *>().size(), 7);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);

    // Entering a folder in the folder list changes that list only.
    QListWidgetItem *sub = nullptr;
    // Item texts are trimmed before comparing, so spaces around a folder name do not matter.
    for (int i = 0; i < dir->Dir1->count(); ++i)
        if (dir->Dir1->item(i)->text().trimmed() == "sub")
            sub = dir->Dir1->item(i);
    QVERIFY(sub);
    // Emits the list's own signal in place of a double-click or the Enter key, so the test does
    // not depend on where the item is drawn.
    emit dir->Dir1->itemActivated(sub);
    QCOMPARE(QDir(dir->Dir1->path()).canonicalPath(), here + "/sub");
    QCOMPARE(QDir(dir->File1->path()).canonicalPath(), here);
    QCOMPARE(dir->File1->count(), 1);
    const QString folder = dir->Dir1->path();
    if (dir->Drive1->count() > 1) {
        // Moves to the next drive and wraps at the end: with 2 drives and index 1 chosen, (1 + 1)
        // % 2 gives 0. With a single drive there is nothing to change to, hence the condition.
        dir->Drive1->setCurrentIndex((dir->Drive1->currentIndex() + 1) % dir->Drive1->count());
        QCOMPARE(dir->Dir1->path(), folder);
    }
}

void tst_InfoWindows::listsShowThisMachine()
{
    info::showDrive();
    auto *drive = qobject_cast<frmDrive *>(visibleWindow("frmDrive"));
    QVERIFY(drive);
    QVERIFY(drive->Drive1->count() >= 1);
    QStringList roots;
    // Mount points are given a closing slash to match the form the drive list stores: "/home"
    // becomes "/home/", while "/" stays as it is.
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid())
            roots << (v.rootPath().endsWith('/') ? v.rootPath() : v.rootPath() + '/');
    // The root is listed whatever the mount table says (in a chroot it names nothing inside).
    QVERIFY(drive->Drive1->findData(QStringLiteral("/")) >= 0);
    roots << QStringLiteral("/");
    // Checks one direction only: each drive shown must be a known root, but a mounted volume may
    // be absent from the list.
    for (int i = 0; i < drive->Drive1->count(); ++i)
        QVERIFY2(roots.contains(drive->Drive1->itemData(i).toString()), qPrintable(drive->Drive1->itemText(i)));
    // The chosen drive holds the current directory.
    QVERIFY(QDir::currentPath().startsWith(drive->Drive1->drive().chopped(drive->Drive1->drive().size() > 1 ? 1 : 0)));

    // The folder list runs from the root down to the current folder, then the folders inside it.
    info::showDir();
    auto *dir = qobject_cast<frmDir *>(visibleWindow("frmDir"));
    QVERIFY(dir);
    QCOMPARE(dir->Dir1->item(0)->text(), QStringLiteral("/"));
    // The full path is kept in the item's user data, and the chosen item must be the folder the
    // program runs in.
    QCOMPARE(dir->Dir1->currentItem()->data(Qt::UserRole).toString(), QDir::currentPath());
}

void tst_InfoWindows::driveListAlwaysHoldsTheRoot_data()
{
    QTest::addColumn<QStringList>("mounted");
    QTest::addColumn<QStringList>("shown");
    // The expected order puts the root first and the rest after it by name, whatever order the
    // mounts come in.
    QTest::newRow("a machine") << QStringList({"/home/", "/", "/boot/"}) << QStringList({"/", "/boot/", "/home/"});
    // In a chroot every mount point lies outside the root: the mount table gives nothing usable.
    QTest::newRow("a chroot") << QStringList() << QStringList({"/"});
    QTest::newRow("mounts without the root") << QStringList({"/proc/"}) << QStringList({"/", "/proc/"});
    QTest::newRow("the root twice") << QStringList({"/", "/"}) << QStringList({"/"});
}

void tst_InfoWindows::driveListAlwaysHoldsTheRoot()
{
    QFETCH(QStringList, mounted);
    QFETCH(QStringList, shown);
    // shownRoots() works on the list it is given, so these cases do not depend on the mounts of
    // the machine running the test.
    QCOMPARE(DriveListBox::shownRoots(mounted), shown);
}

void tst_InfoWindows::updaterShowsItsNoticeEveryTime()
{
    const int windows = QApplication::topLevelWidgets().size();
    // The second round shows that the notice is not limited to the first call. The closer is armed
    // anew each time, before the call that opens the notice.
    for (int i = 0; i < 2; ++i) {
        testsupport::armNoticeCloser();
        info::showUpdaterNotice();
        QVERIFY(testsupport::modalAnswered());
        QCOMPARE(testsupport::lastNoticeText(), QStringLiteral("Todo: add form in morning."));
        QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));
    }
    // Destroys whatever is waiting for deletion before counting, so that a higher count means a
    // window that was really left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

WRENPAD_TEST_MAIN(tst_InfoWindows)
#include "tst_InfoWindows.moc"
