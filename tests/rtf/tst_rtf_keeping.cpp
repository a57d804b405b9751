// What the view does not show is kept: each kind of word or group read from a file comes back
// in the saved RTF, and a second save gives the same bytes. What Qt can show is shown.
#include "CodecTestMain.h"
#include "rtf/Codec.h"
#include "rtf/Dump.h"
#include "core/Kept.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

const QByteArray Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2 Times New Roman;}"
                        "{\\f1\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

QByteArray saveOf(const QByteArray &rtf)
{
    QTextDocument doc;
    if (!rtf::readDocument(rtf, &doc).ok())
        return QByteArray("unreadable");
    return rtf::writeDocument(&doc);
}

// Paragraph marks in RTF text: \par, not \pard.
int paragraphMarks(const QByteArray &rtf)
{
    return int(QString::fromLatin1(rtf).count(QRegularExpression(QStringLiteral("\\\\par(?![a-z])"))));
}

} // namespace

class tst_RtfKeeping : public QObject {
    Q_OBJECT
private slots:
    void keptAndWrittenBack_data();
    void keptAndWrittenBack();
    void shown();
    void tableGaps();
    void boxShowingNothing();
    void sectionBreaksStayWhereTheyStood();
    void sectionStartingWithATable();
    void emptyParagraphBeforeATable_data();
    void emptyParagraphBeforeATable();
    void bodyWithNothingInIt_data();
    void bodyWithNothingInIt();
    void stylesGoBackWithTheirParagraphs();
    void pageSetupFromTheFile_data();
    void pageSetupFromTheFile();
    void editedTextKeepsItsField();
    void rowsDefinedAfterTheirCells();
    void textBoxesStayTextBoxes_data();
    void textBoxesStayTextBoxes();
    void listLevelTextShown();
    void sizesAndEastAsianFonts_data();
    void sizesAndEastAsianFonts();
};

void tst_RtfKeeping::keptAndWrittenBack_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("kept");
    auto row = [](const char *tag, const char *body, QByteArrayList kept) {
        QTest::newRow(tag) << QByteArray(body) << kept;
    };
    // Page layout, for the document and for a section.
    row("paper size", "\\paperw11906\\paperh16838 x\\par", {"\\paperw11906", "\\paperh16838"});
    row("margins", "\\margl1134\\margr1134\\margt1417\\margb1134 x\\par",
        {"\\margl1134", "\\margr1134", "\\margt1417", "\\margb1134"});
    row("endnotes and compatibility", "\\aenddoc\\nouicompat\\themelang1033 x\\par", {"\\aenddoc", "\\nouicompat", "\\themelang1033"});
    row("landscape and gutter", "\\landscape\\gutter360 x\\par", {"\\landscape", "\\gutter360"});
    row("section layout", "\\sectd\\pgwsxn16838\\pghsxn11906\\lndscpsxn\\headery709\\footery709\\titlepg\\pgnstarts3\\cols2\\colsx720 x\\par",
        {"\\sectd", "\\pgwsxn16838", "\\lndscpsxn", "\\headery709", "\\titlepg", "\\pgnstarts3", "\\cols2", "\\colsx720"});
    // The style sheet and the references to it.
    row("style sheet", "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\fs32 heading 1;}{\\*\\cs10 \\additive Default Paragraph Font;}{\\s2\\shidden Hidden style;}}"
                       "\\pard\\s1 Title\\par\\pard\\s0 Body {\\cs10 run}\\par",
        {"{\\stylesheet", "heading 1;", "\\shidden", "\\s1", "\\cs10"});
    // Lists: the tables whole, the paragraphs' numbers refer to them.
    row("list table", "{\\*\\listtable{\\list\\listtemplateid7{\\listlevel\\levelnfc0\\levelstartat4{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720}\\listid42}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid42\\listoverridecount0\\ls3}}"
                      "\\pard\\ls3\\ilvl0 {\\listtext 4)\\tab}item\\par",
        {"\\levelstartat4", "\\leveltext\\'02\\'00);", "\\listid42", "\\ls3\\ilvl0"});
    // Fields keep their instruction; bookmarks, comments and index entries their place.
    row("page field", "Page {\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt 7}} of 9\\par",
        {"{\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt", "7}}"});
    // Space after given after the text (pandoc ends a list so): Word applies it, LibreOffice
    // does not, and each sees the saved paragraph as it saw the original.
    row("space after given after the text", "{\\pard\\ql\\sa0 item\\sa180\\par}\\pard next\\par", {"item\\sa180\\par"});
    // Hebrew text's look goes in the words each reader draws it with.
    row("complex-script text", "{\\f1\\fs28\\b \\u1488?\\u1489?}\\par plain\\par",
        {"\\f1\\fs28\\b\\rtlch\\fcs1\\af1\\afs28\\ab\\ai0\\u1488?", "\\ltrch\\fcs0"});
    // LibreOffice lays the default style's look under a paragraph that names no style: what
    // the paragraph stated at its default, where that style sets it, goes back stated.
    row("default style's paragraph look", "{\\stylesheet{\\qr\\sa200 Normal;}}\\pard\\ql a\\par\\pard b\\par",
        {"\\pard\\ql\\f0 a\\par", "\\pard b\\par"});
    // The direction before the alignment, which LibreOffice reads by it; punctuation alone in
    // a right-to-left paragraph takes the complex-script look there.
    row("right-to-left paragraph of punctuation", "\\pard\\rtlpar\\qr{\\rtlch\\fs20\\b ____}\\par",
        {"\\pard\\rtlpar\\qr", "\\rtlch\\fcs1\\af0\\afs20\\ab\\ai0 ____"});
    // Capitals are turned on alone: LibreOffice drops them for a \scaps0 anywhere in the run,
    // and in Word they win over small capitals, which are turned off when both go.
    row("capitals in a style that sets them", "{\\stylesheet{\\s0 Normal;}{\\s1\\caps heading 1;}}\\pard\\plain\\s1\\caps X\\par",
        {"\\pard\\s1\\f0\\caps X\\par"});
    row("capitals after small capitals", "{\\scaps A}{\\caps B}C\\par", {"\\scaps A\\caps B\\caps0\\scaps0 C"});
    // A shape that opens a table cell stays in that cell, kept whole.
    row("picture shape opening a cell",
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell\\pard\\intbl{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picwgoal30\\pichgoal30 0100}}}}}\\cell\\row\\pard b\\par",
        {"\\pard\\intbl{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picwgoal30\\pichgoal30 0100}}}}}\\cell"});
    // A Word paragraph in a hidden style whose text is shown: LibreOffice lays the style's
    // look over the runs, so the saved runs say they are shown.
    row("shown text in a hidden style", "{\\stylesheet{\\s0 Normal;}{\\s43\\v Fix;}}\\pard\\plain\\s43\\v {\\v0 shown}\\par\\pard\\plain after\\par",
        {"\\v0 shown"});
    // A field's result takes the look where the field starts: LibreOffice makes a PAGE or SEQ
    // number anew in that look.
    row("field in a bold run", "Page {\\b{\\field{\\*\\fldinst { PAGE }}{\\fldrslt 7}}} of 9\\par", {"\\b{\\field{\\*\\fldinst { PAGE }}{\\fldrslt 7}}"});
    row("link ending its paragraph", "{\\field{\\*\\fldinst HYPERLINK \"http://e.org/\"}{\\fldrslt link}}\\par next\\par",
        {"link}}\\par"});
    row("empty paragraph's size", "\\pard{\\fs36\\par}x\\par", {"\\fs36\\par"});
    row("empty cell's size", "\\trowd\\cellx2000\\intbl{\\fs36\\cell}\\row", {"\\fs36\\cell"});
    // A list item with nothing after its number is empty too.
    row("empty list item's size", "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li720}\\listid1}}"
                                  "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                                  "\\pard\\ls1\\ilvl0{\\listtext\\bullet\\tab}{\\fs36\\par}\\pard\\ls1\\ilvl0{\\listtext\\bullet\\tab}x\\par",
        {"{\\listtext\\bullet\\tab}\\f0\\fs36\\par"});
    // The cell's own format holds that mark: its size stays, and its shading is not the text's.
    row("empty shaded cell's size", "\\trowd\\clcbpat1\\cellx2000\\intbl{\\fs36\\cell}\\row", {"\\intbl\\f0\\fs36\\cell", "\\clcbpat1"});
    row("nested fields", "{\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt Intro {\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt 3}}}}\\par",
        {"{\\field{\\*\\fldinst HYPERLINK \\\\l \"_Toc1\"}{\\fldrslt", "{\\field{\\*\\fldinst PAGEREF _Toc1 \\\\h}{\\fldrslt"});
    row("bookmark", "a{\\*\\bkmkstart mark}b{\\*\\bkmkend mark}\\par", {"{\\*\\bkmkstart mark}", "{\\*\\bkmkend mark}"});
    row("comment", "a{\\*\\atnid JS}{\\*\\atnauthor Jo}\\chatn{\\*\\annotation{\\*\\atnref 1}note}b\\par",
        {"{\\*\\atnid JS}", "{\\*\\atnauthor Jo}", "\\chatn", "{\\*\\annotation{\\*\\atnref 1}note}"});
    // Word's MACROBUTTON has no result: the field is kept whole where it stood.
    row("field without a result", "Write {\\field{\\*\\fldinst MACROBUTTON None Subject}} here\\par",
        {"{\\field{\\*\\fldinst MACROBUTTON None Subject}}"});
    row("index and contents entries", "Word{\\xe {entry}}{\\tc {Heading}}\\par", {"{\\xe {entry}}", "{\\tc {Heading}}"});
    // Table rows and cells.
    row("row words", "\\trowd\\trgaph70\\trleft-70\\trrh400\\trhdr\\trkeep\\cellx2000\\intbl a\\cell\\row",
        {"\\trgaph70", "\\trleft-70", "\\trrh400", "\\trhdr", "\\trkeep"});
    row("cell borders", "\\trowd\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrdb\\brdrw30\\brdrcf1\\cellx2000\\intbl a\\cell\\row",
        {"\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrdb\\brdrw30\\brdrcf1"});
    row("empty bordered cells", "\\trowd\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx2000\\clbrdrl\\brdrs\\cellx4000\\intbl\\cell\\cell\\row",
        {"\\clbrdrl\\brdrs\\clbrdrr\\brdrs\\cellx2000", "\\clbrdrl\\brdrs\\cellx4000"});
    row("cell height and no shading", "\\trowd\\clshdrawnil\\clheight280\\cellx2000\\intbl a\\cell\\row",
        {"\\clshdrawnil", "\\clheight280"});
    row("cell shading and alignment", "\\trowd\\clcbpat2\\clshdng2000\\clvertalc\\cltxbtlr\\cellx2000\\intbl a\\cell\\row",
        {"\\clcbpat2", "\\clshdng2000", "\\clvertalc", "\\cltxbtlr"});
    // Paragraphs.
    row("paragraph borders", "\\pard\\brdrt\\brdrs\\brdrw15\\brsp20\\brdrb\\brdrdot x\\par", {"\\brdrt\\brdrs\\brdrw15\\brsp20\\brdrb\\brdrdot"});
    row("paragraph shading", "\\pard\\shading2500\\cbpat2 x\\par", {"\\shading2500", "\\cbpat2"});
    row("keep options", "\\pard\\keepn\\keep\\widctlpar\\outlinelevel1 x\\par", {"\\keepn", "\\keep", "\\widctlpar", "\\outlinelevel1"});
    row("page break", "a\\page x\\par", {"a\\par\n\\page"});
    row("page break before", "a\\par\\pard\\pagebb x\\par", {"a\\par\n\\pard\\pagebb"});
    row("page break before the first paragraph", "\\pard\\pagebb x\\par", {"\\pagebb"});
    row("tab leaders", "\\pard\\tqr\\tldot\\tx9000\\tlhyph\\tx3000 a\\tab b\\par", {"\\tldot\\tqr\\tx9000", "\\tlhyph\\tx3000"});
    row("exact line spacing", "\\pard\\sl-360\\slmult0 x\\par", {"\\sl-360\\slmult0"});
    // Characters.
    row("underline kinds", "{\\uldb a}{\\uldash b}{\\ulwave c}{\\ulth d}{\\ulw e}\\par", {"\\uldb", "\\uldash", "\\ulwave", "\\ulth", "\\ulw"});
    row("spacing and scale", "{\\expndtw20 a}{\\expnd-4 b}{\\charscalex80 c}{\\kerning16 d}\\par", {"\\expndtw20", "\\expnd-4", "\\charscalex80", "\\kerning16"});
    row("language", "{\\lang1031\\langfe1041 deutsch}\\par", {"\\lang1031", "\\langfe1041"});
    row("outline shadow emboss engrave", "{\\outl a}{\\shad b}{\\embo c}{\\impr d}\\par", {"\\outl", "\\shad", "\\embo", "\\impr"});
    row("cb stays cb", "{\\cb1 a}{\\highlight2 b}\\par", {"\\cb1", "\\highlight2"});
    row("deleted text", "kept{\\deleted gone}\\par", {"\\deleted", "gone"});
    row("footnote separator", "{\\*\\ftnsep \\pard\\plain {\\chftnsep \\par}}x\\par", {"{\\*\\ftnsep \\pard\\plain {\\chftnsep \\par}}"});
    row("revision table", "{\\*\\revtbl {Unknown;}{Jo;}}x{\\revised\\revauth1 new}\\par", {"{\\*\\revtbl {Unknown;}{Jo;}}", "\\revised", "\\revauth1"});
    // Fonts: family, pitch and the groups each carries.
    row("font family", "{\\f1 sans}\\par", {"\\froman\\fprq2", "\\fswiss"});
}

void tst_RtfKeeping::keptAndWrittenBack()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, kept);
    const QByteArray saved = saveOf(Head + body + "}");
    for (const QByteArray &k : kept)
        QVERIFY2(saved.contains(k), qPrintable(QStringLiteral("%1 missing in %2").arg(QString::fromLatin1(k), QString::fromLatin1(saved))));
    QCOMPARE(saveOf(saved), saved);
}

// A row read without a gap keeps none (its text would wrap sooner); a table made in the
// editor gets Word's usual one.
void tst_RtfKeeping::tableGaps()
{
    const QByteArray read = saveOf(Head + "\\trowd\\trleft432\\cellx2160\\intbl a\\cell\\row}");
    QVERIFY2(read.contains("\\trowd\\trleft432\\cellx2160"), read.constData());
    QTextDocument doc;
    QTextCursor(&doc).insertTable(1, 2);
    const QByteArray made = rtf::writeDocument(&doc);
    QVERIFY2(made.contains("\\trowd\\trgaph108\\cellx"), made.constData());
}

void tst_RtfKeeping::shown()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + "\\trowd\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clcbpat2\\clvertalb\\cellx2000\\intbl a\\cell\\row"
                              "\\pard\\cbpat2 shaded\\par{\\uldash dash}{\\expndtw30 wide}}", &doc).ok());
    QTextTable *table = nullptr;
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(f);
    QVERIFY(table);
    // A border of its own width and colour, not the table's grey hairline.
    const QTextTableCellFormat cf = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(cf.topBorder(), 2.0);
    QCOMPARE(cf.topBorderBrush().color(), QColor(255, 0, 0));
    QCOMPARE(cf.background().color(), QColor(0, 0, 255));
    QCOMPARE(cf.verticalAlignment(), QTextCharFormat::AlignBottom);
    QCOMPARE(table->format().border(), 0.0);
    const QTextBlock shaded = doc.findBlock(doc.toPlainText().indexOf("shaded"));
    QCOMPARE(shaded.blockFormat().background().color(), QColor(0, 0, 255));
    QTextCursor c = doc.find("dash");
    QCOMPARE(c.charFormat().underlineStyle(), QTextCharFormat::DashUnderline);
    c = doc.find("wide");
    QCOMPARE(c.charFormat().fontLetterSpacingType(), QFont::AbsoluteSpacing);
    QCOMPARE(c.charFormat().fontLetterSpacing(), 2.0);
}

void tst_RtfKeeping::sectionBreaksStayWhereTheyStood()
{
    const QByteArray in = Head + "\\sectd\\pgwsxn11906 one\\par two\\sect\\sectd\\lndscpsxn\\pgwsxn16838 three\\par four\\sect\\sectd\\sbknone five\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(in, &doc).ok());
    QCOMPARE(doc.blockCount(), 5);
    QVERIFY(doc.findBlockByNumber(2).blockFormat().hasProperty(rtf::SectionProperty));
    QVERIFY(doc.findBlockByNumber(4).blockFormat().hasProperty(rtf::SectionProperty));
    QVERIFY(!doc.findBlockByNumber(3).blockFormat().hasProperty(rtf::SectionProperty));
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY2(saved.contains("two\\sect\n\\sectd\\lndscpsxn\\pgwsxn16838"), saved.constData());
    QVERIFY2(saved.contains("four\\sect\n\\sectd\\sbknone"), saved.constData());
    QVERIFY2(saved.contains("\\sectd\\pgwsxn11906"), saved.constData());
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved, &again).ok());
    QCOMPARE(rtf::dump(again), rtf::dump(doc));
    QCOMPARE(rtf::writeDocument(&again), saved);
}

// What a paragraph turns off of its style's look (LibreOffice's, which leaves the style's look
// out of its paragraphs) stays off when read again.
// Qt keeps an empty block before a table that opens a cell or the document; an empty paragraph
// the file has there is a paragraph all the same, and one it does not have is not.
void tst_RtfKeeping::emptyParagraphBeforeATable_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("paragraphsBefore");
    const QByteArray nested = "\\pard\\intbl\\itap2 A\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}"
                              "{\\nonesttables\\par}\\pard\\intbl after\\cell\\row";
    QTest::newRow("cell opening with an empty paragraph") << "\\trowd\\cellx4000\\pard\\intbl\\par" + nested << 1;
    QTest::newRow("cell opening with a table") << "\\trowd\\cellx4000" + nested << 0;
    QTest::newRow("document opening with an empty paragraph") << QByteArray("\\pard\\par\\trowd\\cellx2000\\intbl A\\cell\\row") << 1;
    QTest::newRow("document opening with a table") << QByteArray("\\trowd\\cellx2000\\intbl A\\cell\\row") << 0;
    QTest::newRow("paragraph before a table") << QByteArray("\\pard x\\par\\trowd\\cellx2000\\intbl A\\cell\\row") << 1;
}

void tst_RtfKeeping::emptyParagraphBeforeATable()
{
    QFETCH(QByteArray, body);
    QFETCH(int, paragraphsBefore);
    const QByteArray saved = saveOf(Head + body + "\\pard end\\par}");
    QCOMPARE(paragraphMarks(saved.left(saved.indexOf(" A\\"))), paragraphsBefore);
    QCOMPARE(saveOf(saved), saved);
}

// A document whose body holds nothing is written with no paragraph: Qt's one block is not one,
// and written as a paragraph it would change how LibreOffice draws a header-only file.
void tst_RtfKeeping::bodyWithNothingInIt_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("marks");
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("a header only") << QByteArray("{\\header Head\\par}") << 1;
    QTest::newRow("the final mark only") << QByteArray("\\par") << 0;
    QTest::newRow("an empty paragraph") << QByteArray("\\par\\par") << 2;
}

void tst_RtfKeeping::bodyWithNothingInIt()
{
    QFETCH(QByteArray, body);
    QFETCH(int, marks);
    const QByteArray saved = saveOf(Head + body + "}");
    QCOMPARE(paragraphMarks(saved), marks);
    QCOMPARE(saveOf(saved), saved);
}

void tst_RtfKeeping::stylesGoBackWithTheirParagraphs()
{
    const QByteArray in = Head + "{\\stylesheet{\\s0\\fs22 Normal;}{\\s3\\sbasedon0\\qc\\b\\i\\li720 Centred;}}{\\*\\pgdsctbl}"
                                 "\\pard\\plain\\s3\\ql\\li0 {\\b0\\i0 upright} {\\b bold}\\par\\pard\\plain\\s0 body\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(in, &doc).ok());
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY2(saved.contains("\\s3"), saved.constData());
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved, &again).ok());
    QCOMPARE(rtf::dump(again), rtf::dump(doc));
    QCOMPARE(rtf::writeDocument(&again), saved);
    const QTextCursor upright = doc.find("upright");
    QVERIFY(!upright.charFormat().fontItalic());
    QCOMPARE(upright.charFormat().fontPointSize(), 11.0);
    QCOMPARE(upright.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// A section that starts with a table starts before the table, not after it.
void tst_RtfKeeping::sectionStartingWithATable()
{
    const QByteArray in = Head + "one\\par\\sect\\sectd\\lndscpsxn\\trowd\\cellx2000\\intbl cell\\cell\\row\\pard two\\par three\\par}";
    const QByteArray saved = saveOf(in);
    QVERIFY2(saved.contains("one\\sect\n\\sectd\\lndscpsxn\n\\trowd"), saved.constData());
    QCOMPARE(saved.count("\\sect\n"), 1);
    QCOMPARE(saveOf(saved), saved);
}

void tst_RtfKeeping::pageSetupFromTheFile_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QList<int>>("page");  // width, height, left, right, top, bottom, landscape
    QTest::newRow("none") << QByteArray() << false << QList<int>();
    QTest::newRow("A4") << QByteArray("\\paperw11906\\paperh16838") << true
                        << QList<int>{11906, 16838, 1800, 1800, 1440, 1440, 0};
    QTest::newRow("margins only") << QByteArray("\\margl1134\\margr567\\margt850\\margb850") << true
                                  << QList<int>{12240, 15840, 1134, 567, 850, 850, 0};
    QTest::newRow("section overrides document") << QByteArray("\\paperw11906\\paperh16838\\sectd\\pgwsxn8391\\pghsxn11906\\lndscpsxn") << true
                                                << QList<int>{8391, 11906, 1800, 1800, 1440, 1440, 1};
    QTest::newRow("absurd paper") << QByteArray("\\paperw5\\paperh999999") << false << QList<int>();
    QTest::newRow("margins wider than the page") << QByteArray("\\paperw2000\\margl1500\\margr1500") << false << QList<int>();
}

void tst_RtfKeeping::pageSetupFromTheFile()
{
    QFETCH(QByteArray, words);
    QFETCH(bool, given);
    QFETCH(QList<int>, page);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + words + " x\\par}", &doc).ok());
    rtf::PageSetup s;
    QCOMPARE(rtf::documentPageSetup(doc, &s), given);
    if (!given)
        return;
    QCOMPARE((QList<int>{s.paperWidth, s.paperHeight, s.left, s.right, s.top, s.bottom, int(s.landscape)}), page);
}

void tst_RtfKeeping::editedTextKeepsItsField()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + "Dear {\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Name}}, hello\\par}", &doc).ok());
    QTextCursor c = doc.find("Name");
    c.insertText("Anna");
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY2(saved.contains("{\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt"), saved.constData());
    QVERIFY2(saved.contains("Anna}}"), saved.constData());
}

// Each row's \\cellx after its cells' text, rows of one to four cells: every row keeps its own
// boundaries, and a wider cell spans the columns it covers.
void tst_RtfKeeping::rowsDefinedAfterTheirCells()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + "\\pard\\intbl Name\\cell\\trowd\\cellx9000\\row"
                              "\\pard\\intbl First\\cell Last\\cell\\trowd\\cellx3000\\cellx9000\\row"
                              "\\pard\\intbl A\\cell B\\cell C\\cell D\\cell\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx9000\\row"
                              "\\pard After\\par}", &doc).ok());
    QTextTable *table = nullptr;
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(f);
    QVERIFY(table);
    QCOMPARE(table->columns(), 5);
    QCOMPARE(table->format().property(rtf::CellXProperty).value<QList<int>>(), (QList<int>{2000, 3000, 4000, 6000, 9000}));
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 5);
    QCOMPARE(table->cellAt(1, 0).columnSpan(), 2);
    QCOMPARE(table->cellAt(1, 2).columnSpan(), 3);
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    auto text = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    QCOMPARE(text(1, 2), QStringLiteral("Last"));
    QCOMPARE(text(2, 4), QStringLiteral("D"));
}

void tst_RtfKeeping::textBoxesStayTextBoxes_data()
{
    QTest::addColumn<QByteArray>("boxText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one paragraph") << QByteArray("\\pard Box text\\par") << QStringLiteral("Box text");
    // A text box's empty paragraphs (AbiWord's table cells in a box) are the box's, not the body's.
    QTest::newRow("empty paragraphs in the box") << QByteArray("\\pard Box\\par\\par\\par\\pard text\\par")
                                                 << QStringLiteral("Box\n\n\ntext");
    // LibreOffice writes section breaks into a frame's text: they break nothing of the page's.
    QTest::newRow("section break in the box") << QByteArray("\\pard Box\\par\\sect\\sectd\\sbknone\\pard text\\par")
                                              << QStringLiteral("Box\ntext");
}

// A box whose text is empty paragraphs shows nothing, and adds no paragraphs to the body.
void tst_RtfKeeping::boxShowingNothing()
{
    const QByteArray shape = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom800{\\sp{\\sn shapeType}{\\sv 202}}"
                             "{\\shptxt \\pard\\par\\par}}}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + "Before\\par " + shape + "After\\par}", &doc).ok());
    QCOMPARE(doc.toPlainText().remove(QChar(0x200B)), QStringLiteral("Before\nAfter"));
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY2(saved.contains(shape + "After\\par"), saved.constData());
    QCOMPARE(paragraphMarks(saved), 4);
    QCOMPARE(saveOf(saved), saved);
}

void tst_RtfKeeping::textBoxesStayTextBoxes()
{
    QFETCH(QByteArray, boxText);
    QFETCH(QString, shown);
    const QByteArray shape = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom800{\\sp{\\sn shapeType}{\\sv 202}}"
                             "{\\shptxt " + boxText + "}}{\\shprslt {" + boxText + "}}}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + "Before\\par " + shape + "After\\par}", &doc).ok());
    // Shown once, as it was before.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Before\n") + shown + QStringLiteral("\nAfter"));
    const QByteArray saved = rtf::writeDocument(&doc);
    // Written back whole and unchanged, never as ordinary paragraphs of its own.
    QVERIFY2(saved.contains(shape), saved.constData());
    QCOMPARE(saved.count(boxText), 2);
    QVERIFY2(!saved.contains("\\pard\\par"), saved.constData());
    QCOMPARE(saved.count("\\sect"), 2 * boxText.count("\\sect"));
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved, &again).ok());
    QCOMPARE(again.toPlainText(), doc.toPlainText());
    QCOMPARE(rtf::writeDocument(&again), saved);
}

// A level's own text shows where Qt can show it: the text around the number, hollow and square
// bullets; a list the editor writes itself keeps it too.
void tst_RtfKeeping::listLevelTextShown()
{
    const QByteArray lists = "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc4{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}\\li720}\\listid5}"
                             "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01o;}{\\levelnumbers;}\\li720}\\listid6}"
                             "{\\list\\listtemplateid3{\\listlevel\\levelnfc23{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}\\li720}\\listid7}}"
                             "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid6\\ls2}{\\listoverride\\listid7\\ls3}}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(Head + lists + "\\pard\\ls1 one\\par\\pard\\ls1 two\\par\\pard\\ls2 hollow\\par\\pard\\ls3 square\\par\\pard end\\par}", &doc).ok());
    QTextList *lettered = doc.findBlockByNumber(1).textList();
    QVERIFY(lettered);
    QCOMPARE(lettered->itemText(doc.findBlockByNumber(1)), QStringLiteral("(b)"));
    QCOMPARE(doc.findBlockByNumber(2).textList()->format().style(), QTextListFormat::ListCircle);
    QCOMPARE(doc.findBlockByNumber(3).textList()->format().style(), QTextListFormat::ListSquare);
    // Copied out alone (no kept tables then), the lists come back looking the same.
    QTextCursor all(&doc);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextDocument pasted;
    QTextCursor into(&pasted);
    QVERIFY(rtf::insertRtf(rtf::writeSelection(all), into).ok());
    QCOMPARE(rtf::dump(pasted), rtf::dump(doc));
    QCOMPARE(pasted.findBlockByNumber(1).textList()->itemText(pasted.findBlockByNumber(1)), QStringLiteral("(b)"));
}


void tst_RtfKeeping::sizesAndEastAsianFonts_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<QByteArray>("absent");
    const QByteArray fonts = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 MS Gothic;}}";
    // A size stated at the default still goes back: LibreOffice's own default for East Asian
    // text is smaller. A file that states none keeps every reader's default.
    QTest::newRow("default size stated") << fonts + "\\f0\\fs24 x\\par}" << QByteArray("\\fs24 x") << QByteArray();
    QTest::newRow("no size stated") << fonts + "\\f0 x\\par}" << QByteArray("\\f0 x") << QByteArray("\\fs");
    // Every character of a run in an East Asian font takes that font, Latin ones too.
    QTest::newRow("East Asian font") << fonts + "\\f1\\fs24 0 \\u24180? abc\\par}"
                                     << QByteArray("\\loch\\f1\\dbch\\f1") << QByteArray();
    // A kept group's \plain returns to the file's default font, which therefore stays.
    QTest::newRow("default font") << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}x{\\footnote\\pard\\plain note}\\par}")
                                  << QByteArray("\\deff1{") << QByteArray();
    // Word and Outlook give a font an entry per character set: Cyrillic text goes back in the
    // Cyrillic one, which readers pick the font's Cyrillic glyphs by.
    QTest::newRow("entry per character set") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fswiss\\fcharset204 Arial;}}{\\f1 \\'d3\\'e2 and x}\\par{\\f0 abc}\\par}")
                                             << QByteArray("\\f1\\u1059?\\u1074? and x\\par") << QByteArray();
    QTest::newRow("default font not in the table") << QByteArray("{\\rtf1\\ansi\\deff7{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}x\\par}")
                                                   << QByteArray("\\deff0{") << QByteArray();
}

void tst_RtfKeeping::sizesAndEastAsianFonts()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, present);
    QFETCH(QByteArray, absent);
    const QByteArray saved = saveOf(rtf);
    QVERIFY2(saved.contains(present), saved.constData());
    if (!absent.isEmpty())
        QVERIFY2(!saved.contains(absent), saved.constData());
    QCOMPARE(saveOf(saved), saved);
}

WRENPAD_CODEC_TEST_MAIN(tst_RtfKeeping)

#include "tst_rtf_keeping.moc"
