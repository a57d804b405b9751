// Fixtures on paper, multi-page ones and those whose paper went wrong once: wrenpad's PDF (the
// converter's pdf format) against LibreOffice's PDF of the same file, by page count and by ink
// (the look measure of the round-trip test).
#include "CodecTestMain.h"
#include "Formats.h"
#include "LookAlike.h"
#include "rtf/Codec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

QString corpusDir() { return QStringLiteral(WRENPAD_CORPUS_DIR); }

// Each fixture with the look its PDF had when it was recorded; a change that lowers a look by
// more than kGive, or moves the page count away from LibreOffice's, fails.
struct Fixture {
    // Path under corpusDir(). It must end in a four-character extension, because flatName() cuts
    // four characters off. It is also the row's name in the test data.
    const char *file;
    // The test passes at this value minus kGive or above, so a better look passes too.
    double look;
};
// An entry listed twice would fail initTestCase(), since QFile::copy() does not overwrite the copy
// that is already there.
const Fixture kFixtures[] = {
    {"own/libreoffice7_pages_header_footer_page_of_pages.rtf", 0.98},
    {"own/libreoffice7_pages_title_page_header_footer.rtf", 0.99},
    {"own/libreoffice7_pages_footnotes_page_numbers.rtf", 0.98},
    {"own/libreoffice7_pages_thirty_pages_text.rtf", 0.96},
    {"own/libreoffice7_a4_margins_pagebreak_landscape_a5_section.rtf", 0.98},
    {"own/libreoffice7_stylesheet_charformats_footnotes_link_nested_lists.rtf", 0.97},
    {"own/abiword3_styles_footnotes_link_nested_table_png_pagebreak.rtf", 0.90},
    {"own/libreoffice7_pages_sections_sizes_orientation_columns.rtf", 0.97},
    {"own/libreoffice7_pages_two_sections_own_headers.rtf", 0.97},
    {"own/handwritten_pages_long_table_header_row.rtf", 0.96},
    {"own/pandoc2_standalone_field_notes.rtf", 0.84},
    {"word/word_various_footnote_header_table_columns_list_link_cjk_gothic.rtf", 0.90},
    {"word/word2003_footnote_list_table_pagebreak.rtf", 0.97},
    {"misc/outlook_fromhtml_big5_deep_nesting.rtf", 0.74},
    {"misc/phprtflite_images_png_jpeg_wmf_in_table.rtf", 0.98},
    {"wordpad/wordpad_win10_pn_bullets_and_numbering.rtf", 1.00},
    {"wordpad/wordpad_win7_table_cells_umlauts.rtf", 1.00},
    {"word/word_nested_tables_nesttableprops.rtf", 0.97},
    {"own/handwritten_nested_table_minimal_nestrow.rtf", 0.97},
    {"libreoffice/libreoffice6_nested_tables_itap.rtf", 0.72},
    {"misc/wptools_hyperlink_styles_fcharset1.rtf", 0.94},
    {"misc/outlook_fromtext_fcharset204_cyrillic_under_ansicpg1252.rtf", 0.97},
    {"word/word2002_cp1251_cyrillic_escaped_braces.rtf", 0.98},
    {"own/libreoffice7_nested_table_shading_png_hebrew_rtl.rtf", 0.79},
};
// A fixture recorded at 0.74 still passes at 0.70, but fails at 0.68, below its floor of 0.69.
constexpr double kGive = 0.05;

// Makes one file name out of a relative path: "word/word2003_footnote_list_table_pagebreak.rtf"
// becomes "word--word2003_footnote_list_table_pagebreak". The folder stays in the name, so equal
// file names in two folders do not collide.
QString flatName(const QString &relative)
{
    QString name = relative;
    name.chop(4);  // ".rtf"
    return name.replace(QLatin1Char('/'), QStringLiteral("--"));
}

} // namespace

class TstPaperFixtures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesAndLookAsLibreOffice_data();
    void pagesAndLookAsLibreOffice();
    void cleanupTestCase();

private:
    // Holds the copies in "in", LibreOffice's PDFs in "lo", its profile, and wrenpad's PDFs at the
    // top level. All rows read from it, so it has to live as long as the test object.
    QTemporaryDir m_dir;
    // Tail of LibreOffice's output, kept for the message of a row whose PDF is missing.
    QString m_sofficeLog;
    // One Markdown table row for each fixture that was compared, printed at the end.
    QStringList m_table;
};

// Renders all fixtures in a single LibreOffice run, so that the rows need only look up their PDF.
// A skip or failure here keeps the rows from running.
void TstPaperFixtures::initTestCase()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(),
             "pdftoppm (poppler-utils) is missing; scripts/install-deps.sh installs it");
    QVERIFY(m_dir.isValid());
    QStringList inputs;
    for (const Fixture &f : kFixtures)
        inputs << corpusDir() + QLatin1Char('/') + QLatin1String(f.file);
    // LibreOffice names its PDF after the input: copies under flat names keep them apart.
    const QString in = m_dir.filePath(QStringLiteral("in"));
    // QFile::copy() does not create folders, so this one must exist before the loop.
    QVERIFY(QDir().mkpath(in));
    QStringList copies;
    for (const Fixture &f : kFixtures) {
        const QString copy = in + QLatin1Char('/') + flatName(QLatin1String(f.file)) + QStringLiteral(".rtf");
        QVERIFY(QFile::copy(corpusDir() + QLatin1Char('/') + QLatin1String(f.file), copy));
        copies << copy;
    }
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the profile below both point into the temporary folder, so the user's own settings
    // do not affect the rendering and a LibreOffice already open on the user's profile does not
    // take over the job.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    lo.setProcessEnvironment(env);
    lo.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                  QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                  QStringLiteral("--outdir"), m_dir.filePath(QStringLiteral("lo"))}
                          + copies);
    if (!lo.waitForFinished(150000)) {
        // The killed process is waited for, so that it is gone before the QProcess is destroyed
        // and the folder removed.
        lo.kill();
        lo.waitForFinished(5000);
        QFAIL("LibreOffice did not render the fixtures within 150 s");
    }
    m_sofficeLog = QString::fromLocal8Bit(lo.readAll()).right(2000);
}

void TstPaperFixtures::pagesAndLookAsLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("recorded");
    for (const Fixture &f : kFixtures)
        QTest::newRow(f.file) << QString::fromLatin1(f.file) << f.look;
}

void TstPaperFixtures::pagesAndLookAsLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(double, recorded);
    // The name has to be built as for the copies in initTestCase(), as LibreOffice only swaps the
    // extension.
    const QString lo = m_dir.filePath(QStringLiteral("lo/")) + flatName(file) + QStringLiteral(".pdf");
    QVERIFY2(QFileInfo::exists(lo), qPrintable(QStringLiteral("LibreOffice rendered no PDF: ") + m_sofficeLog));

    QFile src(corpusDir() + QLatin1Char('/') + file);
    QVERIFY(src.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QVERIFY(rtf::readDocument(src.readAll(), &doc).ok());
    // Has the same file name as LibreOffice's PDF, but lies one folder higher, so neither
    // overwrites the other.
    const QString ours = m_dir.filePath(flatName(file) + QStringLiteral(".pdf"));
    QFile out(ours);
    QVERIFY(out.open(QIODevice::WriteOnly));
    const QString error = converter::formatNamed(u"pdf")->write(doc, out);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The comparison opens the PDF by its path, so buffered data must be on disk first.
    out.close();

    const lookalike::Comparison c = lookalike::comparePdfs(lo, ours);
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    // Added before the checks below, which return on failure, so that fixtures that fail them are
    // in the table too.
    m_table << QStringLiteral("| %1 | %2 | %3 | %4 |").arg(file).arg(c.pagesBefore).arg(c.pagesAfter).arg(c.score, 0, 'f', 3);
    qInfo("pages: LibreOffice %d, wrenpad %d; look %.3f (recorded %.3f)", c.pagesBefore, c.pagesAfter, c.score, recorded);
    // Page counts get no tolerance, and a mismatch ends the row before the look is checked.
    QCOMPARE(c.pagesAfter, c.pagesBefore);
    QVERIFY2(c.score >= recorded - kGive, qPrintable(QStringLiteral("look %1, recorded %2").arg(c.score).arg(recorded)));
}

void TstPaperFixtures::cleanupTestCase()
{
    // The table is empty when initTestCase() skipped or no row got as far as a comparison.
    if (!m_table.isEmpty())
        qInfo("\n| fixture | LibreOffice pages | wrenpad pages | look |\n|---|---|---|---|\n%s",
              qPrintable(m_table.join(QLatin1Char('\n'))));
}

WRENPAD_CODEC_TEST_MAIN(TstPaperFixtures)

#include "tst_paper_fixtures.moc"
