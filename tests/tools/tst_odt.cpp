// The converter's OpenDocument text, read back by structure: the package unzipped by unzip, its
// XML read element by element.
#include "CodecTestMain.h"
#include "OdtWriter.h"
#include "rtf/Codec.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {

// One start tag copied out of the stream reader: its name with the prefix, such as "text:p", and
// its attributes. End tags and text are not kept, so a list of these shows document order but not
// nesting. A default-built one has an empty name and no attributes, and the lookups below return
// it when they find nothing.
struct Element {
    QString name;
    QXmlStreamAttributes attrs;
    // An absent attribute comes back as an empty string, so comparing with QString() checks that
    // the attribute is missing or empty, and the two cannot be told apart here.
    QString attr(const char *n) const { return attrs.value(QLatin1String(n)).toString(); }
};

// Converts one RTF text to an .odt file in a temporary directory of its own and reads entries back
// from that file. The directory is removed with the object, so entries can be read only while the
// object lives. The readers do not look at ok() themselves, which is why each test checks it
// first.
class Package {
public:
    // The whole conversion runs in the constructor, so anything meant to influence it, such as an
    // environment variable, has to be set before the object is built. The RTF is read into a
    // QTextDocument and the package is written from that, so a test covers the reading and the
    // writing together.
    explicit Package(const QByteArray &rtf)
    {
        QTextDocument doc;
        m_ok = rtf::readDocument(rtf, &doc).ok() && m_dir.isValid();
        QFile f(m_dir.filePath(QStringLiteral("out.odt")));
        // The && chain stops at the first failure, so nothing is converted when the RTF could not
        // be read or the file not opened, and a write of zero bytes counts as failure too. The
        // file is closed as f goes out of scope, so unzip later finds it complete on disk.
        m_ok = m_ok && f.open(QIODevice::WriteOnly) && f.write(converter::odtPackage(doc)) > 0;
    }
    bool ok() const { return m_ok; }
    // An entry's bytes as unzip gives them; empty when it is not there.
    QByteArray entry(const QString &name) const
    {
        QProcess unzip;
        // With -p unzip writes the entry's bytes to standard output and nothing else, so they can
        // be compared as they are. Each call starts a new process, so a test that needs an entry
        // several times does better to keep the bytes.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_dir.filePath(QStringLiteral("out.odt")), name});
        // The wait is bounded at ten seconds and its result is not looked at: a process that fails
        // to start shows up as an empty entry, which then fails the caller's comparison or its XML
        // parse.
        unzip.waitForFinished(10000);
        return unzip.readAllStandardOutput();
    }
    QStringList names() const
    {
        QProcess unzip;
        // -Z1 lists the bare entry names, one to a line, in the order the archive holds them. The
        // check that the mimetype comes first depends on that order.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), m_dir.filePath(QStringLiteral("out.odt"))});
        unzip.waitForFinished(10000);
        // The listing ends with a newline, which would give an empty last name if empty parts were
        // kept.
        return QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every element of an entry's XML in document order; a parse error fails the whole list.
    QList<Element> elements(const QString &name, QString *error) const
    {
        QList<Element> out;
        // An entry that is not in the package gives no bytes, and the reader reports an empty
        // document as a premature end. A missing entry therefore ends in an error here, not in a
        // quiet empty list.
        QXmlStreamReader r(entry(name));
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::StartElement)
                out.append({r.qualifiedName().toString(), r.attributes()});
        }
        // The error string is written only on failure and is otherwise left alone, so one variable
        // can serve several calls as long as it is checked after each. The elements read before
        // the error are still returned, so the string is what tells a caller that the list is cut
        // short.
        if (r.hasError())
            *error = name + QStringLiteral(": ") + r.errorString();
        return out;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// The text inside each element of a name, in document order, the bodies of its notes left out.
QStringList textsOf(const QByteArray &xml, const QString &name)
{
    // Elements of the same name may nest: only the outermost one opens a new string, and the text
    // of the inner ones joins it. A paragraph "Anchor" that holds a text box with the paragraph
    // "In the box" thus gives the single string "In the boxAnchor".
    QStringList out;
    QXmlStreamReader r(xml);
    // depth counts the open elements of the wanted name, and inNote counts the note bodies open
    // inside them. Text is taken only while depth is above zero and inNote is zero.
    int depth = 0, inNote = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        const bool note = r.qualifiedName() == QLatin1String("text:note-body");
        if (t == QXmlStreamReader::StartElement) {
            // A note body is shut out only when it lies inside a wanted element and is not itself
            // the wanted one. Asking for "text:note-body" therefore still gives the notes' text,
            // while asking for "office:text" leaves it out.
            inNote += note && depth > 0 && r.qualifiedName() != name;
            // depth goes up only for an element of the wanted name, because the && stops before
            // the increment otherwise. The new string starts empty, so an element without text
            // still takes its place in the list and positions stay in step with the document.
            if (r.qualifiedName() == name && depth++ == 0)
                out.append(QString());
        } else if (t == QXmlStreamReader::EndElement) {
            // The guard keeps the count at zero when a note body closes that was never counted on
            // opening.
            inNote -= note && inNote > 0;
            depth -= r.qualifiedName() == name && depth > 0;
        } else if (t == QXmlStreamReader::Characters && depth > 0 && inNote == 0) {
            out.last() += r.text();
        }
    }
    return out;
}

// The style of a family and name among the automatic styles, as its properties element.
Element propertiesOf(const QList<Element> &els, const QString &styleName)
{
    // The list is flat and in document order, so the element right after a style's start tag is
    // its first child. This needs the style to have a child element, and it gives only the first:
    // a style with both paragraph and text properties yields whichever is written first. The bound
    // i + 1 keeps the read inside the list.
    for (qsizetype i = 0; i + 1 < els.size(); ++i)
        if (els[i].name == QLatin1String("style:style") && els[i].attr("style:name") == styleName)
            return els[i + 1];
    return {};
}

// The start of most documents below. Its first brace stays open, so each text appended to it ends
// with one closing brace more than it opens. \f0, the default font, is Times New Roman and \f1 is
// Arial; the colour table's first entry is empty, so \cf1 is red.
const QByteArray Head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                        "{\\colortbl;\\red255\\green0\\blue0;}";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the rows for the slot of the same name without it. As the class is declared in a
// source file, its Q_OBJECT needs the .moc include at the end.
class tst_Odt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void packageIsWhatOdfReadersExpect();
    void runsKeepTheirFontsAndLooks();
    void tablesKeepColumnsBordersAndMerges();
    void tableHeaderRowsAndCellRoom();
    void listsNestAndKeepTheirNumbering();
    void thePageIsTheDocuments();
    void paperAndTabStopsWhereTheFileGivesNone_data();
    void paperAndTabStopsWhereTheFileGivesNone();
    void emptyParagraphsAreAsHighAsTheirMark();
    void paragraphsNameTheirStyles();
    void textBoxesAreFramesWhereTheShapeStands_data();
    void textBoxesAreFramesWhereTheShapeStands();
    void pictureShapesStayInTheirParagraph();
    void headersAndFootersAreMasterPages();
    void notesStandAtTheirMarks();
    void sectionsTakeTheirOwnPages();
    void sectionsKeepTheirOwnHeaders_data();
    void sectionsKeepTheirOwnHeaders();
    void bookmarksKeepTheirPlaces();
    void noSpaceBetweenParagraphsThatAskForNone();
    void cellRoomAndRowHeightAsTheFileGives_data();
    void cellRoomAndRowHeightAsTheFileGives();
    void paragraphBordersAsTheFileGives();
};

void tst_Odt::initTestCase()
{
    // A skip in initTestCase() skips every test of the class. Without unzip each entry would read
    // as empty, and the tests would fail for a reason that has nothing to do with the converter.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed; scripts/install-deps.sh installs it");
}

void tst_Odt::packageIsWhatOdfReadersExpect()
{
    // The picture is a whole one-pixel PNG written as hex digits, so the package gets an image
    // entry besides its XML.
    const Package p(Head + "{\\pict\\pngblip\\picw1\\pich1 89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                           "1f15c4890000000d49444154789c6360f8cfc0f01f0005fe02fe0de6e2a00000000049454e44ae426082}\\par}");
    QVERIFY(p.ok());
    const QStringList names = p.names();
    // The mimetype comes first, so that a reader knows the file by its first bytes.
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.first(), QStringLiteral("mimetype"));
    QCOMPARE(p.entry(QStringLiteral("mimetype")), QByteArray("application/vnd.oasis.opendocument.text"));
    QString error;
    const QList<Element> manifest = p.elements(QStringLiteral("META-INF/manifest.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The check runs one way: each entry in the archive must be listed in the manifest. The
    // mimetype and the manifest itself are exempt, since ODF does not require them to be listed.
    QStringList listed;
    for (const Element &e : manifest)
        if (e.name == QLatin1String("manifest:file-entry"))
            listed << e.attr("manifest:full-path");
    for (const QString &n : names)
        if (n != QLatin1String("mimetype") && n != QLatin1String("META-INF/manifest.xml"))
            QVERIFY2(listed.contains(n), qPrintable(n + QStringLiteral(" is not in the manifest")));
    QVERIFY(names.contains(QStringLiteral("Pictures/image1.png")));
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The link in the text has to be the entry's path in the archive, letter for letter, or a
    // reader would find no picture although the file is in the package.
    QVERIFY(std::any_of(content.begin(), content.end(), [](const Element &e) {
        return e.name == QLatin1String("draw:image") && e.attr("xlink:href") == QLatin1String("Pictures/image1.png");
    }));
}

void tst_Odt::runsKeepTheirFontsAndLooks()
{
    // Hidden text and deleted text at sizes of their own, to be told apart.
    const Package p(Head + "\\f0\\fs24 Serif {\\f1\\b\\i\\ul\\cf1\\fs32 Sans}  two\\tab x\\line y"
                           "{\\v\\cf1\\fs20 secret}{\\deleted\\fs18 gone}\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> els = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList faces;
    // The map's key is the span's style name, so spans that share a style make one entry. The
    // hidden and the deleted text need different sizes for this reason too: with the same look
    // they could share a style and be counted once.
    QMap<QString, Element> looks;  // the style of each span, by its text's first letter
    for (qsizetype i = 0; i < els.size(); ++i) {
        if (els[i].name == QLatin1String("style:font-face"))
            faces << els[i].attr("style:name");
        if (els[i].name == QLatin1String("text:span"))
            looks.insert(els[i].attr("text:style-name"), propertiesOf(els, els[i].attr("text:style-name")));
    }
    QVERIFY(faces.contains(QStringLiteral("Times New Roman")));
    QVERIFY(faces.contains(QStringLiteral("Arial")));
    // The checks in the loop run only for the fonts it meets. These flags make the test fail when
    // a font never turns up, where it would otherwise pass without having compared anything.
    bool sans = false, serif = false;
    int unseen = 0;
    for (const Element &e : std::as_const(looks)) {
        // Text a reader does not see is hidden, not black (the see-through colour it is drawn in).
        if (e.attr("fo:font-size") == QLatin1String("10pt") || e.attr("fo:font-size") == QLatin1String("9pt")) {
            ++unseen;
            QCOMPARE(e.attr("text:display"), QStringLiteral("none"));
            QCOMPARE(e.attr("fo:color"), QString());
            continue;
        }
        // Visible text must not carry the attribute at all, so hiding one run may not spill over
        // to its neighbours.
        QCOMPARE(e.attr("text:display"), QString());
        if (e.attr("style:font-name") == QLatin1String("Arial")) {
            sans = true;
            QCOMPARE(e.attr("fo:font-weight"), QStringLiteral("bold"));
            QCOMPARE(e.attr("fo:font-style"), QStringLiteral("italic"));
            QCOMPARE(e.attr("style:text-underline-style"), QStringLiteral("solid"));
            QCOMPARE(e.attr("fo:color"), QStringLiteral("#ff0000"));
            QCOMPARE(e.attr("fo:font-size"), QStringLiteral("16pt"));
        } else if (e.attr("style:font-name") == QLatin1String("Times New Roman")) {
            serif = true;
            QCOMPARE(e.attr("fo:font-size"), QStringLiteral("12pt"));
        }
    }
    QVERIFY(sans && serif);
    // One for the hidden run and one for the deleted run, found by their sizes; zero would mean
    // that their text was dropped or lost its size.
    QCOMPARE(unseen, 2);
    // Two spaces keep their width, and tabs and line breaks are elements of their own.
    for (const char *n : {"text:s", "text:tab", "text:line-break"})
        QVERIFY2(std::any_of(els.begin(), els.end(), [n](const Element &e) { return e.name == QLatin1String(n); }), n);
}

void tst_Odt::tablesKeepColumnsBordersAndMerges()
{
    // \cellx gives the right edge of a cell, not its width: edges at 1440, 2880 and 5760 twips
    // make columns of 1440, 1440 and 2880. \clmgf starts a merge and \clmrg joins the second cell
    // to it, yet the joined cell still has its own \cell in the row's text.
    const Package p(Head + "\\trowd\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrs\\clmgf\\cellx1440\\clmrg\\cellx2880"
                           "\\cellx5760 a\\cell\\cell c\\cell\\row\\pard x\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> els = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<Element> columns, cells;
    int covered = 0;
    for (const Element &e : els) {
        // The width stands in the column's style, so the style is looked up at once, and the list
        // holds properties, not the column elements.
        if (e.name == QLatin1String("table:table-column"))
            columns << propertiesOf(els, e.attr("table:style-name"));
        if (e.name == QLatin1String("table:table-cell"))
            cells << e;
        // The comparison adds one or nothing. ODF keeps a covered cell in the place of each one
        // merged away, so the row's elements still add up to its three columns.
        covered += e.name == QLatin1String("table:covered-table-cell");
    }
    QCOMPARE(columns.size(), 3);
    // 1440 twips: an inch, 72 points; the third column is two inches.
    QCOMPARE(columns[0].attr("style:column-width"), QStringLiteral("72.00pt"));
    QCOMPARE(columns[2].attr("style:column-width"), QStringLiteral("144.00pt"));
    // Three columns with the first two merged leave two real cells, and the covered one makes up
    // the third place.
    QCOMPARE(cells.size(), 2);
    QCOMPARE(covered, 1);
    QCOMPARE(cells[0].attr("table:number-columns-spanned"), QStringLiteral("2"));
    const Element first = propertiesOf(els, cells[0].attr("table:style-name"));
    // \brdrw30 is 30 twips, and at 20 twips to the point that is 1.5 points; \brdrcf1 gives the
    // red.
    QCOMPARE(first.attr("fo:border-top"), QStringLiteral("1.50pt solid #ff0000"));
    // The bottom border has a line style but no width in the RTF, so only its kind is compared and
    // not the width the converter picks.
    QVERIFY2(first.attr("fo:border-bottom").contains(QLatin1String("solid")), qPrintable(first.attr("fo:border-bottom")));
    // A side the file says nothing about is written out as "none" and not left out.
    QCOMPARE(first.attr("fo:border-left"), QStringLiteral("none"));
}

void tst_Odt::tableHeaderRowsAndCellRoom()
{
    // The three rows share these cell edges and differ only in \trhdr and their text, so whatever
    // sets the first row apart in the result comes from that word. The trailing blank ends the
    // last control word before the cell's text.
    const QByteArray row = "\\cellx2880\\cellx5760\\pard\\intbl ";
    const Package p(Head + "\\trowd\\trhdr" + row + "H1\\cell H2\\cell\\row\\trowd" + row + "a\\cell b\\cell\\row"
                    "\\trowd" + row + "c\\cell d\\cell\\row\\pard x\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The first row is the one repeated on each page.
    const QByteArray xml = p.entry(QStringLiteral("content.xml"));
    // textsOf() joins the texts of a row's cells without a separator, so "H1" and "H2" read as
    // "H1H2". A list of one string also shows that there is a single header group and that it
    // holds no other row.
    QCOMPARE(textsOf(xml, QStringLiteral("table:table-header-rows")), QStringList{QStringLiteral("H1H2")});
    // The header row is itself a table row inside the header group, so it is listed here as well,
    // and the three rows keep their order.
    QCOMPARE(textsOf(xml, QStringLiteral("table:table-row")),
             QStringList({QStringLiteral("H1H2"), QStringLiteral("ab"), QStringLiteral("cd")}));
    // No room above and below a cell's text, a word processor's gap at its sides.
    const auto cell = std::find_if(content.begin(), content.end(), [](const Element &e) { return e.name == QLatin1String("table:table-cell"); });
    QVERIFY(cell != content.end());
    const Element room = propertiesOf(content, cell->attr("table:style-name"));
    QCOMPARE(room.attr("fo:padding-top"), QStringLiteral("0.00pt"));
    QCOMPARE(room.attr("fo:padding-bottom"), QStringLiteral("0.00pt"));
    // This row gives no gap of its own, so 5.40pt, which is 108 twips, is the default at both
    // sides.
    QCOMPARE(room.attr("fo:padding-left"), QStringLiteral("5.40pt"));
    QCOMPARE(room.attr("fo:padding-right"), QStringLiteral("5.40pt"));
}

void tst_Odt::listsNestAndKeepTheirNumbering()
{
    // AbiWord's nested bullets, then numbers whose sublists come between their items.
    QFile f(QStringLiteral(WRENPAD_CORPUS_DIR "/own/abiword3_nested_bullets_and_numbered_lists.rtf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const Package p(f.readAll());
    QVERIFY(p.ok());
    QString error;
    const QList<Element> els = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList ids, continued;
    bool number = false, bullet = false;
    int deepest = 0, depth = 0;
    for (const Element &e : els) {
        if (e.name == QLatin1String("text:list")) {
            // A list that starts has an id and one that goes on names the id it continues, so the
            // two are gathered apart. Nested lists with neither attribute add to neither list.
            if (!e.attr("xml:id").isEmpty())
                ids << e.attr("xml:id");
            if (!e.attr("text:continue-list").isEmpty())
                continued << e.attr("text:continue-list");
        }
        // The flag stays set once any one level counts in arabic figures followed by a full stop;
        // the other levels may look different.
        if (e.name == QLatin1String("text:list-level-style-number") && e.attr("style:num-format") == QLatin1String("1"))
            number = number || e.attr("style:num-suffix") == QLatin1String(".");
        if (e.name == QLatin1String("text:list-level-style-bullet"))
            bullet = true;
    }
    // The structure of the body: how deep the lists nest.
    QXmlStreamReader r(p.entry(QStringLiteral("content.xml")));
    while (!r.atEnd()) {
        const auto t = r.readNext();
        // Up by one at a list's start tag and down by one at its end tag; other tokens leave the
        // depth as it is, so the largest value seen is the deepest nesting.
        if (r.qualifiedName() == QLatin1String("text:list"))
            depth += t == QXmlStreamReader::StartElement ? 1 : t == QXmlStreamReader::EndElement ? -1 : 0;
        deepest = std::max(deepest, depth);
    }
    QVERIFY(number);
    QVERIFY(bullet);
    // Each list is named once and its later items continue it, whatever came between.
    QVERIFY(!ids.isEmpty());
    // A set drops duplicates, so equal sizes mean that no id is used twice. A doubled id would
    // leave open which list a later part continues.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    // Each continued list must point at an id that exists in the same document, or its numbering
    // would have nothing to go on from.
    for (const QString &c : std::as_const(continued))
        QVERIFY2(ids.contains(c), qPrintable(c));
    // There are more continuations than named lists, so at least one list is broken off and taken
    // up again more than once.
    QVERIFY(continued.size() > ids.size());
    QVERIFY2(deepest >= 3, "three levels of bullets nest three lists deep");
}

void tst_Odt::thePageIsTheDocuments()
{
    // At 20 twips to the point, 11906 by 16838 is 595.3 by 841.9 points, the side margin of 1134
    // is 56.7 and the top margin of 1417 is 70.85.
    const Package p(Head + "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134 x\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> els = p.elements(QStringLiteral("styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto it = std::find_if(els.begin(), els.end(),
                                 [](const Element &e) { return e.name == QLatin1String("style:page-layout-properties"); });
    QVERIFY(it != els.end());
    // A4 (595 by 842 points) with 2 cm margins at the sides and 2.5 cm at the top.
    const auto points = [&](const char *a) { return it->attr(a).chopped(2).toDouble(); };
    QVERIFY2(qAbs(points("fo:page-width") - 595.3) < 1, qPrintable(it->attr("fo:page-width")));
    QVERIFY2(qAbs(points("fo:page-height") - 841.9) < 1, qPrintable(it->attr("fo:page-height")));
    QVERIFY2(qAbs(points("fo:margin-left") - 56.7) < 0.5, qPrintable(it->attr("fo:margin-left")));
    QVERIFY2(qAbs(points("fo:margin-top") - 70.85) < 0.5, qPrintable(it->attr("fo:margin-top")));
}

void tst_Odt::paperAndTabStopsWhereTheFileGivesNone_data()
{
    // The words are put straight after Head, before any text, where RTF expects settings of the
    // whole document; an empty array leaves the file without paper or tab distance.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("tabs");
    // RTF's own paper, Letter, whatever the locale; a tab stop every half inch.
    QTest::newRow("none given") << QByteArray() << QStringLiteral("612.00pt") << QStringLiteral("792.00pt") << QStringLiteral("36.00pt");
    // 1250 twips over 20 is 62.50pt, and in the next row 709 gives 35.45pt. Neither is a whole
    // number of points, so rounding in the conversion would show.
    QTest::newRow("tab stops given") << QByteArray("\\deftab1250") << QStringLiteral("612.00pt") << QStringLiteral("792.00pt") << QStringLiteral("62.50pt");
    QTest::newRow("both given") << QByteArray("\\paperw11906\\paperh16838\\deftab709") << QStringLiteral("595.30pt") << QStringLiteral("841.90pt") << QStringLiteral("35.45pt");
}

void tst_Odt::paperAndTabStopsWhereTheFileGivesNone()
{
    QFETCH(QByteArray, words);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, tabs);
    // The variable has to be set before the Package is built, since the conversion runs in its
    // constructor. It is taken away again before the first check, because a failing check returns
    // from the function and would leave it set for the tests that follow.
    qputenv("LC_PAPER", "de_DE.UTF-8");  // a locale of A4: the file's paper is not the locale's
    const Package p(Head + words + " x\\tab y\\par}");
    qunsetenv("LC_PAPER");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> els = p.elements(QStringLiteral("styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Element page, defaults;
    for (qsizetype i = 0; i + 1 < els.size(); ++i) {
        // Only the first page layout is kept: the empty name says that none has been taken yet.
        if (els[i].name == QLatin1String("style:page-layout-properties") && page.name.isEmpty())
            page = els[i];
        // There is one default style for each family and only the paragraphs' one is wanted. Its
        // first child holds the tab distance, which is why the element after it is taken and the
        // loop stops one short of the end.
        if (els[i].name == QLatin1String("style:default-style") && els[i].attr("style:family") == QLatin1String("paragraph"))
            defaults = els[i + 1];
    }
    QCOMPARE(page.attr("fo:page-width"), width);
    QCOMPARE(page.attr("fo:page-height"), height);
    QCOMPARE(defaults.attr("style:tab-stop-distance"), tabs);
}

void tst_Odt::emptyParagraphsAreAsHighAsTheirMark()
{
    // The first paragraph holds nothing but its own mark at \fs36, 18 points in Arial, so only the
    // paragraph's style can carry that size. The second is 10 points and has text.
    const Package p(Head + "\\pard\\plain\\f1\\fs36\\par\\pard\\plain\\f1\\fs20 Text\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<Element> marks;  // each paragraph's own text properties, empty when it has none
    for (const Element &e : content) {
        if (e.name != QLatin1String("text:p"))
            continue;
        Element text;
        // propertiesOf() would not do here, as it gives only a style's first child and the text
        // properties may come after the paragraph properties. The inner loop goes through all that
        // follows the style's start tag and stops at the next style.
        for (qsizetype i = 0; i < content.size(); ++i)
            if (content[i].name == QLatin1String("style:style") && content[i].attr("style:name") == e.attr("text:style-name"))
                for (qsizetype j = i + 1; j < content.size() && content[j].name != QLatin1String("style:style"); ++j)
                    if (content[j].name == QLatin1String("style:text-properties"))
                        text = content[j];
        marks << text;
    }
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks[0].attr("fo:font-size"), QStringLiteral("18pt"));
    QCOMPARE(marks[0].attr("style:font-name"), QStringLiteral("Arial"));
    // A paragraph with text is as high as its text says.
    QCOMPARE(marks[1].name, QString());
}

void tst_Odt::paragraphsNameTheirStyles()
{
    // The sheet has four styles and the text uses two of them by number; the last \pard goes back
    // to style 0. "Body: 2/3" is named so that its blank, colon and slash have to be encoded.
    const Package p(Head + "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\b\\fs32 Heading 1;}{\\*\\cs10 Default Paragraph Font;}"
                           "{\\s2\\sbasedon0 Body: 2/3;}}\\pard\\s1\\b\\fs32 Title\\par\\pard\\s2 Text\\par\\pard Plain\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<Element> styles = p.elements(QStringLiteral("styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QMap<QString, QString> named;  // the named styles: name -> display name
    for (const Element &e : styles)
        if (e.name == QLatin1String("style:style") && e.attr("style:family") == QLatin1String("paragraph"))
            named.insert(e.attr("style:name"), e.attr("style:display-name"));
    QStringList shown;  // each paragraph's named style, by its display name
    for (const Element &e : content) {
        if (e.name != QLatin1String("text:p"))
            continue;
        // A paragraph points at an automatic style in content.xml, whose parent is the named style
        // in styles.xml, so the display name is two steps away. A paragraph with no automatic
        // style would add nothing to the list, and the comparison of three entries would fail.
        for (const Element &s : content)
            if (s.name == QLatin1String("style:style") && s.attr("style:name") == e.attr("text:style-name")) {
                const QString parent = s.attr("style:parent-style-name");
                QVERIFY2(parent.isEmpty() || named.contains(parent), qPrintable(parent));
                // An empty parent is not in the map, so value() gives an empty string, the
                // expected answer for the plain paragraph.
                shown << named.value(parent);
            }
    }
    QCOMPARE(shown, QStringList({QStringLiteral("Heading 1"), QStringLiteral("Body: 2/3"), QString()}));
    // Only the styles the text names, under names ODF allows.
    QCOMPARE(named.keys(), QStringList({QStringLiteral("Body_3a__20_2_2f_3"), QStringLiteral("Heading_20_1")}));
}

void tst_Odt::textBoxesAreFramesWhereTheShapeStands_data()
{
    QTest::addColumn<QByteArray>("words");  // the shape's, after its place
    QTest::addColumn<QString>("rel");       // horizontal and vertical
    QTest::addColumn<QString>("border");
    // The "min " in this column is put there by the test below to mark a least height; it is not
    // part of the XML.
    QTest::addColumn<QString>("height");    // the frame's, or the box's least when it fits its text
    QTest::newRow("Word's: by column and paragraph, fitting its text")
        << QByteArray("\\shpbxcolumn\\shpbypara\\shpwr3{\\sp{\\sn fFitShapeToText}{\\sv 1}}")
        << QStringLiteral("paragraph/paragraph") << QStringLiteral("0.75pt solid #000000") << QStringLiteral("min 36.00pt");
    // The other two rows say nothing about a line and expect a black one of 0.75pt, so fLine set
    // to 0 is what takes the border away here.
    QTest::newRow("on the page, without a line")
        << QByteArray("\\shpbxpage\\shpbypage\\shpwr2{\\sp{\\sn fLine}{\\sv 0}}") << QStringLiteral("page/page") << QStringLiteral("none") << QStringLiteral("36.00pt");
    QTest::newRow("by the margins") << QByteArray("\\shpbxmargin\\shpbymargin") << QStringLiteral("page-content/page-content")
                                    << QStringLiteral("0.75pt solid #000000") << QStringLiteral("36.00pt");
}

void tst_Odt::textBoxesAreFramesWhereTheShapeStands()
{
    QFETCH(QByteArray, words);
    QFETCH(QString, rel);
    QFETCH(QString, border);
    QFETCH(QString, height);
    // In twips the shape runs from 1440 to 4320 across and from 720 to 1440 down, which makes x
    // 72, y 36, width 144 and height 36 points. It stands in the second paragraph, ahead of the
    // word "Anchor".
    const Package p(Head + "\\pard Before\\par\\pard {\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright4320\\shpbottom1440"
                    + words + "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard In the box\\par}}}Anchor\\par\\pard After\\par}");
    QVERIFY(p.ok());
    const QByteArray xml = p.entry(QStringLiteral("content.xml"));
    // The box's text is in its frame, not among the body's paragraphs.
    QCOMPARE(textsOf(xml, QStringLiteral("draw:text-box")), QStringList{QStringLiteral("In the box")});
    // The box's paragraph lies inside the paragraph that anchors it, so textsOf() runs the two
    // together. Were the box's text also written to the body, there would be a fourth string.
    QCOMPARE(textsOf(xml, QStringLiteral("text:p")),
             QStringList({QStringLiteral("Before"), QStringLiteral("In the boxAnchor"), QStringLiteral("After")}));
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto frame = std::find_if(content.begin(), content.end(), [](const Element &e) { return e.name == QLatin1String("draw:frame"); });
    QVERIFY(frame != content.end());
    QCOMPARE(frame->attr("text:anchor-type"), QStringLiteral("paragraph"));
    QCOMPARE(frame->attr("svg:x"), QStringLiteral("72.00pt"));
    QCOMPARE(frame->attr("svg:y"), QStringLiteral("36.00pt"));
    QCOMPARE(frame->attr("svg:width"), QStringLiteral("144.00pt"));
    // The list is in document order, so the element after the frame is its first child, the text
    // box.
    const Element box = *(frame + 1);
    // A frame that fits its text has no height of its own, and the least height then stands on the
    // box inside it. The prefix keeps the two cases apart, so a fixed 36.00pt cannot pass for a
    // least one.
    QCOMPARE(frame->attr("svg:height").isEmpty() ? QStringLiteral("min ") + box.attr("fo:min-height") : frame->attr("svg:height"), height);
    const Element look = propertiesOf(content, frame->attr("draw:style-name"));
    QCOMPARE(look.attr("style:horizontal-rel") + QLatin1Char('/') + look.attr("style:vertical-rel"), rel);
    QCOMPARE(look.attr("fo:border"), border);
}

void tst_Odt::pictureShapesStayInTheirParagraph()
{
    // A shape that shows a picture, not text, is no text box: its picture stands where it is.
    const Package p(Head + "\\pard A\\par\\pard {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1440\\shpbottom1440\\shpwr3"
                           "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw1\\pich1 89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d"
                           "49444154789c6360f8cfc0f01f0005fe02fe0de6e2a00000000049454e44ae426082}}}}}\\par\\pard C\\par}");
    QVERIFY(p.ok());
    const QByteArray xml = p.entry(QStringLiteral("content.xml"));
    QVERIFY(textsOf(xml, QStringLiteral("draw:text-box")).isEmpty());
    // The middle string is empty because a picture brings no text, but the paragraph is still
    // there. Three entries show that the picture was neither dropped with its paragraph nor given
    // one more.
    QCOMPARE(textsOf(xml, QStringLiteral("text:p")), QStringList({QStringLiteral("A"), QString(), QStringLiteral("C")}));
    QVERIFY(xml.contains("<draw:image"));
}

void tst_Odt::headersAndFootersAreMasterPages()
{
    // A title page of its own, facing pages, and a "Page N of M" footer.
    const Package p(Head + "\\paperw12240\\paperh15840\\margt1440\\margb1440\\facingp\\titlepg\\headery720\\footery360"
                           "{\\headerf \\pard First head\\par}{\\headerl \\pard Left head\\par}{\\headerr \\pard Right head\\par}"
                           "{\\footer \\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                           "{\\field{\\*\\fldinst NUMPAGES \\\\* MERGEFORMAT}{\\fldrslt 9}}\\par}"
                           "\\pard Body\\par}");
    QVERIFY(p.ok());
    QString error;
    const QByteArray stylesXml = p.entry(QStringLiteral("styles.xml"));
    const QList<Element> styles = p.elements(QStringLiteral("styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Filled once and not changed afterwards, because first, found below, points into this map and
    // is used again at the end of the test.
    QMap<QString, Element> masters;
    for (const Element &e : styles)
        if (e.name == QLatin1String("style:master-page"))
            masters.insert(e.attr("style:name"), e);
    QVERIFY(masters.contains(QStringLiteral("Standard")));
    const QStringList pageStyles = masters.keys();
    // The first page's style is known by what follows it: once its page is over, the pages go on
    // with Standard. Its own name is not fixed by this test.
    const auto first = std::find_if(masters.begin(), masters.end(), [](const Element &e) {
        return e.attr("style:next-style-name") == QLatin1String("Standard");
    });
    QVERIFY2(first != masters.end(), qPrintable(pageStyles.join(QLatin1Char(','))));
    // Master pages in order: Standard, then the first page's, each with its bands.
    QCOMPARE(textsOf(stylesXml, QStringLiteral("style:header")), QStringList({QStringLiteral("Right head"), QStringLiteral("First head")}));
    // textsOf() compares whole names, so the left pages' header is not among the "style:header"
    // texts above and has to be asked for by itself.
    QCOMPARE(textsOf(stylesXml, QStringLiteral("style:header-left")), QStringList{QStringLiteral("Left head")});
    // The footer's fields are worked out by page; the first page has no footer of its own.
    QCOMPARE(textsOf(stylesXml, QStringLiteral("style:footer")), QStringList{QStringLiteral("Page 1 of 9")});
    QCOMPARE(textsOf(stylesXml, QStringLiteral("text:page-number")), QStringList{QStringLiteral("1")});
    QCOMPARE(textsOf(stylesXml, QStringLiteral("text:page-count")), QStringList{QStringLiteral("9")});
    // The header stands half an inch from the top and takes the room to the body's inch; the
    // footer's foot stands a quarter inch from the bottom.
    QList<Element> layouts, headerStyles, footerStyles;
    // The properties of a header or footer style are its first child, so the next element is taken
    // with it. The first page layout in the file is compared below as that of the ordinary pages.
    for (qsizetype i = 0; i + 1 < styles.size(); ++i) {
        if (styles[i].name == QLatin1String("style:page-layout-properties"))
            layouts << styles[i];
        if (styles[i].name == QLatin1String("style:header-style"))
            headerStyles << styles[i + 1];
        if (styles[i].name == QLatin1String("style:footer-style"))
            footerStyles << styles[i + 1];
    }
    QCOMPARE(layouts.size(), 2);
    // \headery720 is 36 points from the paper's edge to the header. The body starts at \margt1440,
    // 72 points, which leaves 36 points for the header's least height.
    QCOMPARE(layouts[0].attr("fo:margin-top"), QStringLiteral("36.00pt"));
    QCOMPARE(headerStyles[0].attr("fo:min-height"), QStringLiteral("36.00pt"));
    QCOMPARE(layouts[0].attr("fo:margin-bottom"), QStringLiteral("18.00pt"));
    // Two layouts but a single footer style: the first page has no footer, so its layout must not
    // set room aside for one.
    QCOMPARE(footerStyles.size(), 1);
    // \footery360 leaves 18 points below the footer out of the 72 of the bottom margin. The other
    // 54 are shared between the footer's least height and the gap above it, so the sum is checked
    // and not how it is divided.
    const double footer = footerStyles[0].attr("fo:min-height").chopped(2).toDouble()
        + footerStyles[0].attr("fo:margin-top").chopped(2).toDouble();
    QVERIFY2(qAbs(footer - 54) < 0.01, qPrintable(QString::number(footer)));
    // The body's first paragraph starts the first page's style.
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto para = std::find_if(content.begin(), content.end(), [](const Element &e) { return e.name == QLatin1String("text:p"); });
    QVERIFY(para != content.end());
    const auto style = std::find_if(content.begin(), content.end(), [&](const Element &e) {
        return e.name == QLatin1String("style:style") && e.attr("style:name") == para->attr("text:style-name");
    });
    QVERIFY(style != content.end());
    // A page style takes effect through the style of the paragraph that starts it, so without this
    // link the first page's header would be defined but never shown.
    QCOMPARE(style->attr("style:master-page-name"), first->attr("style:name"));
}

void tst_Odt::notesStandAtTheirMarks()
{
    // \chftn stands for the running number, once in the body and once more inside the note, and
    // \ftnalt turns the second footnote into an endnote.
    const Package p(Head + "\\pard Body{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} A note.\\par}} and"
                                                      "{\\super\\chftn{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} At the end.\\par}}.\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList classes, labels;
    // A label is noted for each citation even when it is empty, so the comparison below also shows
    // that there are exactly two citations.
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i].name == QLatin1String("text:note"))
            classes << content[i].attr("text:note-class");
        if (content[i].name == QLatin1String("text:note-citation"))
            labels << content[i].attr("text:label");
    }
    QCOMPARE(classes, QStringList({QStringLiteral("footnote"), QStringLiteral("endnote")}));
    // A running number is the reader's to count: no label of its own.
    QCOMPARE(labels, QStringList({QString(), QString()}));
    const QByteArray xml = p.entry(QStringLiteral("content.xml"));
    // The note's text without its own copy of the mark; the body without the notes' text.
    QCOMPARE(textsOf(xml, QStringLiteral("text:note-body")),
             QStringList({QStringLiteral("A note."), QStringLiteral("At the end.")}));
    // The 1 and the 2 are the text of the citations, which stay in the body; only the note bodies
    // are left out. The single string covers the whole text, since office:text is one element.
    QCOMPARE(textsOf(xml, QStringLiteral("office:text")), QStringList{QStringLiteral("Body1 and2.")});
}

void tst_Odt::sectionsTakeTheirOwnPages()
{
    // Letter; then landscape in two columns; then one going on below it; then a new page of
    // the same paper numbered from 5.
    const Package p(Head + "\\paperw12240\\paperh15840\\margl1440\\margr1440\\sectd A\\par\\sect"
                           "\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn720\\margrsxn720\\cols2\\colsx360 B\\par\\sect"
                           "\\sectd\\sbknone\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn720\\margrsxn720\\cols2\\colsx360 C\\par\\sect"
                           "\\sectd\\pgnrestart\\pgnstarts5\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn720\\margrsxn720\\cols2\\colsx360"
                           " D\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> styles = p.elements(QStringLiteral("styles.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QMap<QString, QString> layoutOf;  // master page -> its page layout
    QMap<QString, Element> pages, columns;  // page layout -> its properties, its columns
    // The page layout being read. The list has no nesting, so properties and columns belong to the
    // layout named last before them, which holds because they come after their layout's start tag.
    QString layout;
    for (const Element &e : styles) {
        if (e.name == QLatin1String("style:master-page"))
            layoutOf.insert(e.attr("style:name"), e.attr("style:page-layout-name"));
        if (e.name == QLatin1String("style:page-layout"))
            layout = e.attr("style:name");
        if (e.name == QLatin1String("style:page-layout-properties"))
            pages.insert(layout, e);
        if (e.name == QLatin1String("style:columns"))
            columns.insert(layout, e);
    }
    // B, C and D have the same paper, margins and columns, so they share one page style, and with
    // Standard that makes two; a style for each section would give four.
    QCOMPARE(layoutOf.size(), 2);
    QCOMPARE(pages.value(layoutOf.value(QStringLiteral("Standard"))).attr("fo:page-width"), QStringLiteral("612.00pt"));
    QVERIFY(!columns.contains(layoutOf.value(QStringLiteral("Standard"))));
    // Each paragraph's page style and break, by its text.
    const QByteArray xml = p.entry(QStringLiteral("content.xml"));
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList texts = textsOf(xml, QStringLiteral("text:p"));
    // The three lists get one entry for each paragraph, in the order of texts, so the same index
    // means the same paragraph in all four. No paragraph here lies inside another, which would
    // upset that.
    QStringList masters, breaks, numbers;
    for (const Element &e : content) {
        if (e.name != QLatin1String("text:p"))
            continue;
        const auto style = std::find_if(content.begin(), content.end(), [&](const Element &s) {
            return s.name == QLatin1String("style:style") && s.attr("style:name") == e.attr("text:style-name");
        });
        // The page style's name is an attribute of the style element itself, while the break and
        // the page number stand on its properties element, so they need separate lookups.
        masters << (style != content.end() ? style->attr("style:master-page-name") : QString());
        const Element props = propertiesOf(content, e.attr("text:style-name"));
        breaks << props.attr("fo:break-before");
        numbers << props.attr("style:page-number");
    }
    QCOMPARE(texts, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    // value() gives an empty string when the list is too short, so a missing paragraph fails the
    // check below and does not read past the end.
    const QString landscape = masters.value(1);
    QVERIFY(!landscape.isEmpty() && landscape != QLatin1String("Standard"));
    QCOMPARE(masters, QStringList({QString(), landscape, QString(), landscape}));
    // No explicit break is wanted even where a new page begins: naming a page style already starts
    // one in ODF, and C is to go on below B.
    QCOMPARE(breaks, QStringList({QString(), QString(), QString(), QString()}));
    // D names the same page style as B, but with a page number, which is how the restart is
    // carried over.
    QCOMPARE(numbers, QStringList({QString(), QString(), QString(), QStringLiteral("5")}));
    const Element page = pages.value(layoutOf.value(landscape));
    QCOMPARE(page.attr("fo:page-width"), QStringLiteral("792.00pt"));
    QCOMPARE(page.attr("fo:page-height"), QStringLiteral("612.00pt"));
    QCOMPARE(page.attr("fo:margin-left"), QStringLiteral("36.00pt"));
    QCOMPARE(columns.value(layoutOf.value(landscape)).attr("fo:column-count"), QStringLiteral("2"));
    QCOMPARE(columns.value(layoutOf.value(landscape)).attr("fo:column-gap"), QStringLiteral("18.00pt"));
}

void tst_Odt::sectionsKeepTheirOwnHeaders_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("start");      // the text of the paragraph that begins the second section
    // Both lists are ordered header first, footer second, so they can be compared directly with
    // the texts collected in the test. An empty text within a list is a missing band; an empty
    // list means that no such page style is expected.
    QTest::addColumn<QStringList>("first");  // header and footer of the page style it starts; none: it starts none
    QTest::addColumn<QStringList>("next");   // of the one that follows that style, if any
    QFile f(QStringLiteral(WRENPAD_CORPUS_DIR "/own/libreoffice7_pages_two_sections_own_headers.rtf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QTest::newRow("LibreOffice: own headers, an opening page of its own")
        << f.readAll() << QStringLiteral("Appendix")
        << QStringList({QStringLiteral("Appendix: its opening page"), QStringLiteral("Appendix opening 3")})
        << QStringList({QStringLiteral("Appendix: the pages after"), QStringLiteral("Appendix page 4")});
    // Holds the whole first section and stops just after the second one's \sectd, so each row adds
    // only what its second section says and closes the document's brace.
    const QByteArray one = Head + "\\sectd{\\header \\pard One\\par}{\\footer \\pard Foot one\\par}\\pard A\\par\\sect\\sectd";
    QTest::newRow("a footer of its own, the header carried on")
        << one + "{\\footer \\pard Foot two\\par}\\pard B\\par}" << QStringLiteral("B")
        << QStringList({QStringLiteral("One"), QStringLiteral("Foot two")}) << QStringList();
    QTest::newRow("none of its own: the page style goes on") << one + "\\pard B\\par}" << QStringLiteral("B")
                                                              << QStringList() << QStringList();
    // The second section gives its first page a header but no footer. The empty second string says
    // that the page stays without one, and One and Foot one come back only with the style that
    // follows.
    QTest::newRow("a first page of its own, the rest carried on")
        << one + "\\titlepg{\\headerf \\pard Two first\\par}\\pard B\\par}" << QStringLiteral("B")
        << QStringList({QStringLiteral("Two first"), QString()})
        << QStringList({QStringLiteral("One"), QStringLiteral("Foot one")});
}

void tst_Odt::sectionsKeepTheirOwnHeaders()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, start);
    QFETCH(QStringList, first);
    QFETCH(QStringList, next);
    const Package p(rtf);
    QVERIFY(p.ok());
    // Each master page's header and footer text, and the page style after it.
    QMap<QString, QStringList> bands;
    // The style named as the next one, or an empty string when a master page names none.
    QMap<QString, QString> after;
    QXmlStreamReader r(p.entry(QStringLiteral("styles.xml")));
    QString master;
    // -1 is outside any band; 0 and 1 are the header and the footer, and also the positions of
    // their texts in the two-string lists of bands.
    int band = -1;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        const QStringView name = r.qualifiedName();
        // Both strings are there from the start, so a page without a header or footer compares as
        // an empty text and the index below is in range. A band belongs to the master page opened
        // last.
        if (t == QXmlStreamReader::StartElement && name == QLatin1String("style:master-page")) {
            master = r.attributes().value(QLatin1String("style:name")).toString();
            bands.insert(master, {QString(), QString()});
            after.insert(master, r.attributes().value(QLatin1String("style:next-style-name")).toString());
        } else if (t == QXmlStreamReader::StartElement && (name == QLatin1String("style:header") || name == QLatin1String("style:footer"))) {
            // The comparison gives 0 for a header and 1 for a footer. Names are compared whole, so
            // the text of left-page bands is not mixed in.
            band = name == QLatin1String("style:footer");
        } else if (t == QXmlStreamReader::EndElement && (name == QLatin1String("style:header") || name == QLatin1String("style:footer"))) {
            band = -1;
        } else if (t == QXmlStreamReader::Characters && band >= 0) {
            bands[master][band] += r.text();
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // The page style the section's first paragraph starts.
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList texts = textsOf(p.entry(QStringLiteral("content.xml")), QStringLiteral("text:p"));
    // The paragraph's place in the list of texts is used to find the same paragraph among the
    // elements, so the two counts must agree up to it, as they do when no earlier paragraph holds
    // another.
    const qsizetype at = texts.indexOf(start);
    QVERIFY2(at >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    QString started;
    qsizetype seen = 0;
    for (const Element &e : content) {
        // The || stops at other elements, so seen goes up only at paragraphs, and just the one at
        // the wanted position is looked at.
        if (e.name != QLatin1String("text:p") || seen++ != at)
            continue;
        for (const Element &s : content)
            if (s.name == QLatin1String("style:style") && s.attr("style:name") == e.attr("text:style-name"))
                started = s.attr("style:master-page-name");
    }
    // The expected outcome is that the section names no page style, so the one before goes on and
    // there are no bands to compare.
    if (first.isEmpty()) {
        QCOMPARE(started, QString());
        return;
    }
    QVERIFY2(bands.contains(started), qPrintable(started));
    QCOMPARE(bands.value(started), first);
    // First whether there is a following style at all, then its texts. The empty case has to be
    // ruled out before, as the lookup of an empty name would give an empty list.
    QCOMPARE(after.value(started).isEmpty(), next.isEmpty());
    if (!next.isEmpty())
        QCOMPARE(bands.value(after.value(started)), next);
}

void tst_Odt::bookmarksKeepTheirPlaces()
{
    // Four cases: intro encloses a word, spot ends where it starts, across goes over a paragraph's
    // end, and open has no end. Expected are a pair, a point, a pair split between two paragraphs,
    // and a point.
    const Package p(Head + "\\pard {\\*\\bkmkstart intro}Intro{\\*\\bkmkend intro} text {\\*\\bkmkstart spot}{\\*\\bkmkend spot}x\\par"
                           "\\pard Second {\\*\\bkmkstart across}a\\par b{\\*\\bkmkend across}\\par"
                           "\\pard {\\*\\bkmkstart open}c\\par}");
    QVERIFY(p.ok());
    // The body as text, "[name>" where a bookmark starts, "<name]" where it ends, "[name]" at a
    // point, "|" after each paragraph.
    QXmlStreamReader r(p.entry(QStringLiteral("content.xml")));
    QString body;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        // Read for every token, as all three bookmark elements name themselves by this attribute;
        // tokens other than start tags have no attributes and give an empty name.
        const QString name = r.attributes().value(QLatin1String("text:name")).toString();
        if (t == QXmlStreamReader::StartElement && r.qualifiedName() == QLatin1String("text:bookmark-start"))
            body += QLatin1Char('[') + name + QLatin1Char('>');
        else if (t == QXmlStreamReader::StartElement && r.qualifiedName() == QLatin1String("text:bookmark-end"))
            body += QLatin1Char('<') + name + QLatin1Char(']');
        else if (t == QXmlStreamReader::StartElement && r.qualifiedName() == QLatin1String("text:bookmark"))
            body += QLatin1Char('[') + name + QLatin1Char(']');
        else if (t == QXmlStreamReader::StartElement && r.qualifiedName() == QLatin1String("text:s"))
            body += QLatin1Char(' ');
        else if (t == QXmlStreamReader::EndElement && r.qualifiedName() == QLatin1String("text:p"))
            body += QLatin1Char('|');
        else if (t == QXmlStreamReader::Characters)
            body += r.text();
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // One the file never ends marks its place.
    QCOMPARE(body, QStringLiteral("[intro>Intro<intro] text [spot]x|Second [across>a|b<across]|[open]c|"));
}

void tst_Odt::noSpaceBetweenParagraphsThatAskForNone()
{
    // Two list-like paragraphs that leave out their space between them, then one that does not.
    const Package p(Head + "\\pard\\sb100\\sa200\\contextualspace a\\par\\pard\\sb100\\sa200\\contextualspace b\\par"
                           "\\pard\\sb100\\sa200 c\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList spacing;  // before/after, paragraph by paragraph
    for (const Element &e : content)
        if (e.name == QLatin1String("text:p")) {
            const Element props = propertiesOf(content, e.attr("text:style-name"));
            spacing << props.attr("fo:margin-top") + QLatin1Char('/') + props.attr("fo:margin-bottom");
        }
    // a keeps its 5 points above and loses the space below it, towards b. b loses the space above
    // it but keeps 10 points below, because c does not ask for the same; c keeps both.
    QCOMPARE(spacing, QStringList({QStringLiteral("5.00pt/0.00pt"), QStringLiteral("0.00pt/10.00pt"),
                                   QStringLiteral("5.00pt/10.00pt")}));
}

void tst_Odt::cellRoomAndRowHeightAsTheFileGives_data()
{
    // A cell's padding from its row's words and its own (Word's \clpadl is the top, \clpadt the
    // left), and the row's height, at least or exactly; the padding that only shows a row's
    // height on screen is not the cell's.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    // The name of the attribute that should carry the height, or empty when the row gives none.
    QTest::addColumn<QString>("heightKind");
    QTest::addColumn<QString>("height");
    // 200 twips are 10 points, and \trpaddfl3 says that the number is in twips. The row's own
    // padding wins over \trgaph108, which would give 5.40pt.
    QTest::newRow("the row's padding") << QByteArray("\\trgaph108\\trpaddl200\\trpaddfl3") << "10.00pt" << "0.00pt" << "" << "";
    // 300 twips make 15 points at the left and 100 make 5 at the top, so the two values differ and
    // a mix-up of the sides would show. The cell's own words win over the row's gap.
    QTest::newRow("the cell's own") << QByteArray("\\trgaph108\\clpadt300\\clpadft3\\clpadl100\\clpadfl3")
                                    << "15.00pt" << "5.00pt" << "" << "";
    QTest::newRow("at least so tall") << QByteArray("\\trgaph108\\trrh800") << "5.40pt" << "0.00pt"
                                      << "style:min-row-height" << "40.00pt";
    // The sign alone tells the two kinds apart: 800 is at least 40 points and -800 is exactly 40.
    QTest::newRow("exactly so tall") << QByteArray("\\trgaph108\\trrh-800") << "5.40pt" << "0.00pt"
                                     << "style:row-height" << "40.00pt";
}

void tst_Odt::cellRoomAndRowHeightAsTheFileGives()
{
    QFETCH(QByteArray, words);
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, heightKind);
    QFETCH(QString, height);
    const Package p(Head + "\\trowd" + words + "\\cellx2880\\pard\\intbl a\\cell\\row\\pard x\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Finds the first element of a name. The iterators it returns point into content, which must
    // stay unchanged while they are in use.
    const auto named = [&](const char *name) {
        return std::find_if(content.begin(), content.end(), [&](const Element &e) { return e.name == QLatin1String(name); });
    };
    const auto cell = named("table:table-cell");
    QVERIFY(cell != content.end());
    const Element room = propertiesOf(content, cell->attr("table:style-name"));
    QCOMPARE(room.attr("fo:padding-left"), left);
    QCOMPARE(room.attr("fo:padding-top"), top);
    // The bottom is zero in each case, with a row height or without, so a height must not reach
    // the cell as padding below its text.
    QCOMPARE(room.attr("fo:padding-bottom"), QStringLiteral("0.00pt"));
    const auto row = named("table:table-row");
    QVERIFY(row != content.end());
    const Element rowProps = propertiesOf(content, row->attr("table:style-name"));
    // Without a height the row must have no style at all; otherwise the height is looked for under
    // the expected attribute, so a least height written as an exact one fails.
    if (heightKind.isEmpty())
        QVERIFY(row->attr("table:style-name").isEmpty());
    else
        QCOMPARE(rowProps.attr(heightKind.toLatin1().constData()), height);
}

void tst_Odt::paragraphBordersAsTheFileGives()
{
    // A heading's rule under it, in its colour, as far from the text as the file says.
    const Package p(Head + "\\pard\\brdrb\\brdrs\\brdrw15\\brdrcf1\\brsp40 Heading\\par\\pard x\\par}");
    QVERIFY(p.ok());
    QString error;
    const QList<Element> content = p.elements(QStringLiteral("content.xml"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList borders;
    for (const Element &e : content)
        if (e.name == QLatin1String("text:p")) {
            const Element props = propertiesOf(content, e.attr("text:style-name"));
            // Three values joined by slashes: bottom border, room above it and top border. An
            // absent one leaves its place empty, so a paragraph without borders reads "//" and the
            // heading ends in a slash because it has no line on top.
            borders << props.attr("fo:border-bottom") + QLatin1Char('/') + props.attr("fo:padding-bottom")
                    + QLatin1Char('/') + props.attr("fo:border-top");
        }
    QCOMPARE(borders, QStringList({QStringLiteral("0.75pt solid #ff0000/2.00pt/"), QStringLiteral("//")}));
}

WRENPAD_CODEC_TEST_MAIN(tst_Odt)

#include "tst_odt.moc"
