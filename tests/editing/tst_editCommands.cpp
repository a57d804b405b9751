// Cut, Copy and Paste move RTF markup through the clipboard's plain text.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"

#include <QClipboard>
#include <QMimeData>
#include <QtTest>

// Drives the edit commands of a running frame by menu item, key press and toolbar click, then
// compares the document text with what lies on the clipboard. init() starts a new frame for each
// slot and empties the clipboard, which would otherwise carry text over from the slot before;
// cleanup() closes the frame again. The helpers look up the active child window on every call, so
// after a New command the same box() call reaches the new window. The slots cover formatted and
// foreign text, a bare caret, an empty clipboard and a frame with no window.
class tst_editCommands : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;

    // Needs an open document window: the cast result is used unchecked, so a slot that closes the
    // last window must not call this afterwards.
    RichTextBox *box() { return qobject_cast<frmDocument *>(f->activeChild())->rtfText; }
    void run(const char *item) { f->menuItem(QString::fromLatin1(item))->trigger(); }
    // The anchor goes to `from` and the caret to `to`; equal positions leave a bare caret with
    // nothing selected.
    static void select(RichTextBox *b, int from, int to)
    {
        QTextCursor c = b->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        b->setTextCursor(c);
    }

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    void copyInOneWindowPasteInAnotherKeepsFormatting()
    {
        box()->setSelRTF("{\\rtf1\\ansi plain {\\b bold}{\\i italic}\\par}");
        const QString text = box()->toPlainText();
        // The text reads "plain bolditalic", so this selects 6 to 16; the 6 added is the length of
        // "italic".
        select(box(), text.indexOf("bold"), text.indexOf("italic") + 6);
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // No HTML or other rich format may be offered beside the plain text, or another reader of
        // the clipboard could pick that instead of the markup.
        QCOMPARE(data->formats(), QStringList({"text/plain"}));
        QVERIFY(data->text().startsWith("{\\rtf"));

        run("mnuFileNew");
        // box() now means the window that New has just opened, so the paste lands in an empty
        // document.
        QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box()->toPlainText(), QStringLiteral("bolditalic"));
        // In the pasted "bolditalic" the bold run is 0 to 4 and the italic run 4 to 10; each must
        // carry its own attribute and not its neighbour's.
        select(box(), 0, 4);
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(true));
        QCOMPARE(box()->SelItalic(), RichTextBox::Tri(false));
        select(box(), 4, 10);
        QCOMPARE(box()->SelItalic(), RichTextBox::Tri(true));
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(false));
    }

    void cutMovesTheSelectionToTheClipboard()
    {
        box()->setPlainText("keep cut keep");
        select(box(), 5, 8);
        QTest::mouseClick(f->tbToolBar->widgetForAction(f->findChild<QAction *>("Cut")), Qt::LeftButton);
        // Only "cut" (5 to 8) goes, so the spaces on both sides of it now stand together. The
        // caret stays between them, which is where the paste below puts the word back.
        QCOMPARE(box()->toPlainText(), QStringLiteral("keep  keep"));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("{\\rtf"));
        QVERIFY(QGuiApplication::clipboard()->text().contains("cut"));
        // Shift+Ins pastes it back through the same handler.
        QTest::keyClick(box(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(box()->toPlainText(), QStringLiteral("keep cut keep"));
    }

    void copyWithACaretStillWritesAnEmptyDocument()
    {
        box()->setPlainText("text");
        QGuiApplication::clipboard()->setText("before");
        // Cut runs with nothing selected: "before" is still replaced by RTF markup, while the
        // document loses no text.
        run("mnuEditCut");
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("{\\rtf"));
        QCOMPARE(box()->toPlainText(), QStringLiteral("text"));
    }

    void plainTextFromElsewhereGoesInAsText()
    {
        box()->setPlainText("ab");
        select(box(), 1, 1);
        // Text that does not start as RTF is inserted literally at the caret between "a" and "b",
        // braces included.
        QGuiApplication::clipboard()->setText("from another program {not rtf}");
        run("mnuEditPaste");
        QCOMPARE(box()->toPlainText(), QStringLiteral("afrom another program {not rtf}b"));
    }

    void pasteFromAnEmptyClipboardKeepsTheSelection()
    {
        box()->setPlainText("selected");
        // With the whole text selected, a paste that replaced the selection with nothing would
        // leave the document empty.
        select(box(), 0, 8);
        QGuiApplication::clipboard()->clear();
        run("mnuEditPaste");
        QCOMPARE(box()->toPlainText(), QStringLiteral("selected"));
    }

    void withNoDocumentWindowNothingChanges()
    {
        qobject_cast<frmDocument *>(f->activeChild())->close();
        // Polls, because the closed window may leave the count only after events have run.
        QTRY_COMPARE(f->childCount(), 0);
        QGuiApplication::clipboard()->setText("kept");
        run("mnuEditCopy");
        run("mnuEditCut");
        run("mnuEditPaste");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(f->childCount(), 0);
    }

    void undoShowsItsNotice()
    {
        box()->setPlainText("same");
        // Armed before the command, since the notice comes up while the trigger is still running
        // and has to be closed for run() to return.
        testsupport::armNoticeCloser();
        run("mnuEditUndo");
        QCOMPARE(testsupport::lastNoticeText(), QStringLiteral("Add 'mnuEditUndo_Click' code."));
        QCOMPARE(testsupport::lastNoticeTitle(), QStringLiteral("wrenpad"));
        QCOMPARE(box()->toPlainText(), QStringLiteral("same"));
    }

    // Asks the box directly for the data Qt would hand to a drag, so no mouse movement is needed.
    // The result has to match the clipboard's form: RTF markup as the only format, plain text.
    void dragCarriesTheSameMarkup()
    {
        box()->setSelRTF("{\\rtf1\\ansi {\\b dragged}\\par}");
        box()->selectAll();
        struct Peek : RichTextBox {
            using RichTextBox::createMimeDataFromSelection;
        };
        std::unique_ptr<QMimeData> data(static_cast<Peek *>(box())->createMimeDataFromSelection());
        QCOMPARE(data->formats(), QStringList({"text/plain"}));
        QVERIFY(data->text().startsWith("{\\rtf"));
    }
};

WRENPAD_TEST_MAIN(tst_editCommands)
#include "tst_editCommands.moc"
