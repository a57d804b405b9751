// Open, Save and Save As in the three families, through the real file dialogs.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "files/DocumentFamily.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QtTest>

namespace {
// Filled in by answerFileDialog() while the dialog is open. `shown` adds up when one object is
// used for several dialogs; the other fields keep the values of the latest.
struct DialogSeen {
    int shown = 0;
    QString title;
    QStringList filters;
    // Starts as true, so a test expecting false passes only if a dialog was really seen with the
    // option set.
    bool confirmsOverwrite = true;
    QString folder;
};

// Answers the next file dialog by typing `path` and pressing Enter, or cancels when empty.
void answerFileDialog(const QString &path, DialogSeen *seen, bool thenNotice = false)
{
    // Only registers the answer, so it has to be called before the command that opens the dialog.
    // The path is copied, but `seen` is kept as a pointer and must stay alive until the answer has
    // run or been dropped.
    testsupport::onNextModal([path, seen, thenNotice](QWidget *modal) {
        // The notice follows once the file dialog has closed, so its closer is armed while this
        // dialog is still open.
        if (thenNotice)
            testsupport::armNoticeCloser();
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Some other modal window came up. Closing it lets the command return, and the test then
        // fails on its checks instead of hanging.
        if (!dialog) {
            modal->close();
            return;
        }
        if (seen) {
            ++seen->shown;
            seen->title = dialog->windowTitle();
            seen->filters = dialog->nameFilters();
            // The Qt option is phrased as "don't confirm", so the sense is turned round here.
            seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen->folder = dialog->directory().absolutePath();
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog; a native
        // system dialog has no such child.
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Gives an empty array both for an empty file and for one that cannot be opened, so callers check
// for expected content rather than for an error.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each slot arms an answer for the dialog, triggers a menu item and then looks at the file on
// disk, the window's text and its caption. The caption decides what Save does: an untitled one
// leads to a dialog, a path is written to directly. The temporary folder is shared by all slots
// while the frame is new for each, so every slot uses file names of its own.
class tst_fileCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    frmMain *f = nullptr;

    // Returns null when no window is open, so look at childCount() first in slots that close it.
    frmDocument *doc() { return qobject_cast<frmDocument *>(f->activeChild()); }
    QString path(const QString &name) { return m_dir.filePath(name); }
    void run(const char *item) { f->menuItem(QString::fromLatin1(item))->trigger(); }

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    // A caption counts as untitled when it begins with "Document" in exactly this case, whatever
    // follows. "Document7" therefore passes without a space, while "Docume" is too short.
    void untitledRule_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("untitled");
        QTest::newRow("numbered") << "Document 12" << true;
        QTest::newRow("bare") << "Document" << true;
        QTest::newRow("no space") << "Document7" << true;
        QTest::newRow("lower case") << "document 1" << false;
        QTest::newRow("upper case") << "DOCUMENT 1" << false;
        QTest::newRow("short") << "Docume" << false;
        QTest::newRow("empty") << "" << false;
        // The file name alone would match, but the rule looks at the start of the whole caption,
        // and a saved file's caption is its full path.
        QTest::newRow("path") << "/home/u/Document 1.doc" << false;
    }
    void untitledRule()
    {
        QFETCH(QString, caption);
        QFETCH(bool, untitled);
        QCOMPARE(files::isUntitled(caption), untitled);
    }

    void dialogsShowTheirFamilysTitleAndFilter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::newRow("Open Doc") << "mnuFileOpen" << "Open" << "Documents (*.doc)";
        QTest::newRow("Open Zxo") << "mnuFileOzdoc" << "Open" << "Zed Xtreme Optimal Text (*.zxo)";
        QTest::newRow("Open WPD") << "mnuWordOpen" << "Open WPD (non-encrypted)" << "Wordperfect Documents (*.wpd)";
        QTest::newRow("Save Doc") << "mnuFileSave" << "Save" << "Documents (*.doc)";
        QTest::newRow("Save Zxo") << "mnuFileZdoc" << "Save" << "Zed Xtreme Optimal Text (*.zxo)";
        QTest::newRow("Save WPD") << "mnuWordSave" << "Save WPD" << "Wordperfect Documents (*.wpd)";
        QTest::newRow("Save Doc As") << "mnuFileSaveAs" << "Save As" << "Documents (*.doc)";
        QTest::newRow("Save Zxo As") << "mnuFileZdocas" << "Save As" << "Zed Xtreme Optimal Text (*.zxo)";
        // The filter says "Document" here and "Documents" in the other two WPD rows; the texts are
        // compared exactly, so the difference counts.
        QTest::newRow("Save WPD As") << "mnuWordSaveas" << "Save As" << "Wordperfect Document (*.wpd)";
    }
    void dialogsShowTheirFamilysTitleAndFilter()
    {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        DialogSeen seen;
        answerFileDialog(QString(), &seen); // cancel: nothing changes
        f->menuItem(item)->trigger();
        // Checked first, since the remaining fields say something only if the dialog appeared.
        QCOMPARE(seen.shown, 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.filters, QStringList({filter}));
        // Choosing an existing file must not bring up a second question from the dialog.
        QVERIFY(!seen.confirmsOverwrite);
        QCOMPARE(doc()->Caption(), QStringLiteral("Document 1"));
        QCOMPARE(f->childCount(), 1);
    }

    void saveTwiceOnAnUntitledWindowAsksTwice()
    {
        doc()->rtfText->setPlainText("one");
        DialogSeen seen;
        answerFileDialog(path("first"), &seen);
        run("mnuFileSave");
        // Save writes the file but leaves the caption untitled, and that is why the second Save
        // asks again. Only Save As and Open put the path in the caption.
        QCOMPARE(doc()->Caption(), QStringLiteral("Document 1"));
        QVERIFY(readAll(path("first")).startsWith("{\\rtf"));
        // The same `seen` is passed again, so its count reaches 2 when both commands have asked.
        answerFileDialog(path("second.doc"), &seen);
        run("mnuFileSave");
        QCOMPARE(seen.shown, 2);
        QVERIFY(QFile::exists(path("second.doc")));
        QVERIFY(QFile::exists(path("first"))); // typed without an extension: used as typed
    }

    void saveAsThenSaveWritesWithoutADialog()
    {
        doc()->rtfText->setPlainText("version one");
        answerFileDialog(path("titled.zxo"), nullptr);
        run("mnuFileZdocas");
        QCOMPARE(doc()->Caption(), path("titled.zxo"));
        doc()->rtfText->setPlainText("version two");
        DialogSeen none;
        // A trap rather than an answer: a dialog that did appear would be cancelled and counted,
        // and the check for 0 would fail.
        answerFileDialog(QString(), &none);
        run("mnuWordSave"); // once titled, the family of Save does not matter
        QCOMPARE(none.shown, 0);
        // Drops the unused answer, which would otherwise wait for a later modal window and write
        // to a local that no longer exists.
        testsupport::onNextModal(nullptr);
        QVERIFY(readAll(path("titled.zxo")).contains("version two"));
    }

    // The dialog keeps its settings between commands: the next one opens where the last file was
    // chosen, whichever command and family chose it.
    void theNextDialogOpensInTheFolderOfTheLastFileChosen()
    {
        // The subfolder has to exist already, as the dialog is only given a file name inside it.
        QVERIFY(QDir(m_dir.path()).mkpath("letters"));
        DialogSeen first;
        answerFileDialog(path("letters/one.wpd"), &first);
        // The first file is chosen through WPD Save As and the next dialog is the Doc family's
        // Open, so the folder has to be shared across both command and family.
        run("mnuWordSaveas");
        QVERIFY(QFile::exists(path("letters/one.wpd")));
        DialogSeen next;
        answerFileDialog(QString(), &next);
        run("mnuFileOpen");
        QCOMPARE(next.shown, 1);
        QCOMPARE(next.folder, QDir(path("letters")).absolutePath());
        // A cancelled dialog chose nothing: the folder stays.
        answerFileDialog(QString(), &next);
        run("mnuFileZdocas");
        QCOMPARE(next.shown, 2);
        QCOMPARE(next.folder, QDir(path("letters")).absolutePath());
    }

    void threeSaveAsFamiliesWriteIdenticalBytes()
    {
        // The escaped \'e9 is an accented e, so the comparison also covers a character outside
        // ASCII.
        doc()->rtfText->setSelRTF("{\\rtf1\\ansi{\\b bold} and {\\i italic} caf\\'e9\\par}");
        const QStringList names = {"a.doc", "a.zxo", "a.wpd"};
        const char *items[] = {"mnuFileSaveAs", "mnuFileZdocas", "mnuWordSaveas"};
        // Each round saves the same window under a new name. The caption already holds the
        // previous path from the second round on, yet Save As still asks.
        for (int i = 0; i < 3; ++i) {
            answerFileDialog(path(names[i]), nullptr);
            run(items[i]);
            QCOMPARE(doc()->Caption(), path(names[i]));
        }
        const QByteArray doc = readAll(path("a.doc"));
        // Comes before the two comparisons because readAll() returns empty for a missing file, and
        // three empty results would be equal.
        QVERIFY(doc.startsWith("{\\rtf1"));
        QCOMPARE(readAll(path("a.zxo")), doc);
        QCOMPARE(readAll(path("a.wpd")), doc);
    }

    void openIntoAFullWindowReplacesItsText()
    {
        QFile file(path("letter.wpd"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi Dear {\\b reader}\\par}");
        // Closed here so that the bytes are on disk before the command reads the file.
        file.close();
        doc()->rtfText->setPlainText("old text that goes");
        answerFileDialog(path("letter.wpd"), nullptr);
        run("mnuWordOpen");
        // Trimmed because the closing \par may leave an empty paragraph at the end.
        QCOMPARE(doc()->rtfText->toPlainText().trimmed(), QStringLiteral("Dear reader"));
        QCOMPARE(doc()->Caption(), path("letter.wpd"));
        QCOMPARE(f->childCount(), 1);
        // Armed only so that an unexpected dialog would be cancelled instead of blocking the test;
        // it is dropped again after the command.
        answerFileDialog(QString(), nullptr);
        run("mnuFileSave"); // titled: writes back to the .wpd without a dialog
        testsupport::onNextModal(nullptr);
        QVERIFY(readAll(path("letter.wpd")).contains("reader"));
    }

    void openWithNoWindowCreatesOneEvenWhenCancelled()
    {
        doc()->close();
        QTRY_COMPARE(f->childCount(), 0);
        answerFileDialog(QString(), nullptr);
        run("mnuFileOpen");
        // The window is created before the dialog is answered, and cancelling does not take it
        // away again.
        QCOMPARE(f->childCount(), 1);
        QCOMPARE(doc()->Caption(), QStringLiteral("Document 2"));
    }

    void saveWithNoWindowDoesNothing()
    {
        doc()->close();
        QTRY_COMPARE(f->childCount(), 0);
        DialogSeen seen;
        // One answer stays armed across the three commands; if any of them opened a dialog, the
        // count would no longer be 0.
        answerFileDialog(QString(), &seen);
        run("mnuFileSave");
        run("mnuFileSaveAs");
        run("mnuWordSaveas");
        QCOMPARE(seen.shown, 0);
        testsupport::onNextModal(nullptr);
        QCOMPARE(f->childCount(), 0);
    }

    void aFailedLoadSaysWhyAndLosesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("reason");
        QTest::newRow("not RTF") << "plain.doc" << QByteArray("just some words") << "not an RTF";
        QTest::newRow("missing") << "missing.doc" << QByteArray() << "not found";
    }
    void aFailedLoadSaysWhyAndLosesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        if (!content.isEmpty()) {
            // The file object closes at the end of this block, which puts its content on disk
            // before Open runs.
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        doc()->rtfText->setPlainText("keep me");
        // The last argument also arms the closer for the notice that follows the file dialog.
        answerFileDialog(path(name), nullptr, true);
        run("mnuFileOpen");
        QTRY_VERIFY(!testsupport::lastNoticeText().isEmpty());
        // The notice has to name the file as well as the reason; on failure its actual text is
        // printed.
        QVERIFY2(testsupport::lastNoticeText().contains(name), qPrintable(testsupport::lastNoticeText()));
        QVERIFY2(testsupport::lastNoticeText().contains(reason, Qt::CaseInsensitive), qPrintable(testsupport::lastNoticeText()));
        QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));
        // The old text is still there, so a failed load does not clear the box first, and the
        // caption does not take the path of a file that was not loaded.
        QCOMPARE(doc()->rtfText->toPlainText(), QStringLiteral("keep me"));
        QCOMPARE(doc()->Caption(), QStringLiteral("Document 1"));
    }

    void aFailedSaveSaysWhyFromTheToolbarToo()
    {
        QFile blocker(path("blocker"));
        // The file makes "blocker/inside.doc" impossible to create whatever rights the test runs
        // with, since a plain file cannot contain another.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where a folder should be
        blocker.close();
        doc()->rtfText->setPlainText("unsaved");
        // A path as caption makes the window count as titled, so Save goes straight to writing and
        // no file dialog has to be answered.
        doc()->setCaption(path("blocker/inside.doc"));
        testsupport::armNoticeCloser();
        // Takes the toolbar route, so the error has to reach the user from there just as it does
        // from the menu.
        QTest::mouseClick(f->tbToolBar->widgetForAction(f->findChild<QAction *>("Save")), Qt::LeftButton);
        QTRY_VERIFY(!testsupport::lastNoticeText().isEmpty());
        QVERIFY(testsupport::lastNoticeText().contains("inside.doc"));
        QCOMPARE(doc()->rtfText->toPlainText(), QStringLiteral("unsaved"));
    }
};

WRENPAD_TEST_MAIN(tst_fileCommands)
#include "tst_fileCommands.moc"
