// What the rich text box shows of a document beyond Qt's own drawing: list labels as the list
// table defines them, paragraph borders, and a note's text under the pointer resting on its mark.
#include "RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QToolTip>
#include <QtTest>

namespace {

const QByteArray kList =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f2\\fcharset2 Wingdings;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3844 ?;}\\f2"
    "\\fi-360\\li720}{\\listlevel\\levelnfc0\\levelstartat4{\\leveltext\\'02\\'01.;}\\fi-360\\li1440}"
    "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
    "\\pard\\ls1\\ilvl0\\li720\\fi-360\\fs24 Checked\\par"
    "\\pard\\ls1\\ilvl1\\li1440\\fi-360\\fs24 Fourth\\par"
    "\\pard\\fs24 Plain\\par}";

const QByteArray kNote =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\fs24 Body"
    "{\\super\\chftn{\\footnote\\pard\\plain\\fs20{\\super\\chftn} The note says this.}} text\\par}";

void load(RichTextBox &box, const QByteArray &rtf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();
    box.LoadFile(path);
}

// Dark pixels in a rectangle of the box's viewport as shown.
int ink(RichTextBox &box, const QRect &r)
{
    const QImage shot = box.viewport()->grab().toImage();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 128;
    return n;
}

// Where a block's first line lies in the viewport, scrolled as it is.
QRect firstLine(RichTextBox &box, int blockNumber)
{
    const QTextBlock b = box.document()->findBlockByNumber(blockNumber);
    const QRectF r = box.document()->documentLayout()->blockBoundingRect(b);
    const QTextLine line = b.layout()->lineAt(0);
    const QPointF scroll(box.horizontalScrollBar()->value(), box.verticalScrollBar()->value());
    return QRectF(r.topLeft() + line.position() - scroll, QSizeF(line.naturalTextWidth(), line.height())).toRect();
}

} // namespace

class tst_RichTextBoxShown : public QObject {
    Q_OBJECT
private slots:
    void listLabelsAreDrawnBeforeTheirText();
    void paragraphBorderIsDrawnUnderItsText();
    void noteMarkShowsItsTextUnderThePointer();
    void rowHeightFollowsWhatItsCellsHold();
};

void tst_RichTextBoxShown::listLabelsAreDrawnBeforeTheirText()
{
    RichTextBox box;
    box.resize(500, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    load(box, kList);
    QCOMPARE(box.document()->blockCount(), 3);
    // The check mark hangs left of the first item's text, the number "4." left of the second,
    // indented under the first; nothing is drawn left of the plain paragraph.
    const QRect first = firstLine(box, 0), second = firstLine(box, 1), plain = firstLine(box, 2);
    QVERIFY(second.left() - first.left() >= 40);
    const auto before = [](const QRect &line) {
        return QRect(line.left() - 22, line.top(), 20, line.height());
    };
    QTRY_VERIFY(ink(box, before(first)) > 0);
    QVERIFY(ink(box, before(second)) > 0);
    QCOMPARE(ink(box, QRect(0, plain.top(), plain.left() - 1, plain.height())), 0);

    // Scrolled down to a list after many paragraphs, the labels move with their text.
    QByteArray longer = kList;
    longer.insert(longer.indexOf("\\pard\\ls1"), QByteArray("\\pard Before\\par").repeated(40));
    load(box, longer);
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    const QRect scrolled = firstLine(box, 41);
    QVERIFY(box.verticalScrollBar()->value() > 0);
    QVERIFY(box.viewport()->rect().contains(scrolled.topLeft()));
    QTRY_VERIFY(ink(box, before(scrolled)) > 0);
}

void tst_RichTextBoxShown::paragraphBorderIsDrawnUnderItsText()
{
    // A heading's rule runs under it across the line, beyond the end of its text; the plain
    // paragraph under it has none.
    RichTextBox box;
    box.resize(500, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    load(box, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\brdrb\\brdrs\\brdrw15\\brsp20\\fs24 Heading"
              "\\par\\pard\\sb200\\fs24 Plain\\par\\pard\\sb200\\fs24 More\\par}");
    const QRect heading = firstLine(box, 0), plain = firstLine(box, 1);
    const auto under = [&](const QRect &line) {
        return QRect(line.right() + 20, line.bottom() + 1, 200, 4);
    };
    QTRY_VERIFY(ink(box, under(heading)) > 0);
    QCOMPARE(ink(box, under(plain)), 0);
}

void tst_RichTextBoxShown::noteMarkShowsItsTextUnderThePointer()
{
    RichTextBox box;
    box.resize(500, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    load(box, kNote);
    const QString text = box.document()->toPlainText();
    const int mark = text.indexOf(QStringLiteral("Body")) + 4;
    QTextCursor c(box.document());
    c.setPosition(mark);
    const QRect atMark = box.cursorRect(c);
    const QPoint over(atMark.left() + 2, atMark.center().y());

    QHelpEvent onMark(QEvent::ToolTip, over, box.viewport()->mapToGlobal(over));
    QApplication::sendEvent(box.viewport(), &onMark);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("The note says this.")));

    // Elsewhere in the text there is none.
    const QPoint away(box.cursorRect(QTextCursor(box.document())).left() + 2, over.y());
    QHelpEvent offMark(QEvent::ToolTip, away, box.viewport()->mapToGlobal(away));
    QApplication::sendEvent(box.viewport(), &offMark);
    QTRY_VERIFY(!QToolTip::isVisible());
}

// A row at least 80 pixels high (\trrh1200) shows so by padding under its text. Lines typed into
// a cell make the row as tall as they are, not taller by that padding; an undo brings the row
// back, a redo the edit.
void tst_RichTextBoxShown::rowHeightFollowsWhatItsCellsHold()
{
    RichTextBox box;
    box.resize(500, 600);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    load(box, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
              "\\trowd\\trgaph108\\trrh1200\\cellx2000\\cellx4000\\pard\\intbl\\fs24 a\\cell b\\cell\\row"
              "\\pard\\fs24 after\\par}");
    QTextCursor c = box.textCursor();
    c.setPosition(1);
    QTextTable *table = c.currentTable();
    QVERIFY(table);
    const auto height = [&] { return box.document()->documentLayout()->frameBoundingRect(table).height(); };
    const qreal first = height();
    QVERIFY2(first >= 80 && first < 90, qPrintable(QString::number(first)));
    box.setTextCursor(c);
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, QStringLiteral("line"));
    }
    QCoreApplication::processEvents();
    const QTextBlock cellFirst = table->cellAt(0, 0).firstCursorPosition().block();
    const QTextBlock cellLast = table->cellAt(0, 0).lastCursorPosition().block();
    const QAbstractTextDocumentLayout *layout = box.document()->documentLayout();
    const qreal text = layout->blockBoundingRect(cellLast).bottom() - layout->blockBoundingRect(cellFirst).top();
    QVERIFY2(text > 120, qPrintable(QString::number(text)));
    const qreal edited = height();
    QVERIFY2(edited >= text && edited < text + 12, qPrintable(QStringLiteral("%1 for %2 of text").arg(edited).arg(text)));

    // The platform's own keys for undo and redo (Ctrl+Y is not redo everywhere).
    const QKeyCombination undo = QKeySequence(QKeySequence::Undo)[0], redo = QKeySequence(QKeySequence::Redo)[0];
    for (int i = 0; i < 100 && box.document()->isUndoAvailable(); ++i)
        QTest::keyClick(&box, undo.key(), undo.keyboardModifiers());
    QCoreApplication::processEvents();
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("a"));
    QCOMPARE(height(), first);
    for (int i = 0; i < 100 && box.document()->isRedoAvailable(); ++i)
        QTest::keyClick(&box, redo.key(), redo.keyboardModifiers());
    QCoreApplication::processEvents();
    QCOMPARE(height(), edited);
}

QTEST_MAIN(tst_RichTextBoxShown)
#include "tst_richtextbox_shown.moc"
