// Headers, footers and notes of a read document as documents of their own, for paper.
#include "CodecTestMain.h"
#include "rtf/Codec.h"
#include "rtf/Sections.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>
#include <QtTest>

namespace {

// Fonts and colours the kept groups use by number; a header with fields, a first-page footer,
// a left header, and two footnotes (the second an endnote).
const char kDocument[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}\\facingp\\paperw11906\\paperh16838"
    "\\sectd\\headery500\\footery400\\titlepg\\pgnrestart\\pgnstarts3"
    "{\\header\\pard\\f1\\cf1 Page {\\field{\\*\\fldinst PAGE \\\\* MERGEFORMAT}{\\fldrslt 1}} of "
    "{\\field{\\*\\fldinst {NUMPAGES}}{\\fldrslt 9}}\\par}"
    "{\\headerl\\pard Left\\par}"
    "{\\footerf\\pard\\qc First foot\\par}"
    "\\pard Body{\\super\\chftn{\\footnote\\pard\\plain\\fs18{\\super\\chftn} First note.}} text"
    "{\\super\\chftn{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} An endnote.}} ends.\\par}";

} // namespace

// Checks what the rtf codec hands out beside a read document's body: headers and footers with
// their fields, notes, page-starting sections and paragraphs to keep together. Nearly every test
// reads RTF source into a QTextDocument and then asks rtf::pageBands, rtf::notes,
// rtf::sectionPageBreaks or rtf::paragraphKeeping about that same document. Three tests share
// kDocument, so a change to its text moves the positions and counts they expect. Two tests also
// write the document out, to show that the kept parts survive a save and that asking for them
// leaves the output alone.
class TstRtfSections : public QObject {
    Q_OBJECT
private slots:
    void headersAndFootersAreDocumentsOfTheirOwn();
    // QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row. Renaming only one of the two leaves QFETCH without its columns.
    void bandParagraphsAsInABody_data();
    void bandParagraphsAsInABody();
    void notesShowTheirMarksNumbers();
    void sectionsStartPagesAsTheirBreaksSay();
    void paragraphsKeepAsTheirWordsSay();
    void savingIsUnchanged();
    void documentWithoutThemHasNone();
    void chpgnIsThePageNumber();
    void keptTextKeepsItsCodePage_data();
    void keptTextKeepsItsCodePage();
};

void TstRtfSections::headersAndFootersAreDocumentsOfTheirOwn()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(kDocument, &doc).ok());
    const rtf::PageBands p = rtf::pageBands(doc);
    // Taken from \headery500 and \footery400, so these distances are in twips, a twentieth of a
    // point: 500 is 25 points.
    QCOMPARE(p.headerY, 500);
    QCOMPARE(p.footerY, 400);
    QVERIFY(p.titlePage);
    QVERIFY(p.facingPages);
    QCOMPARE(p.firstPageNumber, 3);
    QCOMPARE(int(p.bands.size()), 3);

    // The bands are expected in the order of their groups in kDocument: \header, \headerl,
    // \footerf. The indexes below depend on it.
    const rtf::HeaderFooter &header = p.bands[0];
    QVERIFY(!header.footer);
    QCOMPARE(header.pages, rtf::HeaderFooter::All);
    QCOMPARE(header.text->toPlainText(), QStringLiteral("Page 1 of 9"));
    // Read with the file's fonts and colours.
    const QTextCharFormat look = header.text->begin().begin().fragment().charFormat();
    QCOMPARE(look.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // \cf1 is red because the colour table opens with an empty entry, which takes number 0.
    QCOMPARE(look.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(header.fields.size(), 2);
    // Positions count characters of the band's own text, not of the body. "Page " fills 0 to 4, so
    // the page number is at 5; it takes one character and " of " four more, which puts the second
    // field at 10.
    QCOMPARE(header.fields[0].position, 5);
    QCOMPARE(header.fields[0].length, 1);
    QCOMPARE(header.fields[0].instruction, QStringLiteral("PAGE \\* MERGEFORMAT"));
    QCOMPARE(header.fields[1].position, 10);
    // This instruction sits in a group of its own inside \fldinst, and must come out without the
    // braces.
    QCOMPARE(header.fields[1].instruction, QStringLiteral("NUMPAGES"));

    QCOMPARE(p.bands[1].pages, rtf::HeaderFooter::Left);
    QCOMPARE(p.bands[1].text->toPlainText(), QStringLiteral("Left"));
    QVERIFY(p.bands[2].footer);
    QCOMPARE(p.bands[2].pages, rtf::HeaderFooter::First);
    QCOMPARE(p.bands[2].text->toPlainText(), QStringLiteral("First foot"));
    // alignment() can carry vertical flags as well, so only the horizontal part is compared.
    QCOMPARE(p.bands[2].text->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(p.bands[2].fields.isEmpty());
}

void TstRtfSections::bandParagraphsAsInABody_data()
{
    QTest::addColumn<QByteArray>("footer");
    QTest::addColumn<int>("paragraphs");
    QTest::newRow("no mark") << QByteArray("{\\footer\\pard Foot}") << 1;
    // A closing \par ends the paragraph it follows and opens no further one, so this row and the
    // one without it both give one block.
    QTest::newRow("one mark") << QByteArray("{\\footer\\pard Foot\\par}") << 1;
    // Word's footers end so: the empty line under the text lifts it off the page's foot.
    QTest::newRow("an empty paragraph under") << QByteArray("{\\footer\\pard Foot\\par \\par}") << 2;
}

void TstRtfSections::bandParagraphsAsInABody()
{
    QFETCH(QByteArray, footer);
    QFETCH(int, paragraphs);
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1" + footer + "\\pard Body\\par}", &doc).ok());
    const rtf::PageBands p = rtf::pageBands(doc);
    QCOMPARE(int(p.bands.size()), 1);
    QCOMPARE(p.bands[0].text->blockCount(), paragraphs);
    QCOMPARE(p.bands[0].text->begin().text(), QStringLiteral("Foot"));
}

void TstRtfSections::notesShowTheirMarksNumbers()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(kDocument, &doc).ok());
    const std::vector<rtf::Note> notes = rtf::notes(doc);
    QCOMPARE(int(notes.size()), 2);
    // A note's position is that of its number in the body. "Body" takes 0 to 3, so the first
    // number stands at 4; " text" follows it, and the second stands at 10.
    QCOMPARE(doc.characterAt(notes[0].position), QLatin1Char('1'));
    QCOMPARE(doc.characterAt(notes[1].position), QLatin1Char('2'));
    QVERIFY(!notes[0].endnote);
    // \ftnalt makes this one an endnote, yet it shares the footnote's count and gets 2.
    QVERIFY(notes[1].endnote);
    QCOMPARE(notes[0].text->toPlainText(), QStringLiteral("1 First note."));
    // Its own mark read alone would be 1 again.
    QCOMPARE(notes[1].text->toPlainText(), QStringLiteral("2 An endnote."));
    // \fs counts half points, so \fs18 is 9 points.
    QCOMPARE(notes[0].text->begin().begin().fragment().charFormat().fontPointSize(), 9.0);
}

void TstRtfSections::sectionsStartPagesAsTheirBreaksSay()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1\\sectd One\\par\\sect\\sectd Two\\par\\sect\\sectd\\sbknone Three\\par"
                              "\\sect\\sectd\\sbkodd\\trowd\\cellx2000\\intbl Cell\\cell\\row}", &doc).ok());
    const QTextBlock two = doc.findBlockByNumber(1);
    QCOMPARE(two.text(), QStringLiteral("Two"));
    // The table's first cell is where its section begins.
    QTextCursor cell(&doc);
    cell.setPosition(doc.find(QStringLiteral("Cell")).selectionStart());
    // The first section is not listed, having no break before it, and neither is "Three", whose
    // \sbknone lets it run on. "Two" names no kind of break and still starts a page, the format's
    // default. The list is in document order.
    QCOMPARE(rtf::sectionPageBreaks(doc), QList<int>({two.position(), cell.currentTable()->firstPosition()}));
}

void TstRtfSections::paragraphsKeepAsTheirWordsSay()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1\\pard\\keepn Head\\par\\pard\\keep Whole\\par\\pard\\keepn\\keep Both\\par"
                              "\\pard Free\\par}", &doc).ok());
    const rtf::Keeping k = rtf::paragraphKeeping(doc);
    // Blocks are named by their position, the way the returned lists name them.
    const auto at = [&](int n) { return doc.findBlockByNumber(n).position(); };
    // "Both" carries both words and so appears in both lists; "Free" follows a \pard, which clears
    // them, and appears in neither.
    QCOMPARE(k.withNext, QList<int>({at(0), at(2)}));
    QCOMPARE(k.together, QList<int>({at(1), at(2)}));
}

void TstRtfSections::savingIsUnchanged()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument(kDocument, &doc).ok());
    const QByteArray before = rtf::writeDocument(&doc);
    // The results are dropped on purpose: only a side effect on the document could make the second
    // writing differ from the first.
    rtf::pageBands(doc);
    rtf::notes(doc);
    QCOMPARE(rtf::writeDocument(&doc), before);
}

void TstRtfSections::documentWithoutThemHasNone()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1 Plain\\par}", &doc).ok());
    QVERIFY(rtf::pageBands(doc).bands.empty());
    QVERIFY(rtf::notes(doc).empty());
    QTextDocument typed;
    typed.setPlainText(QStringLiteral("typed"));
    QVERIFY(rtf::pageBands(typed).bands.empty());
    // A document that was never read from RTF still answers with the default distance, 720 twips
    // or half an inch.
    QCOMPARE(rtf::pageBands(typed).headerY, 720);
}

void TstRtfSections::chpgnIsThePageNumber()
{
    QTextDocument doc;
    // The first space after \chpgn only ends the control word; the second is text. With one space
    // the result would read "Page 1of 3".
    QVERIFY(rtf::readDocument("{\\rtf1{\\footer\\pard Page \\chpgn  of 3\\par}\\pard a\\par}", &doc).ok());
    const rtf::PageBands p = rtf::pageBands(doc);
    QCOMPARE(int(p.bands.size()), 1);
    QCOMPARE(p.bands[0].text->toPlainText(), QStringLiteral("Page 1 of 3"));
    QCOMPARE(p.bands[0].fields.size(), 1);
    QCOMPARE(p.bands[0].fields[0].position, 5);
    // \chpgn is no field in the file but is reported as one, with the instruction a PAGE field
    // would have.
    QCOMPARE(p.bands[0].fields[0].instruction, QStringLiteral("PAGE"));
}

void TstRtfSections::keptTextKeepsItsCodePage_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("note");
    // Fonts without a character set: the bytes are the document's code page.
    QTest::newRow("cp1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}{\\header\\pard \\'cf\\'f0\\par}"
                      "\\pard a{\\super\\chftn{\\footnote\\pard\\plain\\f0{\\super\\chftn} \\'e4\\'e0}}\\par}")
        << QStringLiteral("\u041f\u0440") << QStringLiteral("1 \u0434\u0430");
    // A double-byte character, its second byte escaped or not; a \uN's fallback under \uc2.
    QTest::newRow("cp932, uc2")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932\\uc2\\deff0{\\fonttbl{\\f0 MS Mincho;}}{\\footer\\pard \\'82\\'a0\\'83A\\u12358\\'82\\'a4"
                      "\\par}\\pard a{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} \\u12354\\'82\\'a0 x}}\\par}")
        << QStringLiteral("\u3042\u30a2\u3046") << QStringLiteral("1 \u3042 x");
    // A font of its own character set keeps its code page.
    QTest::newRow("font charset")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
                      "{\\header\\pard \\f1\\'9e\\f0\\'cf\\par}\\pard a{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} b}}\\par}")
        << QStringLiteral("\u017e\u041f") << QStringLiteral("1 b");
}

void TstRtfSections::keptTextKeepsItsCodePage()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, header);
    QFETCH(QString, note);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QTextDocument saved;
    // The second document is read from the first one's saved form, so the same expectations also
    // prove that writing keeps the characters of bands and notes.
    QVERIFY(rtf::readDocument(rtf::writeDocument(&doc), &saved).ok());
    for (const QTextDocument *d : {&doc, &saved}) {
        const rtf::PageBands p = rtf::pageBands(*d);
        QCOMPARE(int(p.bands.size()), 1);
        QCOMPARE(p.bands[0].text->toPlainText(), header);
        const std::vector<rtf::Note> notes = rtf::notes(*d);
        QCOMPARE(int(notes.size()), 1);
        QCOMPARE(notes[0].text->toPlainText(), note);
    }
}

WRENPAD_CODEC_TEST_MAIN(TstRtfSections)

#include "tst_rtf_sections.moc"
