// The About window: its texts and keys, the registry reader, and the system information launcher
// driven through registry fixtures with a stand-in tool that leaves a marker when it runs.
#include "info/InfoWindows.h"
#include "LineControl.h"
#include "Registry.h"
#include "TestSupport.h"
#include "VbError.h"
#include "WrenpadVersion.h"
#include "info/frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace registry;

class tst_frmAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void loadSetsTheTexts();
    void fixedDialogAtItsDesignPlace();
    void closesOn_data();
    void closesOn();
    void keysOnTheOtherButton();
    void showingAgainBringsTheSameWindowUntilClosed();

    void readerFollowsTheTerminatorAndTypeRules_data();
    void readerFollowsTheTerminatorAndTypeRules();
    void readerFailsOnAnEmptyValue();

    void systemInfoTriesTheTwoPlaces_data();
    void systemInfoTriesTheTwoPlaces();
    void everyClickStartsAnotherCopy();

private:
    frmAbout *showAbout();
    // Gives the path of the written file, or an empty string if a fixture can't be read or the
    // output can't be opened. Callers need to check for that before they click.
    QString writeRegistry(const QStringList &fixtures, bool utf16 = false);
    QStringList markerLines() const;

    // The temporary folder and everything in it are removed with this object, so the paths below
    // are valid only while the test object lives.
    QTemporaryDir m_dir;
    QString m_tools, m_program, m_uniFolder, m_uniProgram, m_empty, m_dirNamed, m_marker;
    // Counts up for each file written, giving registry1.reg, registry2.reg and so on, so no row
    // reuses the file of an earlier one.
    int m_regCount = 0;
};

void tst_frmAbout::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString standin = QStringLiteral(SYSINFO_STANDIN);
    QVERIFY(QFileInfo(standin).isExecutable());
    // The parent folder is made first because QFile::copy doesn't create it. The execute
    // permission is then added to whatever permissions the copy has.
    auto copyTool = [&](const QString &to) {
        QVERIFY(QDir().mkpath(QFileInfo(to).absolutePath()));
        QVERIFY(QFile::copy(standin, to));
        QVERIFY(QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner));
    };
    m_tools = m_dir.filePath("tools");
    // The same folder serves both lookups. The first place in the registry names a program by its
    // full path, the second names only a folder in which MSINFO32.EXE is expected. The different
    // file names show which lookup led to the launch.
    m_program = m_tools + "/place1-tool";
    copyTool(m_program);
    copyTool(m_tools + "/MSINFO32.EXE");
    // Accents, Japanese characters and spaces in the path show that it survives the way from the
    // registry file through the reader to the process start.
    m_uniFolder = m_dir.filePath(QStringLiteral("Système ünïcode 情報"));
    m_uniProgram = m_uniFolder + QStringLiteral("/outil ïnfo");
    copyTool(m_uniProgram);
    copyTool(m_uniFolder + "/MSINFO32.EXE");
    m_empty = m_dir.filePath("empty");
    QVERIFY(QDir().mkpath(m_empty));
    m_dirNamed = m_dir.filePath("dirnamed");
    // A folder bears the tool's name here, so a launcher that only asks whether the path exists
    // would be caught.
    QVERIFY(QDir().mkpath(m_dirNamed + "/MSINFO32.EXE"));
    m_marker = m_dir.filePath("marker.txt");
    qputenv("WRENPAD_TEST_MARKER", QFile::encodeName(m_marker));
}

void tst_frmAbout::cleanup()
{
    // An open modal notice would block the About window beneath it, so stray ones are closed
    // first.
    testsupport::closeStrayModals();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmAbout *>(w))
            w->close();
    QTRY_VERIFY(!QApplication::topLevelWidgets().count() || !qApp->findChild<frmAbout *>());
    // A leftover marker would count as a launch in the next row.
    QFile::remove(m_marker);
}

// The window is looked up among the visible top-level widgets after the call that shows it. The
// result is null when there is none, so each caller checks it before use.
frmAbout *tst_frmAbout::showAbout()
{
    info::showAbout();
    frmAbout *about = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<frmAbout *>(w); a && a->isVisible())
            about = a;
    return about;
}

// Joins the fixtures' sections under one header, with the placeholders filled in.
QString tst_frmAbout::writeRegistry(const QStringList &fixtures, bool utf16)
{
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\n\n");
    for (const QString &name : fixtures) {
        QFile f(QStringLiteral(WRENPAD_TEST_DATA "/") + name);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        // Fixtures are read as UTF-8 whatever encoding is written later. The added newline keeps
        // the first section header of the next fixture on a line of its own.
        text += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    QStringList hex16;
    // Spells the path as UTF-16 bytes in hexadecimal, low byte first, for values stored as hex
    // data. A slash, 0x2f, becomes "2f,00".
    for (QChar c : m_program)
        hex16 << QString::asprintf("%02x,%02x", c.unicode() & 0xff, c.unicode() >> 8);
    text.replace("@PROGRAM_HEX16@", hex16.join(','));
    // The @ signs on both ends keep the names apart: this one matches neither @PROGRAM_HEX16@ nor
    // @UNIPROGRAM@. Qt's paths use forward slashes, so they need no escaping inside a quoted
    // value.
    text.replace("@PROGRAM@", m_program);
    text.replace("@UNIPROGRAM@", m_uniProgram);
    text.replace("@FOLDER@", m_tools);
    text.replace("@UNIFOLDER@", m_uniFolder);
    text.replace("@EMPTYFOLDER@", m_empty);
    text.replace("@DIRNAMEDFOLDER@", m_dirNamed);

    const QString path = m_dir.filePath(QStringLiteral("registry%1.reg").arg(++m_regCount));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // The bytes ff fe are the little-endian byte order mark, so the code units after it must be
    // little-endian too. The line ends are changed before utf16() is called, because editing the
    // string would invalidate that pointer. The length is in bytes, two for each QChar.
    if (utf16) {
        out.write("\xff\xfe");
        text.replace("\n", "\r\n");
        out.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        out.write(text.toUtf8());
    }
    // The file object is destroyed on return, which flushes and closes it before the caller has
    // the registry read it.
    return path;
}

QStringList tst_frmAbout::markerLines() const
{
    QFile f(m_marker);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

void tst_frmAbout::loadSetsTheTexts()
{
    frmAbout *about = showAbout();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("About wrenpad"));
    // The one place the number itself is fixed: the build's version is the one the windows show.
    QCOMPARE(QByteArray(WRENPAD_VERSION), QByteArray("5.2.7"));
    // The version is joined to its neighbours as adjacent string literals, so WRENPAD_VERSION has
    // to stay a literal macro. The first of each pair is the object name by which the label is
    // found.
    const QList<QPair<const char *, QString>> texts = {
        {"lblTitle", "wrenpad"},
        {"lblVersion", "Version " WRENPAD_VERSION},
        {"lblDisclaimer", "Get version 6 (version " WRENPAD_VERSION " update) FREE before 2003."},
    };
    for (const auto &[name, text] : texts) {
        auto *label = about->findChild<QLabel *>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->text(), text);
    }
    QCOMPARE(about->findChild<QPushButton *>("cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(about->findChild<QPushButton *>("cmdSysInfo")->text(), QStringLiteral("&System Info..."));
    const QString description = about->findChild<QLabel *>("lblDescription")->text();
    // The exact length catches a lost or added character without repeating the whole text here;
    // two fragments are checked further down.
    QCOMPARE(description.size(), 574);
    auto *descriptionLabel = about->findChild<QLabel *>("lblDescription");
    // Measures the text as the label would wrap it, in the label's own font and size. A
    // description that needs more room than the label has would be cut off on screen, and fails
    // here.
    const QRect place(QPoint(0, 0), descriptionLabel->size());
    QVERIFY(place.contains(descriptionLabel->fontMetrics().boundingRect(
        place, int(descriptionLabel->alignment()) | Qt::TextWordWrap, description)));
    QVERIFY(description.contains("$29.99") && description.contains("2003"));
    // The pencil is drawn: 32 x 32 with some opaque pixels.
    const QImage pencil = about->findChild<QLabel *>("Image1")->pixmap().toImage();
    QCOMPARE(pencil.size(), QSize(32, 32));
    // Counts pixels that are more than half opaque. More than 20 of the 1024 is enough to tell a
    // drawing from a blank pixmap without fixing its exact shape.
    int opaque = 0;
    for (int y = 0; y < pencil.height(); ++y)
        for (int x = 0; x < pencil.width(); ++x)
            opaque += qAlpha(pencil.pixel(x, y)) > 128;
    QVERIFY(opaque > 20);
}

void tst_frmAbout::fixedDialogAtItsDesignPlace()
{
    frmAbout *about = showAbout();
    QVERIFY(about);
    QVERIFY(!about->parentWidget());
    // A tool window stays off the task bar; yet it keeps the application running on its own.
    QCOMPARE(about->windowType(), Qt::Tool);
    // Qt doesn't set this attribute for tool windows by default, so it has to be switched on by
    // the window itself.
    QVERIFY(about->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    // At 96 DPI a pixel is 15 twips, so 5730 / 15 = 382 and 3555 / 15 = 237.
    QCOMPARE(about->size(), QSize(382, 237)); // 5730 x 3555 twips at 96 DPI
    QCOMPARE(about->geometry().topLeft(), QPoint(156, 129));
    QVERIFY(about->findChild<QPushButton *>("cmdOK")->isDefault());

    // The etched separator: grey above, white and twice as wide below.
    QColor grey, white;
    // Both lines have the same object name and are told apart by their Index property. A colour
    // that is never assigned stays invalid, so a missing line makes the comparisons after the loop
    // fail.
    for (auto *line : about->findChildren<LineControl *>("Line1")) {
        if (line->property("Index").toInt() == 1) {
            grey = line->borderColor();
            QCOMPARE(line->p1(), QPoint(6, 163));
        } else {
            white = line->borderColor();
            QCOMPARE(line->borderWidth(), 2);
        }
    }
    QCOMPARE(grey, QColor(128, 128, 128));
    QCOMPARE(white, QColor(Qt::white));
}

void tst_frmAbout::closesOn_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    // Zero stands for no key, and closesOn then clicks with the mouse instead.
    QTest::newRow("OK click") << 0;
}

void tst_frmAbout::closesOn()
{
    QFETCH(int, key);
    // QPointer turns null when the window is destroyed, which a plain pointer couldn't show.
    QPointer<frmAbout> about = showAbout();
    QVERIFY(about);
    QSignalSpy clicked(about->cmdOK, &QPushButton::clicked);
    if (key) {
        // The keys are sent to the focused widget, so this first makes sure that OK has the focus
        // when the window opens.
        QCOMPARE(about->focusWidget(), about->cmdOK);
        QTest::keyClick(about->focusWidget(), Qt::Key(key));
    } else {
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    }
    // Exactly one click is expected for the keys as well: Escape and Enter have to close the
    // window through the OK button, not past it.
    QCOMPARE(clicked.count(), 1);
    QTRY_VERIFY(about.isNull()); // unloaded and destroyed
}

// Escape always means OK; Enter goes to the button that has the focus, OK unless moved.
void tst_frmAbout::keysOnTheOtherButton()
{
    // No test writes a file of this name, and a missing file reads as an empty registry. The
    // system information button can therefore find no program and has to show its notice.
    setRegistryFile(m_dir.filePath("empty.reg"));
    QPointer<frmAbout> about = showAbout();
    QVERIFY(about);
    about->cmdSysInfo->setFocus();
    // The notice is modal and holds up the key press until it is answered, so the closer must be
    // armed before the key is sent.
    testsupport::armNoticeCloser();
    QTest::keyClick(about->cmdSysInfo, Qt::Key_Return);
    QVERIFY(testsupport::modalAnswered());
    QCOMPARE(testsupport::lastNoticeText(), frmAbout::UnavailableText);
    // Enter on this button must not have closed the window as OK would. The Escape that follows is
    // sent to the same button and does close it.
    QVERIFY(about);
    QTest::keyClick(about->cmdSysInfo, Qt::Key_Escape);
    QTRY_VERIFY(about.isNull());
}

void tst_frmAbout::showingAgainBringsTheSameWindowUntilClosed()
{
    QPointer<frmAbout> first = showAbout();
    QVERIFY(first);
    // The altered title serves as a mark: loading the window again would put the original text
    // back.
    first->setWindowTitle("changed");
    QCOMPARE(showAbout(), first.data());
    QCOMPARE(first->windowTitle(), QStringLiteral("changed")); // not loaded again
    first->close();
    // Destruction may come only with the event loop, so the test waits for it. Showing the window
    // earlier could find the old one.
    QTRY_VERIFY(first.isNull());
    frmAbout *second = showAbout();
    QVERIFY(second);
    // The title is compared, not the address, because a new window may be allocated where the old
    // one was.
    QCOMPARE(second->windowTitle(), QStringLiteral("About wrenpad")); // loaded anew
}

// The entry column is what the caller's string holds before the call and keyVal what it holds
// afterwards. Together they show whether the reader replaces the string, clears it or leaves it
// alone.
void tst_frmAbout::readerFollowsTheTerminatorAndTypeRules_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("keyVal");

    QTest::newRow("text with its NUL") << "WithNul" << "" << true << "abcd";
    QTest::newRow("text without a NUL") << "WithoutNul" << "" << true << "abcd";
    QTest::newRow("non-ASCII text") << "NonAscii" << "" << true << QStringLiteral("Café 日本");
    // The limit counts the terminator: 1023 letters and one NUL make 1024 bytes. One byte more is
    // a failure that also clears the string.
    QTest::newRow("1024 bytes fit") << "Full" << "" << true << QString(1023, 'f');
    QTest::newRow("1025 bytes do not") << "Over" << "stale" << false << "";
    QTest::newRow("missing value") << "Nothing" << "stale" << false << "";
    // The call succeeds but doesn't touch the string. A caller that passes an empty one therefore
    // gets success with no text, which matters for the launcher's choice of place.
    QTest::newRow("expandable text keeps KeyVal") << "Expand" << "kept" << true << "kept";
    QTest::newRow("binary keeps KeyVal") << "Binary" << "" << true << "";
    // 2a 00 00 00: the last NUL goes, the rest is read from last to first: "0" "0" "2A".
    QTest::newRow("dword") << "Dword" << "" << true << "42";
}

void tst_frmAbout::readerFollowsTheTerminatorAndTypeRules()
{
    QFETCH(QString, value);
    QFETCH(QString, entry);
    QFETCH(bool, result);
    QFETCH(QString, keyVal);
    setRegistryFile(QStringLiteral(WRENPAD_TEST_DATA "/reader.reg"));
    // The string is passed in and out, so it starts with the row's entry text to make an untouched
    // result visible.
    QString got = entry;
    QCOMPARE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\wrenpad tests\\Reader", value, got), result);
    QCOMPARE(got, keyVal);
    QCOMPARE(lastOpenAccessMask(), KEY_READ);

    // Repeated for every row with a key that doesn't exist: the reader must return false and clear
    // the old text, whichever value is asked for.
    got = "stale";
    QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\wrenpad tests\\Missing", value, got));
    QCOMPARE(got, QString());
}

// A value of zero bytes doesn't even have a terminator to look at. The reader raises an error for
// it and doesn't return false, so callers have to handle both ways of failing.
void tst_frmAbout::readerFailsOnAnEmptyValue()
{
    setRegistryFile(QStringLiteral(WRENPAD_TEST_DATA "/reader.reg"));
    QString got;
    QVERIFY_THROWS_EXCEPTION(vb::Error,
                             frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\wrenpad tests\\Reader",
                                                   "Empty", got));
}

void tst_frmAbout::systemInfoTriesTheTwoPlaces_data()
{
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<bool>("utf16");
    QTest::addColumn<QString>("launched"); // "place1", "place2", "uni1", "uni2" or "" for the notice
    QTest::addColumn<QString>("lastKey");  // the last key the reader opened

    const QString p1 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    const QString p2 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location";
    // The utf16 flag comes last here so that most rows can leave it out, but it is streamed second
    // to match the column order.
    auto row = [&](const char *tag, QStringList f, const char *launched, const QString &last, bool u = false) {
        QTest::newRow(tag) << f << u << QString(launched) << last;
    };
    // Every place-1 case has a valid place 2 beside it.
    row("place 1 launches; place 2 unread", {"p1-program.reg", "p2-folder.reg"}, "place1", p1);
    row("place 1 without its NUL", {"p1-nonul.reg", "p2-folder.reg"}, "place1", p1);
    row("place 1 in a non-ASCII folder", {"p1-unicode.reg", "p2-folder.reg"}, "uni1", p1);
    row("place 1 from a UTF-16 file", {"p1-unicode.reg", "p2-folder.reg"}, "uni1", p1, true);
    // The second place is tried only when the reader fails on the first: key absent, value absent
    // or value too long. The last key opened is then the second one.
    row("place 1 key absent", {"p2-folder.reg"}, "place2", p2);
    row("place 1 value absent", {"p1-novalue.reg", "p2-folder.reg"}, "place2", p2);
    row("place 1 over 1024 bytes counts as absent", {"p1-toolong.reg", "p2-folder.reg"}, "place2", p2);
    // From here to the number row, the first place holds something, but nothing that can be
    // started. The valid second place must stay unread, so the last key remains p1 and the notice
    // appears.
    row("place 1 expandable text: notice", {"p1-expand.reg", "p2-folder.reg"}, "", p1);
    row("place 1 of size 0: notice", {"p1-empty.reg", "p2-folder.reg"}, "", p1);
    row("place 1 names no program: notice", {"p1-noprogram.reg", "p2-folder.reg"}, "", p1);
    row("place 1 names a folder: notice", {"p1-folder.reg", "p2-folder.reg"}, "", p1);
    row("place 1 a number: notice", {"p1-dword.reg", "p2-folder.reg"}, "", p1);
    // Place 2 alone.
    row("place 2 non-ASCII folder", {"p2-unicode.reg"}, "uni2", p2);
    row("place 2 non-ASCII folder, UTF-16 file", {"p2-unicode.reg"}, "uni2", p2, true);
    row("place 2 folder without the tool: notice", {"p2-nofile.reg"}, "", p2);
    row("place 2 tool is a folder: notice", {"p2-dirnamed.reg"}, "", p2);
    row("place 2 over 1024 bytes: notice", {"p2-toolong.reg"}, "", p2);
    // The file has only its header, yet p2 is expected as the last key. The record therefore
    // covers opens that fail, too.
    row("neither place: notice", {}, "", p2);
}

void tst_frmAbout::systemInfoTriesTheTwoPlaces()
{
    QFETCH(QStringList, fixtures);
    QFETCH(bool, utf16);
    QFETCH(QString, launched);
    QFETCH(QString, lastKey);

    // The registry file has to be in place before the click, since the button's handler reads it
    // then.
    const QString file = writeRegistry(fixtures, utf16);
    QVERIFY(!file.isEmpty());
    setRegistryFile(file);
    frmAbout *about = showAbout();
    QVERIFY(about);

    // Armed for every row, even those that should launch, so an unexpected notice can't hang the
    // test and is reported by the check at the end of that branch.
    testsupport::armNoticeCloser();
    QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
    QCOMPARE(lastOpenAccessMask(), KEY_READ); // read-only, never 0x2003F
    QCOMPARE(lastOpenedKey(), lastKey);

    if (launched.isEmpty()) {
        QTRY_VERIFY(testsupport::modalAnswered());
        QCOMPARE(testsupport::lastNoticeText(), QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));
        // A process started by mistake needs a moment to write its line; checking at once could
        // miss it.
        QTest::qWait(300);
        QCOMPARE(markerLines(), QStringList()); // nothing was started
    } else {
        // Translates the row's short name into the full path, which is known only after
        // initTestCase has made the temporary folder.
        const QString program = launched == "place1" ? m_program
                                : launched == "place2" ? m_tools + "/MSINFO32.EXE"
                                : launched == "uni1"   ? m_uniProgram
                                                       : m_uniFolder + "/MSINFO32.EXE";
        QTRY_COMPARE(markerLines(), QStringList{program + "\t0"}); // no arguments
        QVERIFY(!testsupport::modalAnswered());
    }
    QVERIFY(about->isVisible()); // the window stays open
}

void tst_frmAbout::everyClickStartsAnotherCopy()
{
    setRegistryFile(writeRegistry({"p1-program.reg"}));
    frmAbout *about = showAbout();
    QVERIFY(about);
    // The access key is a shortcut, which Qt delivers only in the active window, so the test waits
    // for activation before it goes on.
    about->activateWindow();
    QTRY_VERIFY(about->isActiveWindow());
    QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
    QTest::keyClick(about, Qt::Key_S, Qt::AltModifier); // the button's access key
    // One line comes from the mouse click and one from the key. Their order isn't checked, because
    // two separate processes write them.
    QTRY_COMPARE(markerLines().size(), 2);
    QVERIFY(about->isVisible());
}

WRENPAD_TEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
