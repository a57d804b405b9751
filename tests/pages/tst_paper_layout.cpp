// The body cut into pages, headers and footers with their fields worked out per page, and
// footnotes on the page of their marks.
#include "pages/Paper.h"
#include "pages/RtfPaper.h"
#include "rtf/Codec.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include "CodecTestMain.h"
#include <QtTest>

using pages::Band;
using pages::Field;
using pages::Pages;
using pages::Paper;
using pages::PaperLayout;

namespace {

// A5-sized paper with inch margins: about 30 lines of 12-point text a page.
Paper smallPaper()
{
    // A5 is about 420 by 595 points, so the inch margins leave a body some 276 points wide and 451
    // high. The tests' page counts and widths rest on these figures.
    Paper p;
    p.page = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
    // A fixed moment in place of the clock's, so that nothing worked out from it changes between
    // runs.
    p.now = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    return p;
}

std::unique_ptr<QTextDocument> paragraphs(int count, const QString &prefix = QStringLiteral("Line"))
{
    auto doc = std::make_unique<QTextDocument>();
    // A named font and size keep the height of a line steady. The tests count on about 32 of these
    // lines filling a page.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    QTextCursor c(doc.get());
    for (int i = 0; i < count; ++i) {
        // A new document already has one empty block, which the first line takes. A block inserted
        // for it as well would leave a blank paragraph on top.
        if (i > 0)
            c.insertBlock();
        c.insertText(prefix + QLatin1Char(' ') + QString::number(i + 1));
    }
    return doc;
}

// A header or footer of text with fields: each "{NAME}" becomes a field whose result is "?".
Band band(const QString &text, bool footer, Pages pages = Pages::All)
{
    auto doc = std::make_shared<QTextDocument>();
    QTextCursor c(doc.get());
    QList<Field> fields;
    // The capture is what stands between the braces, switches included, so "{NUMPAGES \*
    // MERGEFORMAT}" gives the whole instruction.
    static const QRegularExpression field(QStringLiteral("\\{([^}]*)\\}"));
    int last = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        c.insertText(text.mid(last, m.capturedStart() - last));
        // The position is taken before the "?" goes in, so it points at that one character. "Page
        // {PAGE} of {NUMPAGES}" becomes "Page ? of ?" with fields at 5 and 10.
        fields.append(Field{c.position(), 1, m.captured(1)});
        c.insertText(QStringLiteral("?"));
        last = int(m.capturedEnd());
    }
    // What follows the last field. Without fields last is still 0, and this puts in the whole
    // text.
    c.insertText(text.mid(last));
    return Band{footer, pages, doc, fields};
}

// A document's first page as painted, at 96 dpi unless asked, white where nothing is drawn.
QImage firstPage(const QTextDocument &doc, const Paper &paper, int dpi = 96)
{
    // The writer serves the layout as its device, for its resolution and font metrics. The page
    // itself is painted on the image, and nothing is printed to the buffer.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    // Set before the layout is built, and to the same dpi as the image, so that lengths laid out
    // for the writer come out right in the image's pixels.
    pdf.setResolution(dpi);
    PaperLayout layout(doc, paper, &pdf);
    // The full sheet, margins included: at 96 dpi the body of a small paper starts at pixel 96
    // across and down.
    QImage page(layout.pageLayout(0).fullRectPixels(dpi).size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    layout.paintPage(&painter, 0);
    return page;
}

// Whether anything is drawn in a part of an image.
bool inked(const QImage &image, const QRect &part)
{
    // QRect's bottom and right are the last row and column inside it, hence the <=. The part must
    // lie within the image, as pixel() takes valid positions only. The faintest smoothed edge
    // counts as ink.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

int pdfPages(const QByteArray &pdf)
{
    // The character after "Page" must not be an s, or the "/Type /Pages" node that heads the page
    // tree would be counted as a page too.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // Latin-1 turns each byte into one character, so the compressed parts of the file cannot upset
    // the search.
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

// QtTest runs each private slot as a test, and first calls the slot of the same name ending in
// _data, where there is one, for its rows. The class has no members: each test builds its own
// document, writer and layout, so none depends on another.
class TstPaperLayout : public QObject {
    Q_OBJECT
private slots:
    void pagesFollowOneAnother();
    void pageBreaksStartPages();
    void tableRowsStayWhole();
    void keptParagraphsMoveWhole();
    void noLineAloneAtAPageEdge_data();
    void noLineAloneAtAPageEdge();
    void headerRowsRepeat();
    void sectionsOnTheirOwnPages_data();
    void sectionsOnTheirOwnPages();
    void fieldValues_data();
    void fieldValues();
    void headersAndFootersByPage_data();
    void headersAndFootersByPage();
    void eachSectionItsOwnHeaders_data();
    void eachSectionItsOwnHeaders();
    void footnotesGoWithTheirMarks();
    void noteNumbers_data();
    void noteNumbers();
    void notesNumberedByPage();
    void printsEveryPage();
    void labelsInTheirTextsColour_data();
    void labelsInTheirTextsColour();
    void textBoxesStandOverTheText();
    void paragraphBordersInTheirColour();
    void tablesPrintOnlyTheirOwnBorders_data();
    void tablesPrintOnlyTheirOwnBorders();
    void theFirstParagraphKeepsItsFormat_data();
    void theFirstParagraphKeepsItsFormat();
    void smallCapitalsAsTallAsOnScreen();
};

// Cuts plain text into pages and checks the slices, which are the top and bottom of each page's
// part of the body in one long run of device units.
void TstPaperLayout::pagesFollowOneAnother()
{
    const auto doc = paragraphs(100);
    // Buffer, writer and layout are declared in this order because each is given a pointer to the
    // one before. They are destroyed the other way round, so none outlives what it points to.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    const QString before = doc->toPlainText();
    PaperLayout layout(*doc, smallPaper(), &pdf);
    // 100 lines of about 14 points on 451 points of body: 4 pages.
    QCOMPARE(layout.pageCount(), 4);
    const auto slices = layout.pageSlices();
    // The height of the body in the writer's units: 451.3 points, at 1200 dpi some 7522 units.
    const qreal bodyPx = (595.3 - 144) * pdf.logicalDpiY() / 72.0;
    QCOMPARE(slices.first().first, 0.0);
    for (int i = 0; i < slices.size(); ++i) {
        QVERIFY2(slices[i].second - slices[i].first <= bodyPx, qPrintable(QString::number(i)));
        // Each slice starts exactly where the one before ended, so no line is lost or printed
        // twice at a page's edge.
        if (i > 0)
            QCOMPARE(slices[i].first, slices[i - 1].second);
        // A page is full but for less than a line.
        if (i + 1 < slices.size())
            QVERIFY(slices[i].second - slices[i].first > bodyPx - 20 * pdf.logicalDpiY() / 72.0);
    }
    // The layout was given a const document. Its text, and the page size below, must be as they
    // were before the layout was built.
    QCOMPARE(doc->toPlainText(), before);
    QCOMPARE(doc->pageSize(), QTextDocument().pageSize());  // the body given stays as it was
}

void TstPaperLayout::pageBreaksStartPages()
{
    const auto doc = paragraphs(6);
    QTextBlockFormat breakBefore;
    breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(doc->findBlockByNumber(2)).mergeBlockFormat(breakBefore);
    QTextBlockFormat breakAfter;
    breakAfter.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    QTextCursor(doc->findBlockByNumber(3)).mergeBlockFormat(breakAfter);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout layout(*doc, smallPaper(), &pdf);
    // Lines 1-2, 3-4, 5-6.
    QCOMPARE(layout.pageCount(), 3);
    // A section that starts on a new page: 5, then 6 on a page of its own.
    Paper sections = smallPaper();
    sections.breaksBefore = {doc->findBlockByNumber(5).position()};
    QCOMPARE(PaperLayout(*doc, sections, &pdf).pageCount(), 4);
}

void TstPaperLayout::tableRowsStayWhole()
{
    // 20 rows of three lines each: no row is cut between pages.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTable *table = c.insertTable(20, 2);
    for (int r = 0; r < 20; ++r) {
        QTextCursor cell = table->cellAt(r, 0).firstCursorPosition();
        // insertText turns each newline into a new block, so the cell holds three paragraphs. That
        // is why the row's top is read from its first block below, and its bottom from its last.
        cell.insertText(QStringLiteral("row %1\nsecond line\nthird line").arg(r));
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    // Built before the document is laid out again below, so the layout sees it as the test made
    // it.
    PaperLayout layout(doc, smallPaper(), &pdf);
    QVERIFY(layout.pageCount() >= 2);
    // The body laid out as the layout does it, to find the rows' lines.
    doc.documentLayout()->setPaintDevice(&pdf);
    // The slices are measured from the top of a body without a margin of its own. Any margin here
    // would shift the rows against the cuts.
    doc.setDocumentMargin(0);
    // The body's width, 276.9 points, in device units. A height of -1 turns off Qt's own paging,
    // so the rows stand in one long run like the slices.
    doc.setPageSize(QSizeF((420.9 - 144) * pdf.logicalDpiX() / 72.0, -1));
    const auto slices = layout.pageSlices();
    for (int i = 1; i < slices.size(); ++i) {
        // A cut is good for a row when it lies at or above the row's top or at or below its
        // bottom. One unit of slack allows for rounding.
        const qreal cut = slices[i].first;
        for (int r = 0; r < 20; ++r) {
            const QTextTableCell cell = table->cellAt(r, 0);
            const qreal top = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top();
            const qreal bottom = doc.documentLayout()->blockBoundingRect(cell.lastCursorPosition().block()).bottom();
            QVERIFY2(cut <= top + 1 || cut >= bottom - 1, qPrintable(QStringLiteral("page %1 cuts row %2").arg(i).arg(r)));
        }
    }
}

// Compares the number of paragraphs on page 1 with and without the keep rules. The plain count,
// lines, is the measure for the rest: block lines - 1 is the last on page 1 and block lines the
// first on page 2.
void TstPaperLayout::keptParagraphsMoveWhole()
{
    const auto doc = paragraphs(100);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout plain(*doc, smallPaper(), &pdf);
    // Lays the document out in one run at the body's width, then counts the blocks that start
    // above the end of the first slice. The 1 taken off puts a block that starts right at the cut
    // on page 2.
    const auto firstPageBlocks = [&](const PaperLayout &layout) {
        doc->documentLayout()->setPaintDevice(&pdf);
        doc->setDocumentMargin(0);
        doc->setPageSize(QSizeF((420.9 - 144) * pdf.logicalDpiX() / 72.0, -1));
        int count = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            count += doc->documentLayout()->blockBoundingRect(b).top() < layout.pageSlices()[0].second - 1;
        return count;
    };
    const int lines = firstPageBlocks(plain);
    QVERIFY(lines > 3);
    // The last paragraph of page 1 keeps with the next: it goes over with it.
    Paper withNext = smallPaper();
    withNext.keepWithNext = {doc->findBlockByNumber(lines - 1).position()};
    QCOMPARE(firstPageBlocks(PaperLayout(*doc, withNext, &pdf)), lines - 1);
    // A chain of three: all three go over.
    withNext.keepWithNext += {doc->findBlockByNumber(lines - 2).position(), doc->findBlockByNumber(lines - 3).position()};
    QCOMPARE(firstPageBlocks(PaperLayout(*doc, withNext, &pdf)), lines - 3);
    // Every paragraph keeping with the next: nothing else fits, so the page is cut as before.
    Paper all = smallPaper();
    // The chain now has no link at which the page could end, so a layout that kept moving
    // paragraphs over would find no place to stop. The usual cut must stand.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        all.keepWithNext.append(b.position());
    QCOMPARE(firstPageBlocks(PaperLayout(*doc, all, &pdf)), lines);

    // A paragraph of several lines across the foot of page 1 keeps its lines together.
    QTextCursor c(doc->findBlockByNumber(lines - 2));
    // Block lines - 2 has room for two lines on page 1, its own and that of the block after it.
    c.movePosition(QTextCursor::EndOfBlock);
    // Adds " words" 40 times, far more than fits on a line, so the paragraph runs past the foot of
    // the page.
    c.insertText(QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral(" words")));
    // The control: with no rule set the paragraph is split, so its top lies above the cut.
    PaperLayout split(*doc, smallPaper(), &pdf);
    Paper together = smallPaper();
    together.keepTogether = {doc->findBlockByNumber(lines - 2).position()};
    PaperLayout whole(*doc, together, &pdf);
    // The document still has the device, margin and width set by the last call of firstPageBlocks,
    // so this top can be compared with the slices. It is read after the words went in, from the
    // layout with the long paragraph.
    const qreal top = doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(lines - 2)).top();
    QVERIFY(split.pageSlices()[0].second > top + 1);
    // The page ends exactly at the paragraph's top: the whole of it goes over, and nothing before
    // it does.
    QCOMPARE(whole.pageSlices()[0].second, top);
}

void TstPaperLayout::noLineAloneAtAPageEdge_data()
{
    // A paragraph of five lines after enough one-line ones to leave it `room` lines on page 1.
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("plain");    // of its lines on page 1, without widow control
    QTest::addColumn<int>("guarded");  // with it
    // One line fits. Moving it over leaves none behind, so the paragraph starts on page 2.
    QTest::newRow("first line alone at the foot") << 1 << 1 << 0;
    // Four lines fit and the fifth would stand alone, so one more goes over with it: three and
    // two.
    QTest::newRow("last line alone at the top") << 4 << 4 << 3;
    // Both sides already have two lines or more, so widow control changes nothing.
    QTest::newRow("two and three") << 2 << 2 << 2;
}

// First measures how many one-line paragraphs fill a page, then puts the five-line one where just
// `room` of its lines fit.
void TstPaperLayout::noLineAloneAtAPageEdge()
{
    QFETCH(int, room);
    QFETCH(int, plain);
    QFETCH(int, guarded);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    // Lines of a full page of one-line paragraphs.
    const auto full = paragraphs(100);
    // Where page 1 ends when it holds nothing but one-line paragraphs, used to count them below.
    const qreal pageBottom = PaperLayout(*full, smallPaper(), &pdf).pageSlices()[0].second;
    full->documentLayout()->setPaintDevice(&pdf);
    full->setDocumentMargin(0);
    full->setPageSize(QSizeF((420.9 - 144) * pdf.logicalDpiX() / 72.0, -1));
    int perPage = 0;
    // Counts the blocks that end within page 1, with half a unit for rounding. The loop stops
    // inside the document, as 100 lines take several pages.
    while (full->documentLayout()->blockBoundingRect(full->findBlockByNumber(perPage)).bottom() <= pageBottom + 0.5)
        ++perPage;

    // The last paragraph is the five-line one, so perPage - room stand before it. With 32 to a
    // page and room for 4, that is 28 single lines and 29 paragraphs in all.
    const auto doc = paragraphs(perPage - room + 1);
    QTextCursor c(doc->lastBlock());
    // The words go after the "Line n" already there, so that text and "one" share the first line.
    // Line separators, unlike newlines, break lines without ending the paragraph.
    c.movePosition(QTextCursor::EndOfBlock);
    // Five lines: each line break starts one.
    c.insertText(QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                             QStringLiteral("five")}.join(QChar(QChar::LineSeparator)));
    const QTextBlock last = doc->lastBlock();
    // Counts the lines of the last paragraph that start above the page's cut. A line's y is
    // measured from its block, so the block's top is added. Half a unit is taken off so that a
    // line right at the cut belongs to page 2.
    const auto linesOnFirst = [&](const Paper &paper) {
        PaperLayout layout(*doc, paper, &pdf);
        doc->documentLayout()->setPaintDevice(&pdf);
        doc->setDocumentMargin(0);
        doc->setPageSize(QSizeF((420.9 - 144) * pdf.logicalDpiX() / 72.0, -1));
        const qreal top = doc->documentLayout()->blockBoundingRect(last).top();
        int n = 0;
        for (int i = 0; i < last.layout()->lineCount(); ++i)
            n += top + last.layout()->lineAt(i).y() < layout.pageSlices()[0].second - 0.5;
        return n;
    };
    QCOMPARE(linesOnFirst(smallPaper()), plain);
    // Checked after the first count because a block has no lines until its document is laid out.
    // Had a line wrapped, the expected numbers would mean something else.
    QCOMPARE(last.layout()->lineCount(), 5);
    Paper paper = smallPaper();
    // Widow control is given by paragraph position, here for the five-line one alone.
    paper.widowControl = {last.position()};
    QCOMPARE(linesOnFirst(paper), guarded);
}

// Prints the table and reads the pages back as text, since a repeated row is drawn on the page and
// does not show in the slices.
void TstPaperLayout::headerRowsRepeat()
{
    // A table of 80 one-line rows under a header row: each page it goes on to begins with it.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTable *table = c.insertTable(81, 1);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Heading row"));
    for (int r = 1; r <= 80; ++r)
        table->cellAt(r, 0).firstCursorPosition().insertText(QStringLiteral("row %1").arg(r));
    // Prints to memory, passes the file through pdftotext and gives the first line of each page. A
    // failure to print or to open the file gives an empty list, which the size checks turn into a
    // failed test.
    const auto firstLines = [&](const Paper &paper) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        {
            // The inner braces destroy the layout and the writer before the bytes are used, so the
            // PDF is finished by then.
            QPdfWriter pdf(&out);
            PaperLayout layout(doc, paper, &pdf);
            if (!layout.print())
                return QStringList();
        }
        out.close();
        QTemporaryFile file;
        if (!file.open())
            return QStringList();
        file.write(bytes);
        // Closing writes out what is buffered so that the other program can read it. The file
        // stays on disk until the QTemporaryFile itself is destroyed.
        file.close();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
        text.waitForFinished(30000);
        QStringList firsts;
        // pdftotext ends each page with a form feed, the last one too, so the empty piece after it
        // is skipped.
        for (const QString &page : QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
            firsts << page.trimmed().section(QLatin1Char('\n'), 0, 0);
        return firsts;
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is missing; scripts/install-deps.sh installs it");
    const QStringList plain = firstLines(smallPaper());
    QVERIFY(plain.size() >= 3);
    QCOMPARE(plain[0], QStringLiteral("Heading row"));
    // Without an entry in Paper::tables the second page simply goes on with the rows, so the
    // repeat below comes from that entry.
    QVERIFY(plain[1].startsWith(QStringLiteral("row ")));
    Paper paper = smallPaper();
    // The table is found by its first position, and the 1 is its one header row.
    paper.tables = {pages::TableRows{table->firstPosition(), 1, {}}};
    const QStringList repeated = firstLines(paper);
    // The repeated row takes room on each later page, so there may be more pages than before but
    // not fewer.
    QVERIFY(repeated.size() >= plain.size());
    for (const QString &first : repeated)
        QCOMPARE(first, QStringLiteral("Heading row"));
}

void TstPaperLayout::sectionsOnTheirOwnPages_data()
{
    // 30 lines: a second section from line 11 (20 lines), and a third, continuous one from
    // line 31 where rows give one (4 more lines). About 32 lines fit an A5 page, 19 an A5 one
    // across.
    QTest::addColumn<int>("breakKind");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("restart");
    QTest::addColumn<bool>("third");
    // The numbers the pages carry, one for each page, so the length of the list is also the
    // expected count of pages in the PDF.
    QTest::addColumn<QList<int>>("numbers");   // of the pages
    // A section of two columns whose lines all fit in the first still expects 1 here.
    QTest::addColumn<int>("columnsOnFirst");   // column places on page 1
    QTest::addColumn<bool>("pageBreak");       // before the second section's first paragraph
    // Kept as plain ints in the rows and turned back into a SectionBreak in the test.
    const int page = int(pages::SectionBreak::Page), none = int(pages::SectionBreak::None);
    QTest::newRow("new page") << page << 1 << false << 0 << false << QList<int>{1, 2} << 1 << false;
    QTest::newRow("continuous") << none << 1 << false << 0 << false << QList<int>{1} << 1 << false;
    // Page 1 is followed by page 2, which is even, so the section waits for page 3. The blank page
    // between counts as a page and is printed.
    QTest::newRow("odd page after an odd one") << int(pages::SectionBreak::OddPage) << 1 << false << 0 << false
                                               << QList<int>{1, 2, 3} << 1 << false;
    // Page 2 is even already, so no blank page is put in.
    QTest::newRow("even page") << int(pages::SectionBreak::EvenPage) << 1 << false << 0 << false << QList<int>{1, 2} << 1 << false;
    // The section's page is the second of the document but is numbered 5.
    QTest::newRow("numbers start again") << page << 1 << false << 5 << false << QList<int>{1, 5} << 1 << false;
    // "\page\sect" before a continuous section: the page break holds.
    QTest::newRow("continuous after a page break") << none << 1 << false << 0 << false << QList<int>{1, 2} << 1 << true;
    QTest::newRow("landscape paper") << page << 1 << true << 0 << false << QList<int>{1, 2, 3} << 1 << false;
    // Two columns between continuous sections end level: ten lines in each.
    QTest::newRow("balanced columns") << none << 2 << false << 0 << true << QList<int>{1} << 2 << false;
    // Without a section below, the column fills first: the 20 lines fit in it.
    QTest::newRow("columns filled in turn") << none << 2 << false << 0 << false << QList<int>{1} << 1 << false;
}

// Builds one to three sections from the row, checks the numbers, columns, paper and printed pages,
// then does it again with the document laid out in place.
void TstPaperLayout::sectionsOnTheirOwnPages()
{
    QFETCH(int, breakKind);
    QFETCH(int, columns);
    QFETCH(bool, landscape);
    QFETCH(int, restart);
    QFETCH(bool, third);
    QFETCH(QList<int>, numbers);
    QFETCH(int, columnsOnFirst);
    QFETCH(bool, pageBreak);
    const auto doc = paragraphs(third ? 34 : 30);
    // Puts the page break on the very paragraph that starts the second section, so the two rules
    // meet there.
    if (pageBreak) {
        QTextBlockFormat bf;
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(doc->findBlockByNumber(10)).mergeBlockFormat(bf);
    }
    Paper paper = smallPaper();
    pages::Section second;
    second.position = doc->findBlockByNumber(10).position();
    second.breakKind = pages::SectionBreak(breakKind);
    second.columns = columns;
    // 0 means no restart: the rows that pass it expect the numbers to run on.
    second.restartNumber = restart;
    if (landscape)
        second.page = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
    // A default Section covers the first ten lines. The sections are listed in the order of the
    // text.
    paper.sections = {pages::Section{}, second};
    if (third) {
        pages::Section after;
        after.position = doc->findBlockByNumber(30).position();
        after.breakKind = pages::SectionBreak::None;
        paper.sections.push_back(after);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout layout(*doc, paper, &pdf);
    QList<int> got;
    // pageNumber takes an index from 0 and gives the number shown, so the restarted row gives 1
    // and 5 for pages 0 and 1.
    for (int i = 0; i < layout.pageCount(); ++i)
        got.append(layout.pageNumber(i));
    QCOMPARE(got, numbers);
    QCOMPARE(layout.columnsOn(0).size(), columnsOnFirst);
    // The last page belongs to the second section in the landscape row. In the others it must
    // still be upright.
    const QSizeF last = layout.pageLayout(layout.pageCount() - 1).fullRectPoints().size();
    QCOMPARE(last.width() > last.height(), landscape);
    QVERIFY(layout.print());
    QCOMPARE(pdfPages(out.data()), numbers.size());

    // The body laid out itself, in place of a copy (once, or copied for a second width of
    // column), gives the same pages.
    QBuffer own;
    // A second writer, because the first has already printed a whole document.
    own.open(QIODevice::WriteOnly);
    QPdfWriter ownPdf(&own);
    // Given a pointer, the layout works on the document itself, where the reference above stood
    // for a const one. This comes after the first layout has printed.
    PaperLayout inPlace(doc.get(), paper, &ownPdf);
    QCOMPARE(inPlace.pageSlices(), layout.pageSlices());
    QCOMPARE(inPlace.columnsOn(0), layout.columnsOn(0));
    QVERIFY(inPlace.print());
    QCOMPARE(pdfPages(own.data()), numbers.size());
}

void TstPaperLayout::fieldValues_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("value");
    QTest::newRow("page") << "PAGE" << 3 << "3";
    // Spaces around the name and the MERGEFORMAT switch make no difference to the value.
    QTest::newRow("page with switches") << " PAGE  \\* MERGEFORMAT " << 12 << "12";
    QTest::newRow("page in lower roman") << "PAGE \\* roman" << 14 << "xiv";
    // The field's name may be in small letters, while the case of ROMAN chooses the case of the
    // numerals: 1994 is M, CM, XC, IV.
    QTest::newRow("page in upper roman") << "page \\* ROMAN" << 1994 << "MCMXCIV";
    // After z the letters are doubled rather than counted on: 27 is aa and 28 is bb, not ab.
    QTest::newRow("page as letters") << "PAGE \\* alphabetic" << 28 << "bb";
    QTest::newRow("number of pages") << "NUMPAGES" << 3 << "7";
    // The value is the 7 that the test passes as the count of pages, not the page number 3.
    QTest::newRow("section pages") << "SECTIONPAGES \\* Arabic" << 3 << "7";
    // Capital MM is the month and small mm, as in the next row, the minutes.
    QTest::newRow("date with a picture") << "DATE \\@ \"dd.MM.yyyy\"" << 1 << "09.03.2024";
    QTest::newRow("time with a picture") << "TIME \\@ \"h:mm AM/PM\"" << 1 << "2:05 PM";
    // A null string says that the instruction is not one to fill in per page, which differs from a
    // field with an empty value.
    QTest::newRow("not a page field") << "HYPERLINK \"x\"" << 1 << QString();
}

void TstPaperLayout::fieldValues()
{
    QFETCH(QString, instruction);
    QFETCH(int, page);
    QFETCH(QString, value);
    const QString got = pages::fieldValue(instruction, page, 7, QDateTime(QDate(2024, 3, 9), QTime(14, 5)));
    QCOMPARE(got, value);
    // QCOMPARE takes a null and an empty string as equal, so the difference is checked on its own.
    QCOMPARE(got.isNull(), value.isNull());
}

void TstPaperLayout::headersAndFootersByPage_data()
{
    QTest::addColumn<bool>("titlePage");
    QTest::addColumn<bool>("facing");
    QTest::addColumn<QStringList>("headers");  // of pages 1 to 3
    QTest::addColumn<QStringList>("footers");
    QTest::newRow("one for all") << false << false << QStringList{"All", "All", "All"}
                                 << QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"};
    // The first page has a header of its own but no footer of its own, so its footer is empty: the
    // common one does not step in.
    QTest::newRow("first page of its own") << true << false << QStringList{"First", "All", "All"}
                                           << QStringList{"", "Page 2 of 3", "Page 3 of 3"};
    // Page 1 is a right page and page 2 a left one. The only footer is for all pages, so it shows
    // on both sides.
    QTest::newRow("left and right") << false << true << QStringList{"Right", "Left", "Right"}
                                    << QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"};
    QTest::newRow("first, left and right") << true << true << QStringList{"First", "Left", "Right"}
                                           << QStringList{"", "Page 2 of 3", "Page 3 of 3"};
    QTest::newRow("right pages' only, no facing pages") << false << false << QStringList{"Right", "Right", "Right"}
                                                        << QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"};
}

// Each row gets the same set of bands, so what changes the result is the two flags, and in the
// last row the missing common header.
void TstPaperLayout::headersAndFootersByPage()
{
    QFETCH(bool, titlePage);
    QFETCH(bool, facing);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, footers);
    Paper paper = smallPaper();
    paper.titlePage = titlePage;
    paper.facingPages = facing;
    paper.bands = {band(QStringLiteral("All"), false), band(QStringLiteral("First"), false, Pages::First),
                   band(QStringLiteral("Left"), false, Pages::Left), band(QStringLiteral("Right"), false, Pages::Right),
                   band(QStringLiteral("Page {PAGE} of {NUMPAGES \\* MERGEFORMAT}"), true)};
    // Picks out the last row alone: "left and right" starts with "Right" too, but has facing
    // pages. The common header is the first in the list.
    if (headers.first() == QLatin1String("Right") && !facing)  // as Word writes them: no common one
        paper.bands.erase(paper.bands.begin());
    // 80 lines at about 32 a page give the three pages that the rows describe, with room taken by
    // the bands still leaving them at three.
    const auto doc = paragraphs(80);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout layout(*doc, paper, &pdf);
    QCOMPARE(layout.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(layout.bandText(i, false), headers[i]);
        QCOMPARE(layout.bandText(i, true), footers[i]);
    }
}

void TstPaperLayout::eachSectionItsOwnHeaders_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("headers");  // page by page
    // In the second row the third section gives no footer. Its first page is empty there, as
    // \titlepg looks for a first-page footer and finds none, while its next page carries on "Foot
    // two".
    QTest::addColumn<QStringList>("footers");
    QFile f(QStringLiteral(WRENPAD_CORPUS_DIR "/own/libreoffice7_pages_two_sections_own_headers.rtf"));
    // A missing sample ends the _data function here, so the failure shows at its cause.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString report = QStringLiteral("Report: the first part");
    QTest::newRow("LibreOffice: two sections, the second with an opening page of its own")
        << f.readAll() << QStringList({report, report, QStringLiteral("Appendix: its opening page"), QStringLiteral("Appendix: the pages after")})
        << QStringList({QStringLiteral("Report page 1"), QStringLiteral("Report page 2"), QStringLiteral("Appendix opening 3"),
                        QStringLiteral("Appendix page 4")});
    // A section carries on each kind it gives none of; a first page of its own has only its own.
    QTest::newRow("carried on kind by kind")
        << QByteArray("{\\rtf1\\ansi\\paperw11906\\paperh16838\\sectd{\\header \\pard One\\par}{\\footer \\pard Foot one\\par}"
                      "\\pard A\\par\\sect\\sectd{\\footer \\pard Foot two\\par}\\pard B\\par"
                      "\\sect\\sectd\\titlepg{\\headerf \\pard Three first\\par}{\\header \\pard Three\\par}\\pard C\\page D\\par}")
        << QStringList({QStringLiteral("One"), QStringLiteral("One"), QStringLiteral("Three first"), QStringLiteral("Three")})
        << QStringList({QStringLiteral("Foot one"), QStringLiteral("Foot two"), QString(), QStringLiteral("Foot two")});
}

void TstPaperLayout::eachSectionItsOwnHeaders()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, footers);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    // paperOf collects the sections with their headers and footers from the document just read, so
    // this covers the reader and the layout together.
    PaperLayout layout(doc, pages::paperOf(doc, a4), &pdf);
    QStringList gotHeaders, gotFooters;
    for (int i = 0; i < layout.pageCount(); ++i) {
        gotHeaders << layout.bandText(i, false);
        gotFooters << layout.bandText(i, true);
    }
    // Whole lists are compared, so a page too many or too few fails as well as a wrong text.
    QCOMPARE(gotHeaders, headers);
    QCOMPARE(gotFooters, footers);
}

void TstPaperLayout::footnotesGoWithTheirMarks()
{
    // Marks on lines 5, 40 and 41: the notes take room, so page 1 holds fewer lines, and each
    // note is on the page of its mark.
    const auto doc = paragraphs(60);
    Paper paper = smallPaper();
    const auto note = [](const QString &text) {
        auto d = std::make_shared<QTextDocument>();
        d->setPlainText(text);
        return d;
    };
    // Turns a line counted from 1 into a position two characters into its paragraph, so the mark
    // stands inside the line and not at its edge.
    const auto markAt = [&](int line) { return doc->findBlockByNumber(line - 1).position() + 2; };
    paper.footnotes = {{markAt(5), note(QStringLiteral("first note\nwith two lines"))},
                       {markAt(40), note(QStringLiteral("second note"))},
                       {markAt(41), note(QStringLiteral("third note"))}};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout plain(*doc, smallPaper(), &pdf);
    PaperLayout noted(*doc, paper, &pdf);
    const qreal plainFirst = plain.pageSlices()[0].second;
    const qreal notedFirst = noted.pageSlices()[0].second;
    QVERIFY2(notedFirst < plainFirst, qPrintable(QStringLiteral("%1 %2").arg(notedFirst).arg(plainFirst)));
    QCOMPARE(noted.footnotesOn(0), QList<int>({0}));
    QVERIFY(noted.pageCount() >= 2);
    // Joins the notes of the later pages in order: notes 1 and 2 must each turn up once, whichever
    // of those pages they fall on.
    QList<int> later;
    for (int i = 1; i < noted.pageCount(); ++i)
        later += noted.footnotesOn(i);
    QCOMPARE(later, QList<int>({1, 2}));

    // Endnotes go after the body, and take no room at the pages' feet.
    Paper ended = smallPaper();
    ended.endnotes = {note(QStringLiteral("end one")), note(QStringLiteral("end two\nsecond line"))};
    PaperLayout withEnds(*doc, ended, &pdf);
    QCOMPARE(withEnds.pageSlices()[0], plain.pageSlices()[0]);
    // An estimate from the 32 or so lines that fill page 1, close enough for the wide bounds
    // below.
    const qreal lineHeight = plainFirst / 32;
    // The two notes have three lines between them. The growth of the last page must cover these
    // and some space besides, but less than 5.5 lines.
    const qreal added = withEnds.pageSlices().last().second - plain.pageSlices().last().second;
    QVERIFY2(added > 3.5 * lineHeight && added < 5.5 * lineHeight, qPrintable(QString::number(added / lineHeight)));
}

void TstPaperLayout::noteNumbers_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("arabic") << int(pages::NoteNumbering::Arabic) << 12 << "12";
    // 26 is z, so 27 starts the doubled letters with aa.
    QTest::newRow("lower letters") << int(pages::NoteNumbering::LowerLetters) << 27 << "aa";
    QTest::newRow("upper letters") << int(pages::NoteNumbering::UpperLetters) << 3 << "C";
    QTest::newRow("lower roman") << int(pages::NoteNumbering::LowerRoman) << 9 << "ix";
    QTest::newRow("upper roman") << int(pages::NoteNumbering::UpperRoman) << 14 << "XIV";
    QTest::newRow("first symbol") << int(pages::NoteNumbering::Symbols) << 1 << "*";
    // The symbols start over, doubled, after the fourth, so 6 is the second one twice.
    QTest::newRow("symbols doubled") << int(pages::NoteNumbering::Symbols) << 6 << QString::fromUtf8("\u2020\u2020");
}

void TstPaperLayout::noteNumbers()
{
    QFETCH(int, style);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(pages::noteNumberText(number, pages::NoteNumbering::Style(style)), text);
}

void TstPaperLayout::notesNumberedByPage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is missing; scripts/install-deps.sh installs it");
    // Marks "5" on line 5 and "40", "41" on lines 40 and 41 (page 2), each note showing its mark
    // first: numbered in lower roman from i on each page, the body's marks and the notes' alike.
    const auto doc = paragraphs(60);
    const auto note = [](const QString &text) {
        auto d = std::make_shared<QTextDocument>();
        d->setPlainText(text);
        return d;
    };
    // Five characters in, past "Line ", is where the number starts. The number itself serves as
    // the mark.
    const auto markAt = [&](int line) { return doc->findBlockByNumber(line - 1).position() + 5; };
    Paper paper = smallPaper();
    // After the note come the length of the mark in the body, then its place and length in the
    // note's own text: 1 character for "5", and 2 for "40" and "41".
    paper.footnotes = {{markAt(5), note(QStringLiteral("5 alpha note")), 1, 0, 1},
                       {markAt(40), note(QStringLiteral("40 beta note")), 2, 0, 2},
                       {markAt(41), note(QStringLiteral("41 gamma note")), 2, 0, 2}};
    // Lower roman, from 1, starting again on each page.
    paper.noteNumbering = {pages::NoteNumbering::LowerRoman, 1, true};
    QTemporaryFile file;
    QVERIFY(file.open());
    {
        QPdfWriter pdf(&file);
        PaperLayout layout(*doc, paper, &pdf);
        QCOMPARE(layout.footnotesOn(0), QList<int>{0});
        QVERIFY(layout.print());
    }
    file.close();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QStringList pageTexts = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    QVERIFY(pageTexts.size() >= 2);
    QVERIFY2(pageTexts[0].contains(QLatin1String("Line i\n")) && pageTexts[0].contains(QLatin1String("i alpha note")),
             qPrintable(pageTexts[0]));
    const QString second = pageTexts[1];
    QVERIFY2(second.contains(QLatin1String("Line i\n")) && second.contains(QLatin1String("Line ii\n"))
                 && second.contains(QLatin1String("i beta note")) && second.contains(QLatin1String("ii gamma note")),
             qPrintable(second));
    // The document given keeps its own marks.
    QCOMPARE(doc->findBlockByNumber(39).text(), QStringLiteral("Line 40"));
}

void TstPaperLayout::printsEveryPage()
{
    Paper paper = smallPaper();
    paper.bands = {band(QStringLiteral("{PAGE}"), true)};
    // 70 lines at about 32 a page: two full pages and a short third.
    const auto doc = paragraphs(70);
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        PaperLayout layout(*doc, paper, &pdf);
        QCOMPARE(layout.pageCount(), 3);
        QVERIFY(layout.print());
        // The writer was not given a page size here, so A5 shows that the layout set its own paper
        // on it.
        QCOMPARE(pdf.pageLayout().pageSize().id(), QPageSize::A5);
    }
    // Counted after the inner braces have closed the writer, when the file is complete.
    QCOMPARE(pdfPages(bytes), 3);
}

void TstPaperLayout::labelsInTheirTextsColour_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QColor>("colour");
    // WordPad's bullets: Qt draws them, in its palette's colour rather than the text's.
    const QByteArray bullets = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
                               "\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}\\cf%1 A\\par"
                               "{\\pntext\\'B7\\tab}B\\par}";
    // Puts the number of a colour into \cf. Entry 0 of the table is the empty one before the first
    // semicolon, so 1 is white and 2 is red.
    QTest::newRow("white bullets") << QByteArray(bullets).replace("%1", "1") << QColor(Qt::white);
    QTest::newRow("red bullets") << QByteArray(bullets).replace("%1", "2") << QColor(Qt::red);
    // The first paragraph's number, whose mark has no colour of its own.
    QTest::newRow("white number") << QByteArray("{\\rtf1{\\colortbl ;\\red255\\green255\\blue255;}"
                                                "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}\\cf1 A\\par}")
                                  << QColor(Qt::white);
}

void TstPaperLayout::labelsInTheirTextsColour()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QColor, colour);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const QImage page = firstPage(doc, smallPaper());
    // Every inked pixel leans to the text's colour: none is dark where the text is light.
    int ink = 0, stray = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Bare paper, and white ink with it, is passed over, so a white label is judged by its
            // leaving nothing at all.
            if (c == Qt::white)
                continue;
            ++ink;
            // White and red both have full red, so low red means a dark mark in either case. Low
            // green is a fault only in white text: a pixel of 255, 0, 0 is stray there but right
            // in the red row.
            if (c.red() < 128 || (colour.green() > 128 && c.green() < 128))
                ++stray;
        }
    QCOMPARE(stray, 0);
    // White text on white paper must leave no ink, and red must leave some, so a label that is not
    // drawn cannot pass in the red row.
    QCOMPARE(ink > 0, colour != QColor(Qt::white));
}

void TstPaperLayout::textBoxesStandOverTheText()
{
    // Word's text box in the paragraph it stands in, two inches right of the column's edge.
    const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24\\pard"
                           "{\\shp{\\*\\shpinst\\shpleft2880\\shptop0\\shpright5040\\shpbottom720"
                           "\\shpbxcolumn\\shpbypara\\shpwr3{\\sp{\\sn shapeType}{\\sv 202}}"
                           "{\\shptxt \\pard Boxed\\par}}}Body\\par}";
    // The shape's measures are twips, 1440 to the inch: 2880 from the left is 192 pixels at 96
    // dpi, and the box is 1.5 inches wide and half an inch high.
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const QImage page = firstPage(doc, smallPaper());
    // The body's first line is its own paragraph's; the box's text is not a line of its own.
    const int top = 96, line = 19;  // an inch down: the margin; a 12-point line
    QVERIFY(inked(page, QRect(96, top, 96, line)));
    // Had the box's text been read as a paragraph of the body, one of the two texts would stand on
    // this second line. The 4 pixels keep clear of the first line's descenders.
    QVERIFY(!inked(page, QRect(96, top + line + 4, 96, line)));
    // The box, with its line, beside it.
    QVERIFY(inked(page, QRect(96 + 2 * 96, top, 96, line)));
}

void TstPaperLayout::paragraphBordersInTheirColour()
{
    // \brdrw30 is 30 twips, or 1.5 points: about 2 pixels at 96 dpi. \brdrcf1 is the table's blue.
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf1 Heading\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const QImage page = firstPage(doc, smallPaper());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Black, white and the greys between have equal red and blue, so the heading's own
            // text does not count towards the border.
            blue += c.blue() - c.red() > 100;
        }
    QVERIFY(blue > 50);
}

void TstPaperLayout::tablesPrintOnlyTheirOwnBorders_data()
{
    QTest::addColumn<QByteArray>("cellWords");
    QTest::addColumn<bool>("inked");
    // The grey grid a table without borders is shown in on screen is not the file's.
    QTest::newRow("no borders") << QByteArray() << false;
    // The words come before the first \cellx, so the border belongs to the first of the two cells.
    QTest::newRow("a cell's bottom border") << QByteArray("\\clbrdrb\\brdrs\\brdrw15") << true;
}

void TstPaperLayout::tablesPrintOnlyTheirOwnBorders()
{
    QFETCH(QByteArray, cellWords);
    QFETCH(bool, inked);
    QTextDocument doc;
    // Both cells are empty, so any ink on the page is a border.
    QVERIFY(rtf::readDocument("{\\rtf1\\trowd" + cellWords + "\\cellx2000\\cellx4000\\pard\\intbl\\cell\\cell\\row}", &doc).ok());
    const QImage page = firstPage(doc, smallPaper());
    // The row's bool hides the helper of the same name, hence the :: before the call.
    QCOMPARE(::inked(page, page.rect()), inked);
}

void TstPaperLayout::theFirstParagraphKeepsItsFormat_data()
{
    // Qt's clone of a document gives its first block the default char format.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("blank");  // pixels at 96 dpi under the top margin with no ink
    // \fs96 is 48 points, or 64 pixels at 96 dpi, so the empty line is taller than 60 pixels. At
    // the default size "Second" would come up into that band.
    QTest::newRow("an empty line in a large font") << QByteArray("\\pard\\fs96\\par\\pard\\fs24 Second\\par") << 60;
}

void TstPaperLayout::theFirstParagraphKeepsItsFormat()
{
    QFETCH(QByteArray, body);
    QFETCH(int, blank);
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0 " + body + "}", &doc).ok());
    const QImage page = firstPage(doc, smallPaper());
    QVERIFY(!inked(page, QRect(0, 96, page.width(), blank)));
    // The inch below the band must have ink, or a page with nothing on it would pass the check
    // above.
    QVERIFY(inked(page, QRect(0, 96 + blank, page.width(), 96)));
}

void TstPaperLayout::smallCapitalsAsTallAsOnScreen()
{
    // At a printer's resolution: Qt's own small capitals come out the screen's over its size.
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 {\\scaps small}\\par}", &doc).ok());
    // At 300 dpi the two sizes are far apart: letters of 29 pixels would be about 9 if they were
    // sized for a 96 dpi screen, well under the 20 asked for.
    const QImage page = firstPage(doc, smallPaper(), 300);
    // Start values that any inked pixel replaces. On a blank page bottom - top stays negative, and
    // the check fails.
    int top = page.height(), bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Capitals four fifths of a 12-point font's, some 7 points: about 29 pixels at 300 dpi.
    QVERIFY2(bottom - top > 20, qPrintable(QString::number(bottom - top)));
}

WRENPAD_CODEC_TEST_MAIN(TstPaperLayout)

#include "tst_paper_layout.moc"
