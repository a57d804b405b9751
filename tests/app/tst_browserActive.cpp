// With a browser window active, the document commands find no text and change nothing.
#include "TestSupport.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

class tst_browserActive : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;
    frmDocument *doc = nullptr;
    QMdiSubWindow *browser = nullptr;
    QTemporaryDir m_dir;

    void run(const char *item) { f->menuItem(QString::fromLatin1(item))->trigger(); }

private slots:
    void init()
    {
        Module1::Main();
        f = Module1::MainForm;
        QVERIFY(QTest::qWaitForWindowExposed(f));
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        doc = qobject_cast<frmDocument *>(f->activeChild());
        doc->rtfText->setPlainText("document text");
        doc->rtfText->selectAll();
        run("mnuDemoInternetHome");
        browser = f->activeChild();
        QVERIFY(browser);
        QCOMPARE(browser->objectName(), QStringLiteral("frmHome"));
        QGuiApplication::clipboard()->setText("kept");
    }
    void cleanup()
    {
        testsupport::closeStrayModals();
        if (Module1::MainForm)
            Module1::MainForm->close();
        QTRY_VERIFY(Module1::MainForm.isNull());
    }

    void editCommandsChangeNothing()
    {
        for (const char *item : {"mnuEditCopy", "mnuEditCut", "mnuEditPaste"})
            run(item);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(doc->rtfText->toPlainText(), QStringLiteral("document text"));
        QCOMPARE(f->activeChild(), browser);
    }

    void editKeysInTheAddressBoxRunTheFramesCommands()
    {
        auto *box = browser->findChild<QComboBox *>("cboAddress");
        QVERIFY(box);
        box->setFocus();
        box->lineEdit()->selectAll();
        const QString before = box->currentText();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box->currentText(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void fileCommandsDoNothing()
    {
        bool asked = false;
        testsupport::onNextModal([&](QWidget *m) {
            asked = true;
            m->close();
        });
        for (const char *item : {"mnuFileOpen", "mnuFileSave", "mnuFileSaveAs", "mnuWordOpen", "mnuFileZdocas"})
            run(item);
        testsupport::onNextModal(nullptr);
        QVERIFY(!asked);
        QCOMPARE(browser->windowTitle(), QStringLiteral("IE 5.0 based Browser"));
        QCOMPARE(f->childCount(), 2);
    }

    void printShowsTheDialogAndPrintsNothing()
    {
        const QString pdf = m_dir.filePath("nothing.pdf");
        bool selection = true;
        testsupport::onNextModal([&](QWidget *m) {
            auto *dialog = qobject_cast<QPrintDialog *>(m);
            selection = dialog->testOption(QAbstractPrintDialog::PrintSelection);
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
