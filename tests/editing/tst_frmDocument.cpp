// The document window keeps its rich text box laid out.
#include "TestSupport.h"
#include "editing/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Twips.h"
#include "platform/VbError.h"

#include <QMdiArea>
#include <QtTest>

// Gives the window a client area of exactly this many pixels.
static void setInnerSize(frmDocument *doc, int w, int h)
{
    // The difference between the whole window and its inner widget is the space taken by frame and
    // title bar. Adding it to the wanted size makes the inner widget come out at exactly w by h.
    const QSize decoration = doc->size() - doc->widget()->size();
    doc->resize(w + decoration.width(), h + decoration.height());
    // Confirms that the resize took effect, because the twip figures checked later are worked out
    // from these pixels.
    QCOMPARE(doc->widget()->size(), QSize(w, h));
}

// Checks the document window and its box without starting the frame: windows are put in a local
// QMdiArea or stand alone. Sizes go in as pixels and are compared as twips, at 15 twips to the
// pixel.
class tst_frmDocument : public QObject {
    Q_OBJECT
private slots:
    // The box is 200 twips smaller than the inside of the window each way, and its right margin is
    // 400 less than its own width. For 312 x 213 pixels: 312 * 15 = 4680, less 200 is 4480, less
    // 400 is 4080; 213 * 15 = 3195, less 200 is 2995.
    void layoutRule_data()
    {
        QTest::addColumn<int>("innerWidthPx");
        QTest::addColumn<int>("innerHeightPx");
        QTest::addColumn<double>("boxWidth");
        QTest::addColumn<double>("boxHeight");
        QTest::addColumn<double>("rightMargin");
        QTest::newRow("4680 x 3195") << 312 << 213 << 4480.0 << 2995.0 << 4080.0;
        QTest::newRow("wide") << 1000 << 600 << 14800.0 << 8800.0 << 14400.0;
        // 30 pixels are 450 twips, so the box is 250 wide and the margin 250 - 400 = -150. A
        // negative margin is accepted as it is, not raised to zero.
        QTest::newRow("narrow: negative margin") << 30 << 40 << 250.0 << 400.0 << -150.0;
    }
    void layoutRule()
    {
        QFETCH(int, innerWidthPx);
        QFETCH(int, innerHeightPx);
        QFETCH(double, boxWidth);
        QFETCH(double, boxHeight);
        QFETCH(double, rightMargin);
        QMdiArea area;
        area.resize(1200, 900);
        area.show();
        auto *doc = new frmDocument;
        // The area becomes the owner of the window, so the `new` above needs no delete.
        area.addSubWindow(doc);
        doc->show();
        setInnerSize(doc, innerWidthPx, innerHeightPx);
        QCOMPARE(doc->ScaleWidth(), innerWidthPx * 15.0);
        QCOMPARE(doc->rtfText->Left(), 100.0);
        QCOMPARE(doc->rtfText->Top(), 100.0);
        QCOMPARE(doc->rtfText->Width(), boxWidth);
        QCOMPARE(doc->rtfText->Height(), boxHeight);
        QCOMPARE(doc->rtfText->RightMargin(), rightMargin);
    }

    void tooSmallKeepsTheBoxAndRecomputesTheMargin()
    {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        auto *doc = new frmDocument;
        area.addSubWindow(doc);
        doc->show();
        setInnerSize(doc, 312, 213);
        const QRect before = doc->rtfText->geometry();
        setInnerSize(doc, 10, 10); // 150 twips: step 1 fails on the negative size
        QCOMPARE(doc->rtfText->geometry(), before);
        // This is the kept box width, 4480, less 400. The margin follows the box and not the
        // window, which is only 150 twips wide by now.
        QCOMPARE(doc->rtfText->RightMargin(), 4080.0);
        doc->showMinimized();
        doc->showNormal();
        // The size is set again because restoring brings the window back at its last normal size,
        // which was the tiny one.
        setInnerSize(doc, 312, 213);
        QCOMPARE(doc->rtfText->geometry(), before);
    }

    void moveRefusesANegativeSize()
    {
        RichTextBox box;
        box.Move(100, 100, 3000, 2000);
        QVERIFY_THROWS_EXCEPTION(vb::Error, box.Move(0, 0, -1, 10));
        // Width and height are refused separately, so a check on just one of them would fail here.
        QVERIFY_THROWS_EXCEPTION(vb::Error, box.Move(0, 0, 10, -1));
        QCOMPARE(box.Width(), 3000.0);
        QCOMPARE(box.Height(), 2000.0);
        // The refused calls asked for a left edge of 0. Finding 100 shows that nothing is applied
        // before the size has been checked.
        QCOMPARE(box.Left(), 100.0);
    }

    void selChangeOnEveryCaretMove()
    {
        RichTextBox box;
        box.setPlainText("abc def");
        QSignalSpy spy(&box, &RichTextBox::SelChange);
        QTextCursor c = box.textCursor();
        c.setPosition(2);
        box.setTextCursor(c);
        // At least one signal is required, not exactly one, so a single move may report more than
        // once.
        QVERIFY(spy.count() >= 1);
        const int after = spy.count();
        // Keeping the anchor at 2 makes a selection from 2 to 4; extending a selection has to
        // signal just as a plain move does.
        c.setPosition(4, QTextCursor::KeepAnchor);
        box.setTextCursor(c);
        QVERIFY(spy.count() > after);
    }

    void twoWindowsKeepSeparateTexts()
    {
        frmDocument a, b;
        a.rtfText->setPlainText("first");
        b.rtfText->setPlainText("second");
        QCOMPARE(a.rtfText->toPlainText(), QStringLiteral("first"));
        QCOMPARE(b.rtfText->toPlainText(), QStringLiteral("second"));
    }
};

WRENPAD_TEST_MAIN(tst_frmDocument)
#include "tst_frmDocument.moc"
