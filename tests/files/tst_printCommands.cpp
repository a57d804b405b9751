// Print, Page Setup and Properties through the real print dialog, printing to PDF.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"

#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {
// What answerPrintDialog() found in the dialog, for the test to compare afterwards. The two
// page-range fields start true, the value the tests reject, so a dialog that was never recorded
// cannot pass for one without page ranges.
struct PrintSeen {
    int shown = 0;
    bool pageRange = true;
    // Any of the page-range controls (the "Pages from" choice, its numbers) can be used.
    bool pageRangeControlEnabled = true;
    bool selectionOffered = false;
    QPrinter::PrintRange range = QPrinter::AllPages;
    QString title;
};

// Answers the next print dialog: records it, then prints to `pdf` (choosing "All" first when
// asked) or cancels when `pdf` is empty.
void answerPrintDialog(const QString &pdf, PrintSeen *seen, bool chooseAll = false)
{
    // The handler runs after this function has returned, once a menu command opens its dialog, so
    // it captures by value. Only the pointer `seen` is copied: the PrintSeen it points to must
    // live until the dialog has been answered.
    testsupport::onNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        if (!dialog) {
            // Another kind of modal is closed and not recorded; `shown` stays 0, and the test
            // fails on that count instead of hanging in an open dialog.
            modal->close();
            return;
        }
        if (seen) {
            ++seen->shown;
            seen->pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            seen->selectionOffered = dialog->testOption(QAbstractPrintDialog::PrintSelection);
            seen->range = dialog->printer()->printRange();
            seen->title = dialog->windowTitle();
            auto *pagesFrom = dialog->findChild<QRadioButton *>("printRange");
            // A missing "printRange" button counts as enabled, so a control that cannot be found
            // fails the test instead of passing for a disabled one. After that, one enabled
            // control of the three is enough to make the result true.
            seen->pageRangeControlEnabled = !pagesFrom;
            for (const char *name : {"printRange", "from", "to"})
                if (auto *control = dialog->findChild<QWidget *>(name))
                    seen->pageRangeControlEnabled |= control->isEnabled();
        }
        // Cancelling comes after the recording, so a cancelled dialog is still described in
        // `seen`.
        if (pdf.isEmpty()) {
            dialog->reject();
            return;
        }
        if (chooseAll)
            if (auto *all = dialog->findChild<QRadioButton *>("printAll"))
                all->setChecked(true);
        // The path goes into the dialog's own field as well as into the printer, so both name the
        // same file when the dialog is accepted.
        if (auto *file = dialog->findChild<QLineEdit *>("filename"))
            file->setText(pdf);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        dialog->accept();
    });
}

// Reads a PDF back as plain text; the "-" sends the text to standard output. If the tool fails the
// result is empty, which would satisfy a check for absent text, so callers also check for text
// that must be there.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// Every test gets a fresh frame from init(). A test calls answerPrintDialog() before run(),
// because the dialog has to be answered while the menu command is still busy, and reads the
// results straight after run().
class tst_printCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set by init() and closed by cleanup(), so it is good for the length of one test.
    frmMain *f = nullptr;

    // Needs an active document window, since the result of the cast is used directly. Do not call
    // it once the last document has been closed.
    RichTextBox *box() { return qobject_cast<frmDocument *>(f->activeChild())->rtfText; }
    void run(const char *item) { f->menuItem(QString::fromLatin1(item))->trigger(); }
    // Selects the characters from `from` up to but not including `to`: select(0, 5) marks "Alpha"
    // in the text that init() inserts.
    void select(int from, int to)
    {
        QTextCursor c = box()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        box()->setTextCursor(c);
    }

private slots:
    void initTestCase()
    {
        // Skipping here, before the first test, skips the whole class.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is needed to read printed pages back");
    }
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
        // Three paragraphs, each with a word of its own, so the printed text tells which of them
        // were printed.
        box()->setSelRTF("{\\rtf1\\ansi {\\b Alpha} heading\\par Beta middle\\par Gamma end\\par}");
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    void printsTheSelectionOrEverything_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("chooseAll");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("caret: all") << false << false << 264 << QStringList({"Alpha", "Beta", "Gamma"}) << QStringList();
        QTest::newRow("selection") << true << false << 265 << QStringList({"Beta"}) << QStringList({"Alpha", "Gamma"});
        // Choosing All does not widen the job while text is selected: the expected texts are those
        // of the plain selection row.
        QTest::newRow("selection, All chosen") << true << true << 265 << QStringList({"Beta"})
                                               << QStringList({"Alpha", "Gamma"});
    }
    void printsTheSelectionOrEverything()
    {
        QFETCH(bool, selection);
        QFETCH(bool, chooseAll);
        QFETCH(int, flags);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString text = box()->toPlainText();
        // "middle" has 6 letters, so the selection ends right after it and covers "Beta middle"
        // without the paragraphs around it.
        if (selection)
            select(text.indexOf("Beta"), text.indexOf("middle") + 6);
        // Each data row prints to a file of its own, so the output of one row cannot stand in for
        // that of the next.
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        PrintSeen seen;
        answerPrintDialog(pdf, &seen, chooseAll);
        run("mnuFilePrint");
        QCOMPARE(seen.shown, 1);
        QCOMPARE(f->dlgCommonDialog->Flags, flags);
        QVERIFY(!seen.pageRange);
        QVERIFY(!seen.pageRangeControlEnabled);
        QCOMPARE(seen.selectionOffered, selection);
        QCOMPARE(seen.range, selection ? QPrinter::Selection : QPrinter::AllPages);
        // QFileInfo reports size 0 for a file that does not exist, so this waits for the file to
        // appear and to have content.
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        const QString printed = pdfText(pdf);
        for (const QString &s : present)
            QVERIFY2(printed.contains(s), qPrintable(printed));
        for (const QString &s : absent)
            QVERIFY2(!printed.contains(s), qPrintable(printed));
    }

    // What prints is the text: no page number is added at the foot of a page.
    void printedPagesCarryNoPageNumbers()
    {
        QString text;
        for (int i = 1; i <= 90; ++i)
            text += QStringLiteral("Paragraph line %1 of the long document\n").arg(i);
        box()->setPlainText(text);
        const QString pdf = m_dir.filePath("pages.pdf");
        answerPrintDialog(pdf, nullptr);
        run("mnuFilePrint");
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        const QString printed = pdfText(pdf);
        // pdftotext ends every page with a form feed.
        QVERIFY2(printed.count(QLatin1Char('\f')) >= 2, qPrintable(printed));
        QVERIFY(printed.contains("Paragraph line 1 of"));
        QVERIFY(printed.contains("Paragraph line 90 of"));
        // With the multiline option ^ and $ match at each line, so this finds a line holding
        // nothing but a number. "\s" also takes in the form feed, which lets it find a number next
        // to a page break.
        const QRegularExpression pageNumber(QStringLiteral("^\\s*\\d+\\s*$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch number = pageNumber.match(printed);
        QVERIFY2(!number.hasMatch(), qPrintable(number.captured(0)));
    }

    // The whole document prints on its own paper with its header, its page numbers and its
    // footnotes; a selection of it prints alone, without them.
    void documentPrintsWithItsHeaderFooterAndNotes_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("whole document") << false;
        QTest::newRow("selection") << true;
    }
    void documentPrintsWithItsHeaderFooterAndNotes()
    {
        QFETCH(bool, selection);
        // Sizes are in twips, 1440 to the inch: 8391 x 11906 is 148 x 210 mm, and each margin of
        // 1134 is 20 mm. Both footer fields carry the stored result 1, so the right numbers on
        // later pages show that the fields were worked out for printing.
        QByteArray rtf("{\\rtf1\\ansi\\paperw8391\\paperh11906\\margl1134\\margr1134\\margt1134\\margb1134"
                       "{\\header\\pard Running title\\par}"
                       "{\\footer\\pard Sheet {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                       "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"
                       "\\pard Noted{\\super\\chftn{\\footnote\\pard{\\super\\chftn} The note text.}}\\par ");
        for (int i = 1; i <= 60; ++i)
            rtf += "Paragraph line " + QByteArray::number(i) + "\\par ";
        rtf += "}";
        const QString file = m_dir.filePath("noted.rtf");
        QFile out(file);
        // The write must report every byte, and the file is closed before LoadFile() so that
        // nothing is left in the buffer.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(rtf) == rtf.size());
        out.close();
        box()->LoadFile(file);
        if (selection) {
            const QString text = box()->toPlainText();
            select(text.indexOf("Paragraph line 2"), text.indexOf("Paragraph line 3"));
        }
        const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        answerPrintDialog(pdf, nullptr);
        run("mnuFilePrint");
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        const QString printed = pdfText(pdf);
        if (selection) {
            // simplified() drops the line ends and the form feed. Comparing the whole text means
            // that a header, footer or note printed with the selection would fail here.
            QCOMPARE(printed.simplified(), QStringLiteral("Paragraph line 2"));
            return;
        }
        // A5 paper, as the file gives it: 60 lines make more than one page.
        const QStringList pages = printed.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 2, qPrintable(printed));
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains("Running title"), qPrintable(pages[i]));
            // Pages count from 1 and the total is the number of pages found: on the first of two
            // pages the foot must read "Sheet 1 of 2".
            const QString foot = QStringLiteral("Sheet %1 of %2").arg(i + 1).arg(pages.size());
            QVERIFY2(pages[i].contains(foot), qPrintable(pages[i]));
        }
        QVERIFY2(printed.contains("The note text."), qPrintable(printed));
        // The note belongs to the first paragraph, so it must come before the first form feed,
        // that is, on page one.
        QVERIFY(printed.indexOf("The note text.") < printed.indexOf(QLatin1Char('\f')));
    }

    void cancelPrintsNothingAndPageSetupKeepsTheFlags()
    {
        select(0, 5);
        PrintSeen seen;
        answerPrintDialog(QString(), &seen);
        run("mnuFilePrint");
        QCOMPARE(seen.shown, 1);
        QCOMPARE(seen.title, QStringLiteral("Print"));
        QCOMPARE(f->dlgCommonDialog->Flags, 265);
        QCOMPARE(f->dlgCommonDialog->CancelError, true);

        PrintSeen setup;
        // A handler answers one dialog, so Page Setup needs a second one, with a record of its
        // own.
        answerPrintDialog(QString(), &setup);
        run("mnuFilePageSetup");
        QCOMPARE(setup.shown, 1);
        QCOMPARE(setup.title, QStringLiteral("Page Setup"));
        QVERIFY(setup.selectionOffered); // the flags Print left
        QCOMPARE(f->dlgCommonDialog->Flags, 265);
    }

    void printWithNoWindowShowsNothingButPageSetupDoes()
    {
        // With the document closed there is nothing to print. Print opens no dialog, so the
        // handler armed below is still waiting when Page Setup opens one, and the same record goes
        // from 0 to 1.
        f->activeChild()->close();
        QTRY_COMPARE(f->childCount(), 0);
        PrintSeen seen;
        answerPrintDialog(QString(), &seen);
        run("mnuFilePrint");
        QCOMPARE(seen.shown, 0);
        run("mnuFilePageSetup");
        QCOMPARE(seen.shown, 1);
    }

    void propertiesShowsItsNotice()
    {
        // Armed before the command runs, because the modal notice would otherwise hold up run().
        testsupport::armNoticeCloser();
        run("mnuFileProperties");
        QCOMPARE(testsupport::lastNoticeText(), QStringLiteral("Add 'mnuFileProperties_Click' code."));
    }
};

WRENPAD_TEST_MAIN(tst_printCommands)
#include "tst_printCommands.moc"
