// The toolbar runs the commands, and its six formatting buttons follow the caret.
#include "FrameFixture.h"
#include "app/Module1.h"
#include "app/frmMain.h"
#include "editing/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"

#include <QtTest>

// Clicks the toolbar and presses the box's own keys, then compares the formatting of the selection
// with the state of the buttons. Control runs both ways: a click changes the text, and a change of
// selection or format sets the buttons. states() puts the six button values into one string, so a
// single compare covers them all. Each slot gets a new frame from init(), and the helpers look up
// the active window again on every call.
class tst_toolbarCommands : public QObject {
    Q_OBJECT
    frmMain *f = nullptr;

    // Valid only while a document window is open, as the cast result is not checked.
    RichTextBox *box() { return qobject_cast<frmDocument *>(f->activeChild())->rtfText; }
    void click(const char *key)
    {
        // Sends a real mouse click to the widget that shows the button's action, so the toolbar's
        // own click handling is part of the test.
        QTest::mouseClick(f->tbToolBar->widgetForAction(f->tbToolBar->Buttons(QString::fromLatin1(key))->action()),
                          Qt::LeftButton);
    }
    int value(const char *key) { return f->tbToolBar->Buttons(QString::fromLatin1(key))->Value(); }
    // One digit for each button, in the order of the list: "101010" means Bold, Underline and
    // Center are down. right(3) of the string is the alignment part.
    QString states()
    {
        QString s;
        for (const char *k : {"Bold", "Italic", "Underline", "Align Left", "Center", "Align Right"})
            s += QString::number(value(k));
        return s;
    }
    // -1 stands for "no selection", because 0 is a valid position to select to.
    void caret(int from, int to = -1)
    {
        QTextCursor c = box()->textCursor();
        c.setPosition(from);
        if (to >= 0)
            c.setPosition(to, QTextCursor::KeepAnchor);
        box()->setTextCursor(c);
    }

private slots:
    void init()
    {
        f = testsupport::startFrame();
        QVERIFY(f);
    }
    void cleanup() { QVERIFY(testsupport::closeFrame()); }

    void buttonsFollowTheCaret_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected"); // Bold Italic Underline Left Center Right
        // "plain left\n" (0-10), "bold under centred\n" (11-29), "italic right" (30-41)
        QTest::newRow("plain, left") << 3 << -1 << "000100";
        QTest::newRow("bold underlined centred") << 14 << -1 << "101010";
        // 33 lies inside the third paragraph, which starts at 30.
        QTest::newRow("italic right") << 33 << -1 << "010001";
        // From 3 to 33 the selection touches all three paragraphs, so no attribute and no
        // alignment holds throughout, and all six buttons show released.
        QTest::newRow("left to right: mixed") << 3 << 33 << "000000";
        QTest::newRow("within the bold run") << 12 << 15 << "101010";
    }
    void buttonsFollowTheCaret()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        box()->setSelRTF("{\\rtf1\\ansi\\pard\\ql plain left\\par\\pard\\qc{\\b\\ul bold under centred}\\par"
                         "\\pard\\qr{\\i italic right}\\par}");
        // Taken after the RTF went in, as the text then holds no markup and can be compared with
        // the text after the caret has moved.
        const QString before = box()->toPlainText();
        caret(from, to);
        QCOMPARE(states(), expected);
        // Moving the caret changes no text and no formatting.
        QCOMPARE(box()->toPlainText(), before);
        f->menuItem("mnuViewToolbar")->trigger(); // hidden, the buttons still follow
        caret(0);
        QCOMPARE(states(), QStringLiteral("000100"));
    }

    void boldTogglesAndShowsTheResult()
    {
        box()->setPlainText("one two three");
        // 4 to 7 is "two"; "one" is 0 to 3 and "three" is 8 to 13.
        caret(4, 7);
        click("Bold");
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(true));
        QCOMPARE(value("Bold"), 1);
        // The neighbouring word must have stayed plain, so the click formatted the selection
        // alone.
        caret(0, 3);
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(false));
        // Selecting the bold word again makes Bold show pressed, so the next click takes the
        // attribute away.
        caret(4, 7);
        click("Bold");
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(false));
        QCOMPARE(value("Bold"), 0);
        // Checked over the whole text, so a single character left bold would show up as a mixed
        // result.
        box()->selectAll();
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(false));
        for (const char *k : {"Italic", "Underline"}) {
            caret(8, 13);
            click(k);
            QCOMPARE(value(k), 1);
        }
        QCOMPARE(box()->SelItalic(), RichTextBox::Tri(true));
        QCOMPARE(box()->SelUnderline(), RichTextBox::Tri(true));
    }

    void boldOnPartlyBoldTextOnlyReleasesTheButton()
    {
        box()->setSelRTF("{\\rtf1\\ansi plain {\\b bold}\\par}");
        caret(0, 10);
        // An empty Tri means mixed: 0 to 10 covers "plain " without bold and "bold" with it.
        QCOMPARE(box()->SelBold(), RichTextBox::Tri());
        // A mixed selection leaves the button released, so it is pressed by hand here. The click
        // then has something to release, while the markup compared below must stay the same.
        f->tbToolBar->Buttons("Bold")->setValue(1);
        const QString markup = box()->SelRTF();
        click("Bold");
        QCOMPARE(value("Bold"), 0);
        QCOMPARE(box()->SelBold(), RichTextBox::Tri());
        QCOMPARE(box()->SelRTF(), markup);
    }

    void alignmentButtonsSetTheParagraphs()
    {
        box()->setPlainText("first\nsecond");
        // "second" starts at 6, so 0 to 8 reaches into both paragraphs. An alignment set for only
        // one of them would not read back as a single value.
        caret(0, 8);
        click("Align Right");
        // The values run 0 for left, 1 for right and 2 for centre, which is not the order of the
        // buttons.
        QCOMPARE(box()->SelAlignment(), std::optional<int>(1));
        click("Center");
        QCOMPARE(box()->SelAlignment(), std::optional<int>(2));
        QCOMPARE(states().right(3), QStringLiteral("010"));
        click("Align Left");
        QCOMPARE(box()->SelAlignment(), std::optional<int>(0));
    }

    // The box's own keys, not menu shortcuts: the box formats, and the toolbar follows.
    void formattingKeysOfTheBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected"); // Bold Italic Underline Left Center Right
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "100100";
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "010100";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "001100";
        // The paragraph is already aligned left, so this row expects the starting state unchanged.
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << "000100";
        QTest::newRow("Ctrl+E") << int(Qt::Key_E) << "000010";
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << "000001";
    }
    void formattingKeysOfTheBox()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        box()->setPlainText("first line\nsecond");
        caret(0, 5);
        // Fixes the starting point, so that a difference after the key press comes from the key.
        QCOMPARE(states(), QStringLiteral("000100"));
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(states(), expected);
        QCOMPARE(box()->toPlainText(), QStringLiteral("first line\nsecond"));
        // What the buttons show is what the text has.
        caret(1, 4);
        QCOMPARE(states(), expected);
        // Selects the full formatted range again; 1 to 4 would take the attribute off only part of
        // it.
        caret(0, 5);
        // The alignment rows start with "000" and are left out, because pressing an alignment key
        // again does not undo it.
        if (expected.left(3) != QStringLiteral("000")) {
            // Pressed again, the attribute goes.
            QTest::keyClick(box(), Qt::Key(key), Qt::ControlModifier);
            QCOMPARE(states(), QStringLiteral("000100"));
        }
        // The second paragraph keeps its own format.
        caret(12);
        // "first line" and its break fill 0 to 10, so 12 is inside "second", which the keys never
        // touched.
        QCOMPARE(states(), QStringLiteral("000100"));
    }

    // The key treats a mixed selection differently from the toolbar button: it makes all of it
    // bold, where the button leaves the text alone.
    void boldKeyOnAPartlyBoldSelectionMakesItAllBold()
    {
        box()->setSelRTF("{\\rtf1\\ansi plain {\\b bold}\\par}");
        caret(0, 10);
        QCOMPARE(box()->SelBold(), RichTextBox::Tri());
        QTest::keyClick(box(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(box()->SelBold(), RichTextBox::Tri(true));
        QCOMPARE(value("Bold"), 1);
    }

    void withNoDocumentFormattingChangesNothing()
    {
        f->tbToolBar->Buttons("Bold")->setValue(1);
        f->activeChild()->close();
        QTRY_COMPARE(f->childCount(), 0);
        click("Bold");
        // With no document to ask, the click leaves the button as it was set by hand.
        QCOMPARE(value("Bold"), 1);
        click("Center");
        // The alignment buttons release one another by themselves, so Center goes down and Align
        // Left comes up even without a document.
        QCOMPARE(states().right(3), QStringLiteral("010"));
        click("New");
        QCOMPARE(f->childCount(), 1);
        // Numbering goes on from the closed "Document 1" and does not start again.
        QCOMPARE(f->activeChild()->windowTitle(), QStringLiteral("Document 2"));
        caret(0); // the next selection change sets all six from the document
        box()->setPlainText("x");
        caret(1);
        // Bold and Center were still down from the clicks without a document; the new document's
        // plain, left-aligned text clears both.
        QCOMPARE(states(), QStringLiteral("000100"));
    }
};

WRENPAD_TEST_MAIN(tst_toolbarCommands)
#include "tst_toolbarCommands.moc"
