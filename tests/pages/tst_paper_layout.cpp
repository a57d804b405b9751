// The body cut into pages, headers and footers with their fields worked out per page, and
// footnotes on the page of their marks.
#include "pages/Paper.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPdfWriter>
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
    Paper p;
    p.page = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
    p.now = QDateTime(QDate(2024, 3, 9), QTime(14, 5));
    return p;
}

std::unique_ptr<QTextDocument> paragraphs(int count, const QString &prefix = QStringLiteral("Line"))
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    QTextCursor c(doc.get());
    for (int i = 0; i < count; ++i) {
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
    static const QRegularExpression field(QStringLiteral("\\{([^}]*)\\}"));
    int last = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        c.insertText(text.mid(last, m.capturedStart() - last));
        fields.append(Field{c.position(), 1, m.captured(1)});
        c.insertText(QStringLiteral("?"));
        last = int(m.capturedEnd());
    }
    c.insertText(text.mid(last));
    return Band{footer, pages, doc, fields};
}

int pdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

class TstPaperLayout : public QObject {
    Q_OBJECT
private slots:
    void pagesFollowOneAnother();
    void pageBreaksStartPages();
    void tableRowsStayWhole();
    void keptParagraphsMoveWhole();
    void fieldValues_data();
    void fieldValues();
    void headersAndFootersByPage_data();
    void headersAndFootersByPage();
    void footnotesGoWithTheirMarks();
    void printsEveryPage();
};

void TstPaperLayout::pagesFollowOneAnother()
{
    const auto doc = paragraphs(100);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    const QString before = doc->toPlainText();
    PaperLayout layout(*doc, smallPaper(), &pdf);
    // 100 lines of about 14 points on 451 points of body: 4 pages.
    QCOMPARE(layout.pageCount(), 4);
    const auto slices = layout.pageSlices();
    const qreal bodyPx = (595.3 - 144) * pdf.logicalDpiY() / 72.0;
    QCOMPARE(slices.first().first, 0.0);
    for (int i = 0; i < slices.size(); ++i) {
        QVERIFY2(slices[i].second - slices[i].first <= bodyPx, qPrintable(QString::number(i)));
        if (i > 0)
            QCOMPARE(slices[i].first, slices[i - 1].second);
        // A page is full but for less than a line.
        if (i + 1 < slices.size())
            QVERIFY(slices[i].second - slices[i].first > bodyPx - 20 * pdf.logicalDpiY() / 72.0);
    }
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
        cell.insertText(QStringLiteral("row %1\nsecond line\nthird line").arg(r));
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout layout(doc, smallPaper(), &pdf);
    QVERIFY(layout.pageCount() >= 2);
    // The body laid out as the layout does it, to find the rows' lines.
    doc.documentLayout()->setPaintDevice(&pdf);
    doc.setDocumentMargin(0);
    doc.setPageSize(QSizeF((420.9 - 144) * pdf.logicalDpiX() / 72.0, -1));
    const auto slices = layout.pageSlices();
    for (int i = 1; i < slices.size(); ++i) {
        const qreal cut = slices[i].first;
        for (int r = 0; r < 20; ++r) {
            const QTextTableCell cell = table->cellAt(r, 0);
            const qreal top = doc.documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top();
            const qreal bottom = doc.documentLayout()->blockBoundingRect(cell.lastCursorPosition().block()).bottom();
            QVERIFY2(cut <= top + 1 || cut >= bottom - 1, qPrintable(QStringLiteral("page %1 cuts row %2").arg(i).arg(r)));
        }
    }
}

void TstPaperLayout::keptParagraphsMoveWhole()
{
    const auto doc = paragraphs(100);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PaperLayout plain(*doc, smallPaper(), &pdf);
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
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        all.keepWithNext.append(b.position());
    QCOMPARE(firstPageBlocks(PaperLayout(*doc, all, &pdf)), lines);

    // A paragraph of several lines across the foot of page 1 keeps its lines together.
    QTextCursor c(doc->findBlockByNumber(lines - 2));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral(" words")));
    PaperLayout split(*doc, smallPaper(), &pdf);
    Paper together = smallPaper();
    together.keepTogether = {doc->findBlockByNumber(lines - 2).position()};
    PaperLayout whole(*doc, together, &pdf);
    const qreal top = doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(lines - 2)).top();
    QVERIFY(split.pageSlices()[0].second > top + 1);
    QCOMPARE(whole.pageSlices()[0].second, top);
}

void TstPaperLayout::fieldValues_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("value");
    QTest::newRow("page") << "PAGE" << 3 << "3";
    QTest::newRow("page with switches") << " PAGE  \\* MERGEFORMAT " << 12 << "12";
    QTest::newRow("page in lower roman") << "PAGE \\* roman" << 14 << "xiv";
    QTest::newRow("page in upper roman") << "page \\* ROMAN" << 1994 << "MCMXCIV";
    QTest::newRow("page as letters") << "PAGE \\* alphabetic" << 28 << "bb";
    QTest::newRow("number of pages") << "NUMPAGES" << 3 << "7";
    QTest::newRow("section pages") << "SECTIONPAGES \\* Arabic" << 3 << "7";
    QTest::newRow("date with a picture") << "DATE \\@ \"dd.MM.yyyy\"" << 1 << "09.03.2024";
    QTest::newRow("time with a picture") << "TIME \\@ \"h:mm AM/PM\"" << 1 << "2:05 PM";
    QTest::newRow("not a page field") << "HYPERLINK \"x\"" << 1 << QString();
}

void TstPaperLayout::fieldValues()
{
    QFETCH(QString, instruction);
    QFETCH(int, page);
    QFETCH(QString, value);
    const QString got = pages::fieldValue(instruction, page, 7, QDateTime(QDate(2024, 3, 9), QTime(14, 5)));
    QCOMPARE(got, value);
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
    QTest::newRow("first page of its own") << true << false << QStringList{"First", "All", "All"}
                                           << QStringList{"", "Page 2 of 3", "Page 3 of 3"};
    QTest::newRow("left and right") << false << true << QStringList{"Right", "Left", "Right"}
                                    << QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"};
    QTest::newRow("first, left and right") << true << true << QStringList{"First", "Left", "Right"}
                                           << QStringList{"", "Page 2 of 3", "Page 3 of 3"};
}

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
    QList<int> later;
    for (int i = 1; i < noted.pageCount(); ++i)
        later += noted.footnotesOn(i);
    QCOMPARE(later, QList<int>({1, 2}));

    // Endnotes go after the body, and take no room at the pages' feet.
    Paper ended = smallPaper();
    ended.endnotes = {note(QStringLiteral("end one")), note(QStringLiteral("end two\nsecond line"))};
    PaperLayout withEnds(*doc, ended, &pdf);
    QCOMPARE(withEnds.pageSlices()[0], plain.pageSlices()[0]);
    const qreal lineHeight = plainFirst / 32;
    const qreal added = withEnds.pageSlices().last().second - plain.pageSlices().last().second;
    QVERIFY2(added > 3.5 * lineHeight && added < 5.5 * lineHeight, qPrintable(QString::number(added / lineHeight)));
}

void TstPaperLayout::printsEveryPage()
{
    Paper paper = smallPaper();
    paper.bands = {band(QStringLiteral("{PAGE}"), true)};
    const auto doc = paragraphs(70);
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        PaperLayout layout(*doc, paper, &pdf);
        QCOMPARE(layout.pageCount(), 3);
        QVERIFY(layout.print());
        QCOMPARE(pdf.pageLayout().pageSize().id(), QPageSize::A5);
    }
    QCOMPARE(pdfPages(bytes), 3);
}

WRENPAD_CODEC_TEST_MAIN(TstPaperLayout)

#include "tst_paper_layout.moc"
