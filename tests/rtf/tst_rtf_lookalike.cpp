// Open and save must not change how a document looks elsewhere: every fixture of the corpus
// (but the malformed ones) is read and written by the codec, LibreOffice renders the original and
// the saved file to PDF, and the two renderings are compared by page count and by ink.
#include "CodecTestMain.h"
#include "LookAlike.h"
#include "rtf/Codec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Below this share of its ink in place a file has lost most of its look, by the words' own
// meaning. On the corpus, LibreOffice's own RTF-to-RTF round trip scores 0.81 to 1 wherever it
// keeps the page count; a table that loses its cell borders scores 0.08 to 0.48, a page whose
// text moved (other margins, header text in the body) or vanished falls further.
constexpr double kMinScore = 0.5;

QString corpusDir() { return QStringLiteral(WRENPAD_CORPUS_DIR); }

QString flatName(const QString &relative)
{
    QString name = relative;
    name.chop(4); // ".rtf"
    return name.replace(QLatin1Char('/'), QStringLiteral("--"));
}

// A page of text lines: each line a dark bar of the given width, like a rendered line of words.
QImage textPage(int lines, int leftPx, int topPx, int lineWidthPx = 140)
{
    QImage page(198, 281, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter p(&page);
    for (int i = 0; i < lines; ++i)
        p.fillRect(leftPx, topPx + i * 5, lineWidthPx - (i % 3) * 20, 2, Qt::black);
    return page;
}

} // namespace

class TstRtfLookAlike : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void measure_data();
    void measure();
    void savedFileLooksTheSame_data();
    void savedFileLooksTheSame();

private:
    // LibreOffice renders every original and its saved twin once, for the tests that need it.
    void renderOnce();
    bool m_rendered = false;
    QTemporaryDir m_dir;
    QStringList m_files; // relative to the corpus
    QString m_sofficeLog; // the end of LibreOffice's output, for a file it rendered no PDF of
};

void TstRtfLookAlike::initTestCase()
{
    QVERIFY(m_dir.isValid());

    QDirIterator it(corpusDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(corpusDir()).relativeFilePath(it.next());
        if (!rel.startsWith(QLatin1String("malformed/")) && !rel.contains(QLatin1String("/malformed/")))
            m_files << rel;
    }
    m_files.sort();
    QVERIFY2(!m_files.isEmpty(), qPrintable(corpusDir() + QStringLiteral(" holds no RTF fixture")));
}

void TstRtfLookAlike::renderOnce()
{
    if (m_rendered)
        return;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty(),
             "pdftoppm (poppler-utils) is missing; scripts/install-deps.sh installs it");
    m_rendered = true;  // once, whatever comes of it: each file's test reports its own PDF

    // Each original beside its saved twin under flat names, so one LibreOffice run renders all.
    const QString in = m_dir.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(in));
    QStringList inputs;
    for (const QString &rel : m_files) {
        QFile src(corpusDir() + QLatin1Char('/') + rel);
        QVERIFY2(src.open(QIODevice::ReadOnly), qPrintable(rel));
        const QByteArray bytes = src.readAll();
        QTextDocument doc;
        const rtf::Status s = rtf::readDocument(bytes, &doc);
        QVERIFY2(s.ok(), qPrintable(rel + QStringLiteral(": ") + s.message));
        const QString base = in + QLatin1Char('/') + flatName(rel);
        for (const auto &[suffix, data] : {std::pair{QStringLiteral(".rtf"), bytes},
                                           std::pair{QStringLiteral(".saved.rtf"), rtf::writeDocument(&doc)}}) {
            QFile out(base + suffix);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(data) == data.size());
            inputs << out.fileName();
        }
    }

    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    lo.setProcessEnvironment(env);
    lo.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                  QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                  QStringLiteral("--outdir"), m_dir.filePath(QStringLiteral("pdf"))}
                          + inputs);
    const int budgetMs = 150000;
    if (!lo.waitForFinished(budgetMs)) {
        lo.kill();
        lo.waitForFinished(5000);
        QFAIL(qPrintable(QStringLiteral("LibreOffice did not render %1 files within %2 s").arg(inputs.size()).arg(budgetMs / 1000)));
    }
    m_sofficeLog = QString::fromLocal8Bit(lo.readAll()).right(2000);
}

// The measure itself, on drawn pages: what it forgives and what it does not.
void TstRtfLookAlike::measure_data()
{
    QTest::addColumn<QImage>("before");
    QTest::addColumn<QImage>("after");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    const QImage page = textPage(30, 30, 30);
    QImage blank(198, 281, QImage::Format_Grayscale8);
    blank.fill(Qt::white);
    QTest::newRow("same page") << page << page << 1.0 << 1.0;
    QTest::newRow("both blank") << blank << blank << 1.0 << 1.0;
    QTest::newRow("moved 2 mm right and down") << page << textPage(30, 32, 32) << 0.9 << 1.0;
    QTest::newRow("text gone") << page << blank << 0.0 << 0.0;
    QTest::newRow("text moved to the foot of the page") << textPage(15, 30, 30) << textPage(15, 30, 190) << 0.0 << 0.1;
    QTest::newRow("lower half lost") << page << textPage(15, 30, 30) << 0.55 << 0.75;
    QImage letter(204, 264, QImage::Format_Grayscale8); // the same text on a Letter page
    letter.fill(Qt::white);
    QPainter(&letter).drawImage(0, 0, page.copy(0, 0, 198, 264));
    QTest::newRow("other paper, same place") << page << letter << 0.9 << 1.0;
}

void TstRtfLookAlike::measure()
{
    QFETCH(QImage, before);
    QFETCH(QImage, after);
    QFETCH(double, low);
    QFETCH(double, high);
    const double score = lookalike::pageScore(before, after);
    QVERIFY2(score >= low - 1e-9 && score <= high + 1e-9, qPrintable(QString::number(score)));
    QCOMPARE(lookalike::pageScore(after, before), score);
}

void TstRtfLookAlike::savedFileLooksTheSame_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &rel : m_files)
        QTest::newRow(qPrintable(rel)) << rel;
}

void TstRtfLookAlike::savedFileLooksTheSame()
{
    QFETCH(QString, file);
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it");
    renderOnce();
    if (QTest::currentTestFailed())
        return;
    const QString pdf = m_dir.filePath(QStringLiteral("pdf/")) + flatName(file);
    QVERIFY2(QFileInfo::exists(pdf + QStringLiteral(".pdf")) && QFileInfo::exists(pdf + QStringLiteral(".saved.pdf")),
             qPrintable(QStringLiteral("LibreOffice rendered no PDF: ") + m_sofficeLog));
    const lookalike::Comparison c = lookalike::comparePdfs(pdf + QStringLiteral(".pdf"), pdf + QStringLiteral(".saved.pdf"));
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    qInfo("pages %d -> %d, look %.3f", c.pagesBefore, c.pagesAfter, c.score);
    QCOMPARE(c.pagesAfter, c.pagesBefore);
    QVERIFY2(c.score >= kMinScore, qPrintable(QStringLiteral("look %1, under %2").arg(c.score).arg(kMinScore)));
}

WRENPAD_CODEC_TEST_MAIN(TstRtfLookAlike)

#include "tst_rtf_lookalike.moc"
