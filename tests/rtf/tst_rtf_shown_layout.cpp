// What a read document shows as its author laid it out: list labels as the list table defines
// them, drawn by us where Qt has no such label; the indents of list levels; fonts the machine
// lacks drawn in the one the file suggests. None of it reaches a saved file.
#include "CodecTestMain.h"
#include "rtf/Codec.h"
#include "rtf/ShownLayout.h"
#include "rtf/PlainText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

namespace {

const QByteArray kFonts =
    "{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}{\\f1\\fcharset2 Symbol;}"
    "{\\f2\\fnil\\fcharset2 Wingdings;}{\\f3\\fnil OpenSymbol;}}";

// A list table with one list: its level 0 and level 1 as given.
QByteArray listDocument(const QByteArray &level0, const QByteArray &level1, const QByteArray &override,
                        const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0" + kFonts
        + "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" + level0 + "}{\\listlevel" + level1
        + "}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7" + override + "\\ls1}}" + body + "}";
}

QByteArray item(int level, const char *text)
{
    return "\\pard\\ls1\\ilvl" + QByteArray::number(level) + "\\li" + QByteArray::number(720 * (level + 1))
        + "\\fi-360 " + text + "\\par ";
}

const QByteArray kNumbered = "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\fi-360\\li720";
const QByteArray kSubNumbered = "\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}\\fi-360\\li1440";

QStringList labels(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << rtf::listLabel(b);
    return out;
}

QByteArray saved(const QByteArray &rtf)
{
    QTextDocument doc;
    rtf::readDocument(rtf, &doc);
    return rtf::writeDocument(&doc);
}

// A document of one table: each row its definition words and as many cells with this text as
// it has boundaries, in a serif font that every machine here has.
QByteArray tableDocument(const QList<QByteArray> &rows, const QByteArray &cellText = "a")
{
    QByteArray body;
    for (const QByteArray &row : rows) {
        body += "\\trowd" + row + "\n";
        for (qsizetype i = row.count("\\cellx"); i > 0; --i)
            body += "\\pard\\intbl " + cellText + "\\cell ";
        body += "\\row\n";
    }
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 " + body + "\\pard After\\par}";
}

QTextTable *firstTable(QTextDocument &doc)
{
    doc.setDocumentMargin(0);
    doc.size();
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

// The first line of the text of each cell that begins in the row: where it starts and how wide
// it may run, in document pixels.
QList<QRectF> cellLines(QTextDocument &doc, QTextTable *t, int row)
{
    QList<QRectF> out;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        if (cell.row() != row || cell.column() != c)
            continue;
        const QTextBlock b = cell.firstCursorPosition().block();
        const QRectF box = doc.documentLayout()->blockBoundingRect(b);
        const QTextLine line = b.layout()->lineAt(0);
        out << QRectF(box.left() + line.x(), box.top() + line.y(), line.width(), line.height());
    }
    return out;
}

} // namespace

class TstRtfShownLayout : public QObject {
    Q_OBJECT
private slots:
    void listLabelsAsTheListTableDefinesThem_data();
    void listLabelsAsTheListTableDefinesThem();
    void listLevelsIndentUnderTheirParent();
    void aLevelOfNoLabelLeavesTheText_data();
    void aLevelOfNoLabelLeavesTheText();
    void labelsAreDrawnAndQtDrawsNoMarker();
    void labelsNeverReachTheFileOrTheText();
    void singleLinesAsTallAsWordProcessorsLayThemOut_data();
    void singleLinesAsTallAsWordProcessorsLayThemOut();
    void spaceAfterAndBeforeAddUp();
    void tabsGoToTheFilesDefaultStops_data();
    void tabsGoToTheFilesDefaultStops();
    void spaceAddsUpOnlyWithinOneFlow_data();
    void spaceAddsUpOnlyWithinOneFlow();
    void noSpaceBetweenContextualParagraphsOfOneStyle_data();
    void noSpaceBetweenContextualParagraphsOfOneStyle();
    void missingFontsFallBackAsTheFileSays_data();
    void missingFontsFallBackAsTheFileSays();
    void cellsSpanTheirOwnRowsBoundaries_data();
    void cellsSpanTheirOwnRowsBoundaries();
    void cellPaddingAsWordProcessorsGiveIt_data();
    void cellPaddingAsWordProcessorsGiveIt();
    void rowsAsTallAsTheirHeightSays_data();
    void rowsAsTallAsTheirHeightSays();
    void spaceBelowACellsLastParagraphStays_data();
    void spaceBelowACellsLastParagraphStays();
    void paragraphBordersAreDrawn_data();
    void paragraphBordersAreDrawn();
    void paragraphBordersTakeRoom_data();
    void paragraphBordersTakeRoom();
    void emptyParagraphsBesideATableTakeALine_data();
    void emptyParagraphsBesideATableTakeALine();
    void emptyParagraphAboveANestedTableTakesALine_data();
    void emptyParagraphAboveANestedTableTakesALine();
};

void TstRtfShownLayout::listLabelsAsTheListTableDefinesThem_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("labels");
    const QByteArray two = item(0, "a") + item(0, "b");
    QTest::newRow("en dash bullet")
        << listDocument("\\levelnfc23{\\leveltext\\'01\\u8211 ?;}\\f3\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{QStringLiteral("\u2013"), QStringLiteral("\u2013")};
    QTest::newRow("hyphen bullet")
        << listDocument("\\levelnfc23{\\leveltext\\'01-;}\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{"-", "-"};
    QTest::newRow("Wingdings check mark")
        << listDocument("\\levelnfc23{\\leveltext\\'01\\u-3844 ?;}\\f2\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{QStringLiteral("\u2713"), QStringLiteral("\u2713")};
    QTest::newRow("Symbol bullet")
        << listDocument("\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{QStringLiteral("\u2022"), QStringLiteral("\u2022")};
    QTest::newRow("OpenOffice check mark in its own font")
        << listDocument("\\levelnfc23{\\leveltext\\'01\\u10004 ?;}\\f3\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{QStringLiteral("\u2714"), QStringLiteral("\u2714")};
    QTest::newRow("start number of the level")
        << listDocument("\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00);}\\fi-360\\li720", kSubNumbered, "", two)
        << QStringList{"5)", "6)"};
    QTest::newRow("start number of the override")
        << listDocument(kNumbered, kSubNumbered,
                        "\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}", two)
        << QStringList{"3.", "4."};
    QTest::newRow("roman and letters")
        << listDocument("\\levelnfc2{\\leveltext\\'02\\'00.;}\\fi-360\\li720",
                        "\\levelnfc3{\\leveltext\\'03(\\'01);}\\fi-360\\li1440", "",
                        item(0, "a") + item(1, "b") + item(1, "c") + item(0, "d"))
        << QStringList{"i.", "(A)", "(B)", "ii."};
    // Word's Chinese lists: a level text in the document's double-byte code page (U+3001 in
    // cp950 is \'a1B, one character of the count), East Asian numbers.
    const auto cp950 = [](QByteArray rtf) { return rtf.replace("\\ansi", "\\ansi\\ansicpg950"); };
    QTest::newRow("double-byte level text")
        << cp950(listDocument("\\levelnfc0{\\leveltext\\'02\\'00\\'a1B;}\\fi-480\\li480", kSubNumbered, "", two))
        << QStringList{QStringLiteral("1\u3001"), QStringLiteral("2\u3001")};
    QTest::newRow("Chinese counting and heavenly stems")
        << cp950(listDocument("\\levelnfc35\\levelstartat9{\\leveltext\\'02\\'00\\'a1B;}\\fi-480\\li480",
                              "\\levelnfc30{\\leveltext\\'03(\\'01);}\\fi-480\\li960", "",
                              item(0, "a") + item(1, "b") + item(1, "c") + item(0, "d") + item(0, "e")))
        << QStringList{QStringLiteral("\u4E5D\u3001"), QStringLiteral("(\u7532)"), QStringLiteral("(\u4E59)"),
                       QStringLiteral("\u5341\u3001"), QStringLiteral("\u5341\u4E00\u3001")};
    QTest::newRow("kana orders")
        << listDocument("\\levelnfc12\\levelstartat2{\\leveltext\\'02\\'00.;}\\fi-360\\li720",
                        "\\levelnfc13{\\leveltext\\'02\\'01.;}\\fi-360\\li1440", "", item(0, "a") + item(1, "b") + item(1, "c"))
        << QStringList{QStringLiteral("\u30A4."), QStringLiteral("\u30A4."), QStringLiteral("\u30ED.")};
    QTest::newRow("circled and full-width digits")
        << listDocument("\\levelnfc18{\\leveltext\\'01\\'00;}\\fi-360\\li720",
                        "\\levelnfc14{\\leveltext\\'02\\'01.;}\\fi-360\\li1440", "", item(0, "a") + item(1, "b"))
        << QStringList{QStringLiteral("\u2460"), QStringLiteral("\uFF11.")};
    QTest::newRow("nested numbers start again under a new parent")
        << listDocument(kNumbered, kSubNumbered, "",
                        item(0, "a") + item(1, "b") + item(1, "c") + item(0, "d") + item(1, "e"))
        << QStringList{"1.", "1.1.", "1.2.", "2.", "2.1."};
    // AbiWord gives each sublist an override of its own: the numbers above come from the list.
    QTest::newRow("sublists in overrides of their own")
        << ("{\\rtf1\\ansi\\deff0" + kFonts + "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" + kNumbered
            + "}{\\listlevel" + kSubNumbered + "}\\listid7}}{\\*\\listoverridetable"
              "{\\listoverride\\listid7\\listoverridecount0\\ls1}{\\listoverride\\listid7\\listoverridecount0\\ls2}"
              "{\\listoverride\\listid7\\listoverridecount0\\ls3}}"
              "\\pard\\ls1\\ilvl0 a\\par\\pard\\ls2\\ilvl1 b\\par\\pard\\ls1\\ilvl0 c\\par"
              "\\pard\\ls3\\ilvl1 d\\par\\pard\\ls3\\ilvl1 e\\par}")
        << QStringList{"1.", "1.1.", "2.", "2.1.", "2.2."};
    // OpenOffice.org 3.2 writes numbers and check marks with an empty level text for the
    // levels it does not use and the number text again in \listtext.
    QTest::newRow("OpenOffice numbers and check marks")
        << ("{\\rtf1\\ansi\\deff0" + kFonts
            + "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1"
              "\\levelfollow0{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}"
              "{\\list\\listtemplateid2{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0"
              "{\\leveltext \\'01\\u10003 ?;}{\\levelnumbers;}\\f3\\fi-360\\li720}\\listid2}}"
              "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
              "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
              "\\pard\\plain {\\listtext\\pard\\plain \\li720\\ri0\\lin720\\rin0\\fi-360 1.\\tab}\\ilvl0 "
              "\\ls1\\li720\\ri0\\lin720\\rin0\\fi-360 one\\par "
              "\\pard\\plain {\\listtext\\pard\\plain \\li720\\ri0\\lin720\\rin0\\fi-360 2.\\tab}\\ilvl0 "
              "\\ls1\\li720\\ri0\\lin720\\rin0\\fi-360 two\\par "
              "\\pard\\plain {\\listtext\\pard\\plain \\f3 \\u10003 ?\\tab}\\ilvl0 "
              "\\ls2\\li720\\ri0\\lin720\\rin0\\fi-360 done\\par}")
        << QStringList{"1.", "2.", QStringLiteral("\u2713")};
}

void TstRtfShownLayout::listLabelsAsTheListTableDefinesThem()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, labels);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QCOMPARE(::labels(doc), labels);
    // A saved document keeps them.
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved(rtf), &again).ok());
    QCOMPARE(::labels(again), labels);
}

void TstRtfShownLayout::aLevelOfNoLabelLeavesTheText_data()
{
    // LibreOffice puts its headings in an outline list whose levels show no number.
    QTest::addColumn<QByteArray>("follow");
    QTest::addColumn<int>("textAt");  // twips from the margin
    QTest::newRow("nothing after the label") << QByteArray("\\levelfollow2") << 0;
    QTest::newRow("a tab after it") << QByteArray("\\levelfollow0") << 360;
}

void TstRtfShownLayout::aLevelOfNoLabelLeavesTheText()
{
    QFETCH(QByteArray, follow);
    QFETCH(int, textAt);
    const QByteArray level = "\\levelnfc255" + follow + "{\\leveltext \\'00;}\\fi0\\li0";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(listDocument(level, level, "", "\\pard\\ls1\\li0\\fi0 Heading\\par"), &doc).ok());
    doc.setDocumentMargin(0);
    doc.size();
    const QTextBlock heading = doc.begin();
    QCOMPARE(heading.text(), QStringLiteral("Heading"));
    const qreal x = doc.documentLayout()->blockBoundingRect(heading).left() + heading.layout()->lineAt(0).x();
    QCOMPARE(qRound(x * 15), textAt);
}

void TstRtfShownLayout::listLevelsIndentUnderTheirParent()
{
    // The second level's text sits at its \li, one level's indent right of the first's; a
    // paragraph without indents of its own takes its level's.
    QTextDocument doc;
    QVERIFY(rtf::readDocument(listDocument(kNumbered, kSubNumbered, "",
                                           item(0, "a") + item(1, "b") + "\\pard\\ls1\\ilvl1 c\\par "),
                              &doc).ok());
    doc.setDocumentMargin(0);
    doc.setTextWidth(600);
    doc.size();  // laid out
    QList<qreal> x;
    for (QTextBlock b = doc.begin(); b.isValid() && b.textList(); b = b.next())
        x << b.layout()->lineAt(0).x();
    QCOMPARE(x.size(), 3);
    QCOMPARE(x[0], 720 / 15.0);
    QCOMPARE(x[1], 1440 / 15.0);
    QCOMPARE(x[2], 1440 / 15.0);
}

void TstRtfShownLayout::labelsAreDrawnAndQtDrawsNoMarker()
{
    // An en dash is drawn where the label hangs (from \li+\fi to \li); Qt's disc is not. A label
    // the level leaves empty draws nothing there.
    const auto inkLeftOfText = [](const QByteArray &rtf, bool ours) {
        QTextDocument doc;
        rtf::readDocument(rtf, &doc);
        doc.setDocumentMargin(0);
        doc.setTextWidth(400);
        QImage image(400, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        doc.documentLayout()->draw(&p, context);
        if (ours)
            rtf::drawListLabels(&p, &doc, QRectF(), Qt::black);
        p.end();
        int ink = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 360 / 15; x < 720 / 15 - 2; ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    const QByteArray dash = listDocument("\\levelnfc23{\\leveltext\\'01\\u8211 ?;}\\fi-360\\li720",
                                         kSubNumbered, "", item(0, "a"));
    QCOMPARE(inkLeftOfText(dash, false), 0);
    QVERIFY(inkLeftOfText(dash, true) > 0);
    const QByteArray none = listDocument("\\levelnfc0{\\leveltext\\'00;}\\fi-360\\li720", kSubNumbered, "",
                                         item(0, "a"));
    QCOMPARE(inkLeftOfText(none, true), 0);
}

void TstRtfShownLayout::labelsNeverReachTheFileOrTheText()
{
    // What the labels and their indents are drawn from is read again the same from the saved
    // file, and the text and saved file carry Qt's numbers as before, not the drawn ones.
    const QByteArray rtf = listDocument("\\levelnfc0\\levelstartat5{\\leveltext\\'02\\'00);}\\fi-360\\li720",
                                        kSubNumbered, "", item(0, "a") + item(1, "b"));
    const QByteArray once = saved(rtf);
    QCOMPARE(saved(once), once);
    QVERIFY(!once.contains("ListStyle"));
    QTextDocument doc;
    rtf::readDocument(once, &doc);
    QCOMPARE(labels(doc), (QStringList{"5)", "5.1."}));
    QVERIFY(!once.contains("\\li0"));
}

void TstRtfShownLayout::singleLinesAsTallAsWordProcessorsLayThemOut_data()
{
    // The distance from one line to the next of a paragraph, in points: the font's Windows
    // ascent and descent for a single line, and so many times that for a multiple.
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QByteArray>("spacing");
    QTest::addColumn<qreal>("points");
    QTest::newRow("Liberation Serif single") << QByteArray("Liberation Serif") << QByteArray() << 12 * 1.107;
    QTest::newRow("Carlito single") << QByteArray("Carlito") << QByteArray() << 12 * 1.221;
    QTest::newRow("Carlito one and a half") << QByteArray("Carlito") << QByteArray("\\sl360\\slmult1") << 18 * 1.221;
    QTest::newRow("exactly 20 points") << QByteArray("Carlito") << QByteArray("\\sl-400\\slmult0") << 20.0;
}

void TstRtfShownLayout::singleLinesAsTallAsWordProcessorsLayThemOut()
{
    QFETCH(QByteArray, font);
    QFETCH(QByteArray, spacing);
    QFETCH(qreal, points);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 " + font + ";}}\\pard" + spacing
        + "\\f0\\fs24 " + QByteArray("word ").repeated(60) + "\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    // On paper's resolution, where Qt's rounding to whole pixels is small.
    QImage paper(10, 10, QImage::Format_RGB32);
    paper.setDotsPerMeterX(qRound(1200 / 0.0254));
    paper.setDotsPerMeterY(qRound(1200 / 0.0254));
    doc.documentLayout()->setPaintDevice(&paper);
    doc.setDocumentMargin(0);
    doc.setTextWidth(6000);
    doc.size();
    const QTextLayout *layout = doc.begin().layout();
    QVERIFY(layout->lineCount() >= 3);
    const qreal step = (layout->lineAt(2).y() - layout->lineAt(1).y()) * 72 / 1200;
    QVERIFY2(std::abs(step - points) < 0.01 * points, qPrintable(QString::number(step)));
    // Saved as the file gave it.
    const QByteArray saved = rtf::writeDocument(&doc);
    QCOMPARE(saved.contains("\\sl"), !spacing.isEmpty());
}

void TstRtfShownLayout::tabsGoToTheFilesDefaultStops_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("textAt");  // twips from the margin, after two tabs
    QTest::newRow("none given: half an inch") << QByteArray() << 1440;
    QTest::newRow("an inch") << QByteArray("\\deftab1440") << 2880;
    QTest::newRow("a stop of the paragraph's own first") << QByteArray("\\deftab720\\pard\\tx1000") << 1440;
}

void TstRtfShownLayout::tabsGoToTheFilesDefaultStops()
{
    QFETCH(QByteArray, words);
    QFETCH(int, textAt);
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}" + words + "\\f0 \\tab\\tab a\\par}", &doc).ok());
    doc.setDocumentMargin(0);
    doc.size();
    const QTextBlock b = doc.begin();
    QCOMPARE(b.text(), QStringLiteral("\t\ta"));
    QCOMPARE(qRound(b.layout()->lineAt(0).cursorToX(2) * 15), textAt);
}

void TstRtfShownLayout::spaceAfterAndBeforeAddUp()
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\sa240\\f0 One\\par"
                           "\\pard\\sb120 Two\\par\\pard Three\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    doc.setDocumentMargin(0);
    doc.size();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QTextBlock one = doc.begin(), two = one.next(), three = two.next();
    // One line each: the step from two to three is a line, from one to two a line and both spaces.
    const auto top = [&](const QTextBlock &b) { return layout->blockBoundingRect(b).top(); };
    QCOMPARE((top(two) - top(one)) - (top(three) - top(two)), 360 / 15.0);
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY(saved.contains("\\sa240"));
    QVERIFY(saved.contains("\\sb120"));
    QVERIFY(!saved.contains("\\sb360"));
}

// A cell is a flow of its own, as is the text around a table: the space after the paragraph
// before one adds to the next paragraph's space before only in the same flow.
void TstRtfShownLayout::spaceAddsUpOnlyWithinOneFlow_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("shownBeforeTwips");  // of the paragraph "Next"
    QTest::newRow("paragraph then the table's first cell")
        << QByteArray("\\pard\\sa240 One\\par\\trowd\\cellx2000\\pard\\intbl\\sb120 Next\\cell\\row\\pard End\\par") << 120;
    QTest::newRow("cell to the next cell")
        << QByteArray("\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\sa240 One\\cell\\pard\\intbl\\sb120 Next\\cell\\row\\pard End\\par") << 120;
    QTest::newRow("last cell to the paragraph after the table")
        << QByteArray("\\trowd\\cellx2000\\pard\\intbl\\sa240 One\\cell\\row\\pard\\sb120 Next\\par") << 120;
    QTest::newRow("paragraphs within one cell")
        << QByteArray("\\trowd\\cellx2000\\pard\\intbl\\sa240 One\\par\\pard\\intbl\\sb120 Next\\cell\\row\\pard End\\par") << 360;
    QTest::newRow("paragraphs of the body")
        << QByteArray("\\pard\\sa240 One\\par\\pard\\sb120 Next\\par") << 360;
}

void TstRtfShownLayout::spaceAddsUpOnlyWithinOneFlow()
{
    QFETCH(QByteArray, body);
    QFETCH(int, shownBeforeTwips);
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0 " + body + "}", &doc).ok());
    QTextBlock next = doc.begin();
    while (next.isValid() && next.text() != QLatin1String("Next"))
        next = next.next();
    QVERIFY(next.isValid());
    QCOMPARE(next.blockFormat().topMargin(), shownBeforeTwips / 15.0);
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY(saved.contains("\\sb120"));
    QVERIFY(!saved.contains("\\sb360"));
}

void TstRtfShownLayout::noSpaceBetweenContextualParagraphsOfOneStyle_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("joined");  // no space between "One" and "Next"
    QTest::newRow("one style, both say it")
        << QByteArray("\\pard\\s27\\sa240\\contextualspace One\\par\\pard\\s27\\sb120\\contextualspace Next\\par") << true;
    QTest::newRow("two styles")
        << QByteArray("\\pard\\s27\\sa240\\contextualspace One\\par\\pard\\s28\\sb120\\contextualspace Next\\par") << false;
    QTest::newRow("only the first says it")
        << QByteArray("\\pard\\s27\\sa240\\contextualspace One\\par\\pard\\s27\\sb120 Next\\par") << false;
    QTest::newRow("a cell's last paragraph and the one after its table")
        << QByteArray("\\trowd\\cellx2000\\pard\\intbl\\s27\\sa240\\contextualspace One\\cell\\row"
                      "\\pard\\s27\\sb120\\contextualspace Next\\par") << false;
}

void TstRtfShownLayout::noSpaceBetweenContextualParagraphsOfOneStyle()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, joined);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0 " + body + "}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QTextBlock one = doc.begin(), next;
    while (one.isValid() && one.text() != QLatin1String("One"))
        one = one.next();
    for (next = one; next.isValid() && next.text() != QLatin1String("Next");)
        next = next.next();
    QVERIFY(one.isValid() && next.isValid());
    // Shown so as read; paper does it again, to no effect.
    const QTextBlockFormat oneRead = one.blockFormat(), nextRead = next.blockFormat();
    rtf::leaveOutContextualSpacing(&doc);
    QVERIFY(one.blockFormat() == oneRead);
    QVERIFY(next.blockFormat() == nextRead);
    doc.setDocumentMargin(0);
    doc.size();
    if (joined) {
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        const QTextLine last = one.layout()->lineAt(0), first = next.layout()->lineAt(0);
        const qreal gap = layout->blockBoundingRect(next).top() + first.y()
            - (layout->blockBoundingRect(one).top() + last.y() + last.height());
        // The shown line is a little shorter than Qt's own: a pixel either way, not the 24 of the spacing.
        QVERIFY2(qAbs(gap) < 2, qPrintable(QString::number(gap)));
        // Saved with the spacing the file gave.
        const QByteArray saved = rtf::writeDocument(&doc);
        QVERIFY(saved.contains("\\sa240"));
        QVERIFY(saved.contains("\\sb120"));
    } else {
        QCOMPARE(one.blockFormat().bottomMargin(), 240 / 15.0);
        QVERIFY(next.blockFormat().topMargin() >= 120 / 15.0);
    }
}

void TstRtfShownLayout::missingFontsFallBackAsTheFileSays_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("metric-compatible") << QByteArray("\\fswiss Calibri") << "Carlito" << QByteArray("Calibri");
    QTest::newRow("alternative named") << QByteArray("\\fnil Nonesuch Grotesk{\\*\\falt Liberation Mono}")
                                       << "Liberation Mono" << QByteArray("Nonesuch Grotesk");
    QTest::newRow("panose with serifs") << QByteArray("\\fnil{\\*\\panose 02040503050406030204}Nonesuch Book")
                                        << "Liberation Serif" << QByteArray("Nonesuch Book");
    QTest::newRow("panose without serifs") << QByteArray("\\froman{\\*\\panose 020b0604030504040204}Nonesuch Sans")
                                           << "Liberation Sans" << QByteArray("Nonesuch Sans");
    QTest::newRow("roman family") << QByteArray("\\froman\\fprq2 Nonesuch Antiqua") << "Liberation Serif" << QByteArray("Nonesuch Antiqua");
    QTest::newRow("swiss family") << QByteArray("\\fswiss\\fprq2 Nonesuch Gothic") << "Liberation Sans" << QByteArray("Nonesuch Gothic");
    QTest::newRow("fixed pitch") << QByteArray("\\fnil\\fprq1 Nonesuch Typewriter") << "Liberation Mono" << QByteArray("Nonesuch Typewriter");
}

void TstRtfShownLayout::missingFontsFallBackAsTheFileSays()
{
    QFETCH(QByteArray, font);
    QFETCH(QString, family);
    QFETCH(QByteArray, name);
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0" + font + ";}}\\pard\\f0 Text\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const QTextCharFormat f = doc.begin().begin().fragment().charFormat();
    QCOMPARE(QFontInfo(f.font()).family(), family);
    // The file's name is kept, and written back as the file gave it.
    QVERIFY(!f.fontFamilies().toStringList().contains(family));
    QVERIFY(rtf::writeDocument(&doc).contains(" " + name + ";}")
            || rtf::writeDocument(&doc).contains(" " + name + "{"));
}

void TstRtfShownLayout::cellsSpanTheirOwnRowsBoundaries_data()
{
    // Rows, and for each row where each of its cells' text starts and how wide it runs, in
    // twips: from the cell's left boundary (\trleft for the first) plus the gap, to the next
    // boundary less the gap. Rows of equal boundaries line up exactly; others keep their own,
    // but for boundaries a little apart, shown on the first row's (and saved as they were).
    QTest::addColumn<QList<QByteArray>>("rows");
    QTest::addColumn<QList<QList<int>>>("cells");  // per row: start, width, start, width...
    QTest::newRow("equal boundaries")
        << QList<QByteArray>{"\\trgaph108\\trleft-108\\cellx3000\\cellx6000", "\\trgaph108\\trleft-108\\cellx3000\\cellx6000"}
        << QList<QList<int>>{{0, 2892, 3108, 2784}, {0, 2892, 3108, 2784}};
    QTest::newRow("indented by the row's left edge")
        << QList<QByteArray>{"\\trgaph108\\trleft432\\cellx2160\\cellx10080"}
        << QList<QList<int>>{{540, 1512, 2268, 7704}};
    QTest::newRow("a header row of other boundaries")
        << QList<QByteArray>{"\\trgaph108\\trleft-108\\cellx4000\\cellx6000",
                             "\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\cellx6000",
                             "\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\cellx6000"}
        << QList<QList<int>>{{0, 3892, 4108, 1784}, {0, 1892, 2108, 1784, 4108, 1784}, {0, 1892, 2108, 1784, 4108, 1784}};
    QTest::newRow("boundaries a little apart")
        << QList<QByteArray>{"\\trgaph108\\trleft432\\cellx2112\\cellx10032", "\\trgaph108\\trleft432\\cellx2160\\cellx10080",
                             "\\trgaph108\\trleft432\\cellx2112\\cellx10032"}
        << QList<QList<int>>{{540, 1464, 2220, 7704}, {540, 1464, 2220, 7704}, {540, 1464, 2220, 7704}};
}

void TstRtfShownLayout::cellsSpanTheirOwnRowsBoundaries()
{
    QFETCH(QList<QByteArray>, rows);
    QFETCH(QList<QList<int>>, cells);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(tableDocument(rows, "Description"), &doc).ok());
    QTextTable *t = firstTable(doc);
    QVERIFY(t);
    QCOMPARE(t->rows(), int(rows.size()));
    // The first cell's text starts at the row's left edge, as LibreOffice shows it (Word shows
    // the whole table a gap further right); the table's grid, a pixel, lies between.
    const qreal origin = cellLines(doc, t, 0).value(0).left() - (cells[0][0] - 108) / 15.0;
    QVERIFY2(origin >= -0.5 && origin <= 3, qPrintable(QString::number(origin)));
    for (int r = 0; r < t->rows(); ++r) {
        const QList<QRectF> lines = cellLines(doc, t, r);
        const QList<int> &want = cells[r];
        QVERIFY(lines.size() >= want.size() / 2);
        for (int k = 0; k < want.size() / 2; ++k) {
            const QString where = QStringLiteral("row %1 cell %2: %3 %4").arg(r).arg(k).arg(lines[k].left() - origin + 108 / 15.0).arg(lines[k].width());
            QVERIFY2(std::abs(lines[k].left() - origin - (want[2 * k] - 108) / 15.0) <= 1, qPrintable(where));
            QVERIFY2(std::abs(lines[k].width() - want[2 * k + 1] / 15.0) <= 1.5, qPrintable(where));
        }
    }
    // The saved rows give the boundaries the file gave.
    const QByteArray saved = rtf::writeDocument(&doc);
    for (const QByteArray &row : rows)
        for (const QByteArray &x : row.split('\\'))
            if (x.startsWith("cellx"))
                QVERIFY2(saved.contains("\\" + x), x.constData());
}

void TstRtfShownLayout::cellPaddingAsWordProcessorsGiveIt_data()
{
    // The room between a cell's boundaries and its text, in twips: the gap at either side and
    // none above by default; the row's padding, then the cell's own, over it. Word writes a
    // cell's top padding as \clpadl and its left as \clpadt, and reads them so.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("the gap at the sides") << QByteArray("\\trgaph108") << 108 << 0;
    QTest::newRow("the row's padding") << QByteArray("\\trgaph108\\trpaddl300\\trpaddfl3\\trpaddt60\\trpaddft3") << 300 << 60;
    QTest::newRow("a padding of no unit given") << QByteArray("\\trgaph108\\trpaddl300\\trpaddfl0") << 108 << 0;
    QTest::newRow("the cell's left, \\clpadt") << QByteArray("\\trgaph108\\trpaddl0\\trpaddfl3\\clpadt300\\clpadft3") << 300 << 0;
    QTest::newRow("the cell's top, \\clpadl") << QByteArray("\\trgaph108\\clpadl300\\clpadfl3") << 108 << 300;
}

void TstRtfShownLayout::cellPaddingAsWordProcessorsGiveIt()
{
    QFETCH(QByteArray, words);
    QFETCH(int, left);
    QFETCH(int, top);
    // Against the same table with no gap and no padding, from the table's left edge.
    const auto firstLine = [](const QByteArray &rowWords) {
        QTextDocument doc;
        rtf::readDocument(tableDocument({rowWords + "\\cellx3000"}), &doc);
        QTextTable *t = firstTable(doc);
        return t ? cellLines(doc, t, 0).value(0).translated(-t->format().leftMargin(), 0) : QRectF();
    };
    const QRectF none = firstLine(QByteArray()), padded = firstLine(words);
    QVERIFY2(std::abs(padded.left() - none.left() - left / 15.0) <= 1, qPrintable(QString::number(padded.left() - none.left())));
    QVERIFY2(std::abs(padded.top() - none.top() - top / 15.0) <= 1, qPrintable(QString::number(padded.top() - none.top())));
    // Written as read.
    QTextDocument doc;
    QVERIFY(rtf::readDocument(tableDocument({words + "\\cellx3000"}), &doc).ok());
    QVERIFY(rtf::writeDocument(&doc).contains(words));
}

void TstRtfShownLayout::spaceBelowACellsLastParagraphStays_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<int>("taller");  // twips, over the row without space after
    QTest::newRow("space after the text") << QByteArray("\\pard\\intbl\\sa240 a\\cell") << 240;
    QTest::newRow("two paragraphs, the last without") << QByteArray("\\pard\\intbl\\sa240 a\\par\\pard\\intbl b\\cell") << 240;
    QTest::newRow("the taller cell of two") << QByteArray("\\pard\\intbl\\sa120 a\\cell\\pard\\intbl\\sa300 b\\cell") << 300;
}

void TstRtfShownLayout::spaceBelowACellsLastParagraphStays()
{
    QFETCH(QByteArray, cells);
    QFETCH(int, taller);
    // The row's height with its cells as given, less the same row with no space after.
    const auto rowHeight = [](const QByteArray &cells) {
        QTextDocument doc;
        rtf::readDocument("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 \\trowd\\cellx2000\\cellx4000 "
                          + cells + "\\row\\pard y\\par}", &doc);
        rtf::keepSpaceBelowInCells(&doc);
        QTextTable *t = firstTable(doc);
        return t ? doc.documentLayout()->frameBoundingRect(t).height() : -1.0;
    };
    QByteArray plain = cells;
    plain.replace("\\sa240", "").replace("\\sa120", "").replace("\\sa300", "");
    const qreal with = rowHeight(cells), without = rowHeight(plain);
    QVERIFY(with > 0 && without > 0);
    QCOMPARE(qRound((with - without) * 15), taller);
}

void TstRtfShownLayout::rowsAsTallAsTheirHeightSays_data()
{
    // A row's height in pixels, from its text's top to the next row's; 0 for a single line's
    // height, as tall as a line out of the table (no room above and below the text).
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<double>("height");
    QTest::newRow("no height given") << QByteArray("\\trgaph108") << 0.0;
    QTest::newRow("at least, taller than its text") << QByteArray("\\trgaph108\\trrh600") << 40.0;
    QTest::newRow("exactly, shown as at least") << QByteArray("\\trgaph108\\trrh-600") << 40.0;
    QTest::newRow("at least, shorter than its text") << QByteArray("\\trgaph108\\trrh100") << 0.0;
    QTest::newRow("at least, text at the bottom") << QByteArray("\\trgaph108\\trrh900\\clvertalb") << 60.0;
}

void TstRtfShownLayout::rowsAsTallAsTheirHeightSays()
{
    QFETCH(QByteArray, words);
    QFETCH(double, height);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(tableDocument({words + "\\cellx3000", "\\trgaph108\\cellx3000"}), &doc).ok());
    QTextTable *t = firstTable(doc);
    QVERIFY(t);
    const QRectF next = cellLines(doc, t, 1).value(0);
    const qreal top = cellLines(doc, t, 0).value(0).top();
    const bool bottom = words.contains("clvertalb");
    // Text at the bottom of a taller row starts lower: the row starts a line above its end.
    const qreal row = next.top() - (bottom ? next.top() - next.height() - (height - next.height()) : top);
    if (height == 0) {
        // As a line of two paragraphs out of the table; the table's grid adds a pixel.
        QTextDocument plain;
        rtf::readDocument("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 a\\par a\\par}", &plain);
        plain.setDocumentMargin(0);
        plain.size();
        const qreal step = plain.documentLayout()->blockBoundingRect(plain.begin().next()).top()
            - plain.documentLayout()->blockBoundingRect(plain.begin()).top();
        QVERIFY2(std::abs(row - step) <= 1.5, qPrintable(QStringLiteral("%1 against %2").arg(row).arg(step)));
    } else {
        QVERIFY2(std::abs(row - height) <= 1.5, qPrintable(QString::number(row)));
    }
    if (bottom)  // the text sits on the row's end
        QVERIFY2(std::abs(cellLines(doc, t, 0).value(0).bottom() - next.top()) <= 2.5,
                 qPrintable(QStringLiteral("%1 %2").arg(cellLines(doc, t, 0).value(0).bottom()).arg(next.top())));
    // The height is shown only: the file gets the row's words and no padding.
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY(saved.contains(words));
    QVERIFY(!saved.contains("clpad"));
}

void TstRtfShownLayout::paragraphBordersAreDrawn_data()
{
    // Ink in the bands just under a paragraph's last line and just over its first, beyond the
    // end of its text, where only a border line can be.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<bool>("under");
    QTest::addColumn<bool>("over");
    QTest::newRow("none") << QByteArray() << false << false;
    QTest::newRow("bottom border") << QByteArray("\\brdrb\\brdrs\\brdrw15\\brsp20") << true << false;
    QTest::newRow("top border") << QByteArray("\\brdrt\\brdrs\\brdrw15") << false << true;
    QTest::newRow("box") << QByteArray("\\box\\brdrdb\\brdrw15") << true << true;
    QTest::newRow("side said to have none") << QByteArray("\\brdrb\\brdrnone") << false << false;
    QTest::newRow("sides named with no line") << QByteArray("\\brdrt\\brdrl\\brdrb\\brdrr") << false << false;
}

void TstRtfShownLayout::paragraphBordersAreDrawn()
{
    QFETCH(QByteArray, words);
    QFETCH(bool, under);
    QFETCH(bool, over);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24\\pard Before\\par\\pard\\sb400\\sa400" + words
        + " Heading\\par\\pard Text\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    doc.setDocumentMargin(0);
    doc.setTextWidth(400);
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    doc.documentLayout()->draw(&p, context);
    rtf::drawParagraphBorders(&p, &doc, QRectF(), Qt::black);
    p.end();
    const QTextBlock heading = doc.begin().next();
    const QRectF box = doc.documentLayout()->blockBoundingRect(heading);
    const QTextLine line = heading.layout()->lineAt(0);
    const qreal top = box.top() + line.y(), bottom = top + line.height();
    const auto ink = [&](qreal from, qreal to) {
        int n = 0;
        for (int y = int(from); y <= int(to); ++y)
            for (int x = 200; x < 390; ++x)
                n += y >= 0 && y < image.height() && qGray(image.pixel(x, y)) < 128;
        return n;
    };
    QCOMPARE(ink(bottom - 1, bottom + 5) > 0, under);
    QCOMPARE(ink(top - 5, top + 1) > 0, over);
    // Written as read.
    QVERIFY(rtf::writeDocument(&doc).contains(words));
}

void TstRtfShownLayout::paragraphBordersTakeRoom_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("above");  // twips more between the line before and the paragraph's
    QTest::addColumn<int>("below");  // and between its line and the next
    QTest::newRow("none") << QByteArray() << 0 << 0;
    QTest::newRow("bottom border") << QByteArray("\\brdrb\\brdrs\\brdrw30\\brsp60") << 0 << 90;
    QTest::newRow("top border") << QByteArray("\\brdrt\\brdrs\\brdrw15\\brsp45") << 60 << 0;
    QTest::newRow("double box") << QByteArray("\\box\\brdrdb\\brdrw15") << 45 << 45;
    QTest::newRow("left side only") << QByteArray("\\brdrl\\brdrs\\brdrw15\\brsp80") << 0 << 0;
}

void TstRtfShownLayout::paragraphBordersTakeRoom()
{
    QFETCH(QByteArray, words);
    QFETCH(int, above);
    QFETCH(int, below);
    // The steps from "Before" to "Heading" and from "Heading" to "Text".
    const auto steps = [](const QByteArray &words) {
        QTextDocument doc;
        rtf::readDocument("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24\\pard Before\\par"
                          "\\pard\\sb100\\sa100" + words + " Heading\\par\\pard Text\\par}", &doc);
        rtf::makeRoomForParagraphBorders(&doc);
        doc.setDocumentMargin(0);
        doc.setTextWidth(400);
        const auto top = [&](const QTextBlock &b) { return doc.documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(0).y(); };
        const QTextBlock before = doc.begin(), heading = before.next(), text = heading.next();
        return std::pair<qreal, qreal>(top(heading) - top(before), top(text) - top(heading));
    };
    const auto plain = steps(QByteArray()), bordered = steps(words);
    QCOMPARE(qRound((bordered.first - plain.first) * 15), above);
    QCOMPARE(qRound((bordered.second - plain.second) * 15), below);
}

void TstRtfShownLayout::emptyParagraphsBesideATableTakeALine_data()
{
    // Lines from the paragraph before a table to its first row's text, and from its last row's
    // text to the paragraph after it: an empty paragraph between takes a line, as Word writes
    // one before and after a table and word processors show it.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("linesAbove");
    QTest::addColumn<int>("linesBelow");
    QTest::newRow("none") << QByteArray("\\pard x\\par ") << QByteArray("\\pard y\\par}") << 1 << 1;
    QTest::newRow("one above") << QByteArray("\\pard x\\par\\pard\\par ") << QByteArray("\\pard y\\par}") << 2 << 1;
    QTest::newRow("one below") << QByteArray("\\pard x\\par ") << QByteArray("\\pard\\par\\pard y\\par}") << 1 << 2;
}

void TstRtfShownLayout::emptyParagraphsBesideATableTakeALine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, linesAbove);
    QFETCH(int, linesBelow);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 " + before
        + "\\trowd\\trgaph108\\cellx3000\\pard\\intbl a\\cell\\row " + after;
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QTextTable *t = firstTable(doc);
    QVERIFY(t);
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QRectF cell = cellLines(doc, t, 0).value(0);
    const qreal x = layout->blockBoundingRect(doc.begin()).top();
    const qreal y = layout->blockBoundingRect(doc.lastBlock()).top();
    const qreal line = cell.height();
    // The table's grid adds a pixel above and below.
    QVERIFY2(std::abs(cell.top() - x - linesAbove * line) <= 2.5, qPrintable(QString::number((cell.top() - x) / line)));
    QVERIFY2(std::abs(y - cell.top() - linesBelow * line) <= 2.5, qPrintable(QString::number((y - cell.top()) / line)));
    // The empty paragraphs are written again.
    const QByteArray saved = rtf::writeDocument(&doc);
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved, &again).ok());
    QCOMPARE(again.blockCount(), doc.blockCount());
}

void TstRtfShownLayout::emptyParagraphAboveANestedTableTakesALine_data()
{
    // From the outer cell's top to the nested table's text: Word writes an empty paragraph there
    // when the table does not open the cell, and word processors show it as a line.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("lines");
    QTest::newRow("the table opens the cell") << QByteArray() << 0;
    QTest::newRow("an empty paragraph above it") << QByteArray("\\pard\\intbl\\par") << 1;
}

void TstRtfShownLayout::emptyParagraphAboveANestedTableTakesALine()
{
    QFETCH(QByteArray, before);
    QFETCH(int, lines);
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 \\trowd\\cellx4000" + before
        + "\\pard\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}"
          "\\pard\\intbl b\\cell\\row\\pard y\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QTextTable *outer = firstTable(doc);
    QVERIFY(outer);
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const QTextBlock first = outer->cellAt(0, 0).firstCursorPosition().block();
    QTextBlock a = first;
    while (a.isValid() && a.text() != QLatin1String("a"))
        a = a.next();
    QVERIFY(a.isValid());
    const qreal line = a.layout()->lineAt(0).height();
    const qreal down = layout->blockBoundingRect(a).top() - layout->blockBoundingRect(first).top();
    // The nested table's grid and padding add a few pixels.
    QVERIFY2(std::abs(down - lines * line) <= 4, qPrintable(QString::number(down / line)));
}

WRENPAD_CODEC_TEST_MAIN(TstRtfShownLayout)
#include "tst_rtf_shown_layout.moc"
