// With a browser window active: the edit commands change nothing, Open makes a document window,
// Save says there is no document, Print prints nothing.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "files/FileCommands.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

// Checks what the frame's menu commands do while a browser window is in front and a filled
// document lies behind it. init() sets up those two windows and a known clipboard text. The tests
// then trigger menu items or keys and compare the document, the browser, the clipboard, the files
// and the window count with that start. A test that expects a modal dialog sets its answer before
// it triggers the command, and checks afterwards that the answer was used.
class tst_browserActive : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;
    frmDocument *doc = nullptr;
    QMdiSubWindow *browser = nullptr;
    // One folder for the whole run: QtTest calls every test on the same object, so a file one test
    // writes is still there for the next.
    QTemporaryDir m_dir;

    void run(const char *item) { f->menuItem(QString::fromLatin1(item))->trigger(); }

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
        // Taken while the document is still the active child; once the browser opens,
        // activeChild() gives the browser instead.
        doc = qobject_cast<frmDocument *>(f->activeChild());
        doc->rtfText->setPlainText("document text");
        // The text is selected as a whole so that a cut or copy that wrongly reached this document
        // would have something to take.
        doc->rtfText->selectAll();
        run("mnuDemoInternetHome");
        browser = f->activeChild();
        QVERIFY(browser);
        QCOMPARE(browser->objectName(), QStringLiteral("frmHome"));
        QGuiApplication::clipboard()->setText("kept");
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    void editCommandsChangeNothing()
    {
        for (const char *item : {"mnuEditCopy", "mnuEditCut", "mnuEditPaste"})
            run(item);
        // Both texts are needed. If cut and then paste reached the document, its text would come
        // back as it was, but the clipboard would hold "document text" in place of "kept".
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(doc->rtfText->toPlainText(), QStringLiteral("document text"));
        QCOMPARE(f->activeChild(), browser);
    }

    void editKeysInTheAddressBoxRunTheFramesCommands()
    {
        auto *box = browser->findChild<QComboBox *>("cboAddress");
        QVERIFY(box);
        box->setFocus();
        // With the address selected, the box's own Ctrl+C would replace "kept" on the clipboard,
        // and its own Ctrl+V would replace the address.
        box->lineEdit()->selectAll();
        const QString before = box->currentText();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box->currentText(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // Open wants a document: the file goes into a new document window, as with no window open.
    void openPutsTheFileIntoANewDocumentWindow_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"mnuFileOpen", "mnuFileOzdoc", "mnuWordOpen"})
            QTest::newRow(item) << item;
    }
    void openPutsTheFileIntoANewDocumentWindow()
    {
        QFETCH(QString, item);
        const QString path = m_dir.filePath("opened.rtf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi opened text\\par}");
        file.close();
        testsupport::onNextModal([path](QWidget *m) {
            auto *dialog = qobject_cast<QFileDialog *>(m);
            QVERIFY(dialog);
            // This is the object name inside Qt's own file dialog, so the test needs that dialog
            // and not the desktop's native one.
            auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        f->menuItem(item)->trigger();
        QVERIFY(testsupport::modalAnswered());
        // The document from init(), the browser and the newly opened window.
        QCOMPARE(f->childCount(), 3);
        auto *opened = qobject_cast<frmDocument *>(f->activeChild());
        QVERIFY(opened);
        QVERIFY(opened != doc);
        QCOMPARE(opened->Caption(), QDir::toNativeSeparators(path));
        QCOMPARE(opened->rtfText->toPlainText(), QStringLiteral("opened text"));
        QCOMPARE(doc->rtfText->toPlainText(), QStringLiteral("document text"));
        QCOMPARE(browser->windowTitle(), QStringLiteral("IE 5.0 based Browser"));
    }

    // As with no window open: a cancelled Open leaves the new, empty document window.
    void cancelledOpenLeavesTheNewDocumentWindow()
    {
        testsupport::onNextModal([](QWidget *m) {
            auto *dialog = qobject_cast<QFileDialog *>(m);
            QVERIFY(dialog);
            dialog->reject();
        });
        f->menuItem("mnuFileOpen")->trigger();
        QVERIFY(testsupport::modalAnswered());
        QCOMPARE(f->childCount(), 3);
        auto *created = qobject_cast<frmDocument *>(f->activeChild());
        QVERIFY(created);
        // Number 2 although it is the third window: the browser does not use up a document number.
        QCOMPARE(created->Caption(), QStringLiteral("Document 2"));
        QVERIFY(created->rtfText->toPlainText().isEmpty());
    }

    // Save and Save As say that the window in front holds no document, and write nothing.
    void saveShowsANoticeAndWritesNothing_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"mnuFileSave", "mnuFileSaveAs", "mnuFileZdoc", "mnuFileZdocas", "mnuWordSave",
                                 "mnuWordSaveas"})
            QTest::newRow(item) << item;
    }
    void saveShowsANoticeAndWritesNothing()
    {
        QFETCH(QString, item);
        // Compared with a listing taken beforehand, not with an empty one, because opened.rtf may
        // be left from the Open tests.
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        testsupport::armNoticeCloser();
        f->menuItem(item)->trigger();
        QVERIFY(testsupport::modalAnswered());
        QCOMPARE(testsupport::lastNoticeText(), files::NoDocumentNotice);
        QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
        QCOMPARE(f->childCount(), 2);
        QCOMPARE(f->activeChild(), browser);
        QCOMPARE(browser->windowTitle(), QStringLiteral("IE 5.0 based Browser"));
    }

    void printShowsTheDialogAndPrintsNothing()
    {
        const QString pdf = m_dir.filePath("nothing.pdf");
        // Starts as true so that the check below fails unless the handler ran and found the
        // selection option off.
        bool selection = true;
        testsupport::onNextModal([&](QWidget *m) {
            auto *dialog = qobject_cast<QPrintDialog *>(m);
            selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            // The dialog is accepted with a PDF file as its target, so a job that did print would
            // leave that file behind.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            dialog->accept();
        });
        run("mnuFilePrint");
        QVERIFY(testsupport::modalAnswered());
        QCOMPARE(f->dlgCommonDialog->Flags, 264);
        QVERIFY(!selection);
        QVERIFY(!QFile::exists(pdf));
    }
};

WRENPAD_TEST_MAIN(tst_browserActive)
#include "tst_browserActive.moc"
