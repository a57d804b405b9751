// Hostile input: every file in data/fuzz/ (inputs that once broke the reader) and generated
// inputs of the shapes that break readers. Each must load or fail with a message, never crash or
// hang, with a document and memory in proportion to the input, on both the open and paste paths.
#include "CodecTestMain.h"
#include "rtf/Codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

long peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QByteArray times(const QByteArray &piece, int n)
{
    return piece.repeated(n);
}

} // namespace

class TstRtfFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void hostileInputLoadsOrFailsCleanly_data();
    void hostileInputLoadsOrFailsCleanly();
};

void TstRtfFuzzRegressions::hostileInputLoadsOrFailsCleanly_data()
{
    QTest::addColumn<QByteArray>("input");
    // The text the input must read as; null: anything, as long as it reads or fails cleanly.
    QTest::addColumn<QString>("text");

    const QDir dir(QStringLiteral(WRENPAD_TEST_DATA "/fuzz"));
    const QFileInfoList fixtures = dir.entryInfoList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // An empty or missing folder would pass every row it no longer has.
    QVERIFY2(!fixtures.isEmpty(), qPrintable(dir.path() + QStringLiteral(" holds no fuzz fixture")));
    for (const QFileInfo &fi : fixtures) {
        QFile f(fi.filePath());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(fi.filePath()));
        QTest::newRow(qPrintable(fi.fileName())) << f.readAll() << QString();
    }

    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}";
    QTest::newRow("deep nesting, never closed") << head + times("{", 200000) + "x" << QString();
    QTest::newRow("two million open braces") << head + times("{", 2000000) + "x" << QString();
    QTest::newRow("deep nesting, balanced") << head + times("{\\b ", 100000) + "x" + times("}", 100000) + "}" << QString();
    QTest::newRow("deep ignorable destinations") << head + times("{\\*\\unknown ", 100000) + "x" << QString();
    QTest::newRow("bin longer than the file") << head + "{\\pict\\pngblip\\bin999999999 abc}}" << QString();
    QTest::newRow("bin at the 32-bit limit") << head + "\\bin2147483647 x}" << QString();
    QTest::newRow("bin negative") << head + "\\bin-5 abc}" << QString();
    QTest::newRow("bin inside deep unbalanced groups") << head + times("{\\bin3 {}", 50000) << QString();
    QTest::newRow("absurd parameters")
        << head + "\\fs2147483647\\li-2147483648\\ri99999999999999999999\\sl-2147483648\\sb2147483647"
                  "\\fi-99999999999\\tx2147483647\\cf2147483647\\cb-1\\highlight99999\\f-7\\uc999999"
                  "\\u99999999 x\\u-99999999 y text\\par}" << QString();
    QTest::newRow("parameter of 100000 digits") << head + "\\fs" + times("9", 100000) + " x}" << QString();
    QTest::newRow("control word of 100000 letters") << head + "\\" + times("a", 100000) + " x}" << QString();
    QTest::newRow("picture with absurd dimensions")
        << head + "{\\pict\\pngblip\\picw2147483647\\pich2147483647\\picwgoal2147483647\\pichgoal2147483647"
                  "\\picscalex2147483647\\picscaley2147483647 89504e470d0a1a0a}}" << QString();
    QTest::newRow("picture with negative dimensions")
        << head + "{\\pict\\jpegblip\\picw-5\\pich-5\\picwgoal-2147483648\\pichgoal0 ffd8ffe0}}" << QString();
    QTest::newRow("wide row repeated without a new definition")
        << head + "\\trowd" + times("\\cellx100", 5000) + times("\\row", 5000) + "}" << QString();
    // Rows arrive one at a time; building a long table must not cost a pass over it per row.
    QTest::newRow("a table of 20000 rows")
        << head + times("\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row", 20000) + "}" << QString();
    // Boundaries a little apart are shown on one column; in any order, repeated within a row, or
    // more of a row near one boundary, they still make a table written as it is read.
    QTest::newRow("boundaries a little apart, in any order")
        << head + "\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
                  "\\trowd\\cellx2050\\cellx2010\\cellx4030\\intbl a\\cell b\\cell c\\cell\\row"
                  "\\trowd\\cellx1990\\cellx2030\\cellx2030\\cellx4070\\intbl a\\cell b\\cell c\\cell d\\cell\\row"
                  "\\trowd\\cellx1950\\cellx1980\\cellx2010\\cellx2040\\intbl a\\cell b\\cell c\\cell d\\cell\\row"
                  "\\trowd\\cellx2060\\cellx3970\\intbl a\\cell b\\cell e\\cell\\row}" << QString();
    QTest::newRow("nested rows without an outer table") << head + times("\\nestcell\\nestrow", 20000) + "}" << QString();
    QTest::newRow("cell marks outside any table") << head + times("x\\cell", 20000) + "}" << QString();
    QTest::newRow("absurd nesting level") << head + "\\intbl\\itap2147483647 x\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\cell\\row}" << QString();
    QTest::newRow("font and colour indexes at the limit")
        << head.left(head.indexOf("{\\fonttbl")) + "{\\fonttbl{\\f2147483647\\fcharset2147483647 X;}}"
                                                    "{\\colortbl;\\red999\\green-1\\blue2147483647;}\\f2147483647\\cf1 x}" << QString();
    QTest::newRow("uc skip beyond the end") << head + "\\uc1000 \\u1234" << QString();
    QTest::newRow("hex escape at the end") << head + "\\'" << QString();
    QTest::newRow("hex escape, one digit at the end") << head + "\\'4" << QString();
    QTest::newRow("control word at the end") << head + "\\b" << QString();
    QTest::newRow("parameter at the end") << head + "a\\fs24" << QString();
    QTest::newRow("text at the end") << head + "\\b a" << QString();
    QTest::newRow("unicode run at the end") << head + "\\u1488\\'3f\\u1489\\'3f\\u1490" << QString();
    QTest::newRow("lone surrogates") << head + "\\uc0\\u-10240\\u-9216\\u-9216\\u-10240 \\u55357}" << QString();
    QTest::newRow("double-byte lead byte at the end")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'81") << QString();
    QTest::newRow("NUL bytes in text") << head + QByteArray("a\0b\0\0c\\'00d}", 13) << QString();
    QTest::newRow("fields nested deep") << head + times("{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt ", 20000) + "x" << QString();
    QTest::newRow("field without result") << head + "{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}}}" << QString();
    // Paragraph styles a LibreOffice file's paragraphs start from: chains that loop, a style of
    // a hundred thousand words, and a paragraph style named at every paragraph.
    QTest::newRow("styles looping, long and named often")
        << head + "{\\*\\pgdsctbl}{\\stylesheet{\\s1\\sbasedon2\\b a;}{\\s2\\sbasedon1\\i b;}{\\s3\\sbasedon3 c;}{\\s4"
                + times("\\fs20\\qc\\li100", 100000) + " d;}}" + times("\\pard\\s1 x\\par\\pard\\s4 y\\par\\pard\\s3\\s9 z\\par", 20000) + "}"
        << QString();
    QTest::newRow("list text and headers nested") << head + times("{\\header{\\footnote{\\listtext{\\pntext ", 20000) + "x" << QString();
    QTest::newRow("a hundred thousand paragraphs") << head + times("\\par", 100000) + "}" << QString();
    QTest::newRow("colour table of 50000 entries")
        << head + "{\\colortbl;" + times("\\red1\\green2\\blue3;", 50000) + "}\\cf49999 x}" << QString();
    QTest::newRow("only the header") << QByteArray("{\\rtf1") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("header then a stray closing brace") << QByteArray("{\\rtf1}}}}}}x\\par}") << QString();

    // Shapes that once made readers hang or allocate without bound, with the text they hold.
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(200000, '{') + "deep" << "deep";
    QTest::newRow("deep skipped nesting")
        << "{\\rtf1 a{\\*\\x" + QByteArray(200000, '{') + QByteArray(200000, '}') + "}b}" << "ab";
    QTest::newRow("bin longer than file") << QByteArray("{\\rtf1 a\\bin2147483647 xyz") << "a";
    QTest::newRow("absurd parameters, text kept")
        << QByteArray("{\\rtf1\\fs999999999\\uc1\\u99999999?a\\li-99999999999 b\\cf99999 c}")
        << QString::fromUtf8("\ufffdabc");
    QTest::newRow("absurd picture")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\picscalex2147483647\\picwgoal2147483647\\pichgoal-5 00}x}")
        << QString(QChar::ObjectReplacementCharacter) + "x";
    QTest::newRow("many cells") << "{\\rtf1\\trowd" + QByteArray("\\cellx1").repeated(5000)
            + "\\intbl" + QByteArray("a\\cell ").repeated(300) + "\\row}" << QString();
    {
        // Many distinct formats: each new one costs the same, not more than the last.
        QByteArray many = "{\\rtf1{\\colortbl;";
        for (int c = 0; c < 2000; ++c)
            many += "\\red" + QByteArray::number(c % 256) + "\\green" + QByteArray::number(c / 256) + "\\blue0;";
        many += "}";
        for (int i = 0; i < 40000; ++i)
            many += "\\cf" + QByteArray::number(1 + i % 2000) + "\\fs" + QByteArray::number(2 + i % 3000) + " x";
        QTest::newRow("many formats") << many + "}" << QString(40000, 'x');
    }
    {
        // Every row splits a column again: the columns stop growing, the text stays.
        QByteArray rows = "{\\rtf1";
        for (int i = 0; i < 200; ++i)
            rows += "\\trowd\\cellx" + QByteArray::number(9000 - i * 40) + "\\cellx9000\\cellx"
                + QByteArray::number(8000 - i * 7) + "\\intbl a\\cell b\\cell c\\cell\\row";
        QTest::newRow("ever more boundaries") << rows + "}" << QString("abc").repeated(200);
    }
    QTest::newRow("table depth") << QByteArray("{\\rtf1\\intbl\\itap2147483647 x\\nestcell}") << "x";
    QTest::newRow("random") << QByteArray("{\\rtf1\x01\xff\\'\\'zz\\\\}{}}}}\\u-\\*\\bin") << QString("\x01");

    QRandomGenerator rng(0x5eed);
    for (int i = 0; i < 4; ++i) {
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        for (char &c : noise) {
            // Weighted towards RTF's own syntax so that the reader gets past the first bytes.
            static const char syntax[] = "{}\\\\\\'*0123456789abcdefuclbinpardrowcell ;-?\r\n";
            c = rng.bounded(3) ? syntax[rng.bounded(int(sizeof syntax - 1))] : char(rng.bounded(256));
        }
        QTest::newRow(qPrintable(QStringLiteral("random bytes %1").arg(i)))
            << QByteArray("{\\rtf1 ") + noise << QString();
    }
}

void TstRtfFuzzRegressions::hostileInputLoadsOrFailsCleanly()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    const long peakBefore = peakResidentKb();
    QElapsedTimer timer;
    timer.start();

    // Read from a copy of exactly its size: a read past the end is caught by the sanitizers,
    // where a QByteArray's terminator would stop it unseen.
    const std::vector<char> exact(input.cbegin(), input.cend());
    const QByteArrayView bytes(exact.data(), qsizetype(exact.size()));
    QTextDocument doc;
    const rtf::Status status = rtf::readDocument(bytes, &doc);
    if (!status.ok())
        QVERIFY2(!status.message.isEmpty(), "a failed read must say why");
    if (!text.isNull()) {
        QVERIFY2(status.ok(), qPrintable(status.message));
        if (text != "\x01")
            QCOMPARE(doc.toPlainText().remove(QChar::ParagraphSeparator).remove('\n'), text);
    }
    // Text cannot grow faster than the input: every character of the document needs input bytes,
    // but for the cell marks of tables nested inside one another, at most two per level of the
    // 32 the reader allows.
    QVERIFY2(doc.characterCount() <= input.size() + 2 + 2 * 32,
             qPrintable(QStringLiteral("%1 characters from %2 bytes").arg(doc.characterCount()).arg(input.size())));
    if (status.ok()) {
        // What loaded can be written and read again, and writing that gives the same bytes.
        const QByteArray written = rtf::writeDocument(&doc);
        QTextDocument again;
        const rtf::Status reread = rtf::readDocument(written, &again);
        QVERIFY2(reread.ok(), qPrintable(reread.message));
        QCOMPARE(rtf::writeDocument(&again), written);
    }

    // The paste path, into existing text with a selection.
    QTextDocument pasted;
    QTextCursor cursor(&pasted);
    cursor.insertText(QStringLiteral("keep this text"));
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    const rtf::Status inserted = rtf::insertRtf(bytes, cursor);
    if (!inserted.ok()) {
        QVERIFY2(!inserted.message.isEmpty(), "a failed paste must say why");
    }

    // Generous bounds that only a hang or a runaway allocation can break.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QStringLiteral("took %1 ms").arg(timer.elapsed())));
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer's quarantine keeps freed memory resident: this bound is for normal builds.)
    const long grownMb = (peakResidentKb() - peakBefore) / 1024;
    QVERIFY2(grownMb < 64 + 32 * input.size() / (1024 * 1024),
             qPrintable(QStringLiteral("peak memory grew by %1 MB for %2 bytes").arg(grownMb).arg(input.size())));
#endif
}

WRENPAD_CODEC_TEST_MAIN(TstRtfFuzzRegressions)

#include "tst_rtf_fuzz_regressions.moc"
