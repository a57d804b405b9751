// The converter wrenpad-rtf: its arguments and plain text in process, everything else by running
// the built program the way a script does, without a display or a runtime folder.
#include "CodecTestMain.h"
#include "Formats.h"
#include "LongList.h"
#include "Options.h"
#include "rtf/Codec.h"
#include "rtf/Dump.h"
#include "core/Kept.h"
#include "rtf/Outline.h"
#include "rtf/PlainText.h"
#include "WrenpadVersion.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>
#include <sys/stat.h>

namespace {

// A bold word, a numbered and a bulleted list, and a two-by-two table.
const QByteArray sampleRtf =
    "{\\rtf1\\ansi"
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\li720}\\listid1}{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}"
    "\\li720}\\listid2}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}\n"
    "\\pard Hello {\\b world}\\par\n"
    "\\pard\\ls1 first\\par second\\par\n"
    "\\pard\\ls2 apple\\par\n"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl one\\cell two\\cell\\row\n"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl three\\cell four\\cell\\row\n"
    "\\pard after\\par}";

// Red text and a small PNG picture.
QByteArray pictureRtf()
{
    // The size and colour are checked again in htmlPicturesInsideOrBeside(), which expects 4 by 3
    // pixels and pure blue at (1, 1). PNG loses nothing, so the pixel can be compared exactly.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // RTF carries picture data as hexadecimal digits, hence toHex(). The colour table opens with
    // an empty entry, so \cf1 is the red after it: 192 is c0, which the HTML row of formats_data()
    // expects as #c00000.
    return "{\\rtf1\\ansi{\\colortbl;\\red192\\green0\\blue0;}\\pard {\\cf1 red} "
           "{\\pict\\pngblip\\picw4\\pich3 " + png.toHex() + "}\\par}";
}

// What one run of the converter left behind. An exit code of -1 means that it did not start or did
// not end in time, -2 that it crashed, and anything else is its own code, so a test that compares
// exitCode fails on the first two as well.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// As a script runs it: no display, no runtime folder, no platform chosen.
Result runTool(const QStringList &args, const QByteArray &input = QByteArray(),
               const QString &workDir = QString(), const QString &paperLocale = QString())
{
    // On the early returns below the process may still be running. Its destructor kills it and
    // waits for it, so a hung converter does not outlive the test.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LC_PAPER, and LC_PAPER outranks LANG. All three go first, so that the LANG
    // set below alone decides the locale, and with it the paper size the system would suggest.
    for (const char *name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                             "LC_ALL", "LC_PAPER", "LANG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), paperLocale.isEmpty() ? QStringLiteral("C.UTF-8") : paperLocale);
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(WRENPAD_RTF_TOOL), args);
    Result r;
    if (!p.waitForStarted(30000))
        return r;
    // The input is only queued here and is sent while waiting. Closing the channel is what lets a
    // converter reading "-" see the end of its input; with no input given it sees the end at once.
    p.write(input);
    p.closeWriteChannel();
    // QProcess gathers both output streams while it waits, so a large output cannot fill a pipe
    // and block the converter before the streams are read below.
    if (!p.waitForFinished(60000))
        return r;
    // exitCode() means something only after a normal exit, so a crash gets a value of its own.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Another program's output on stdout, or a note of its failure.
QByteArray runHelper(const QString &program, const QStringList &args)
{
    // A missing program is reported as if it were output. The caller's comparison then fails and
    // prints the reason, with no separate error path through readable() and the tests.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return "MISSING " + program.toUtf8() + " (scripts/install-deps.sh installs it)";
    QProcess p;
    p.start(path, args);
    // What the program wrote to standard output is dropped on failure; its error text takes that
    // place. A program that runs longer than a minute counts as failed too.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "FAILED " + program.toUtf8() + ": " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

// False also when only part of the bytes was taken, so QVERIFY around it covers the whole write.
// An existing file is emptied first. The folder has to exist, which is why tests call mkdir()
// before writing into one.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives a note with its path, not an empty array, so a missing output
// can be told from an empty one in a failed comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("MISSING " + path.toUtf8());
}

// What a format's output says, as text that a test can look into.
QString readable(const QString &format, const QString &file)
{
    // The "-" makes pdftotext write to standard output, which runHelper() returns.
    if (format == u"pdf")
        return QString::fromUtf8(runHelper(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
    // An ODT file is a zip archive. Its body is in content.xml, so what the tests search is raw
    // XML with its tags.
    if (format == u"odt")
        return QString::fromUtf8(runHelper(QStringLiteral("unzip"), {QStringLiteral("-p"), file,
                                                                     QStringLiteral("content.xml")}));
    const QByteArray bytes = readFile(file);
    // RTF is read back with the library and dumped, so the tests check what the document says and
    // not how the codes are spelled. A reading error becomes text and shows up in the failed
    // search.
    if (format == u"rtf") {
        QTextDocument doc;
        const rtf::Status s = rtf::readDocument(bytes, &doc);
        return s.ok() ? rtf::dump(doc, false) : "ERROR " + s.message;
    }
    // Plain text, HTML, Markdown and the dump are text already.
    return QString::fromUtf8(bytes);
}

// Every RTF file of the fixture corpus, in a steady order.
QStringList corpusFiles()
{
    QDirIterator it(QStringLiteral(WRENPAD_CORPUS_DIR), {QStringLiteral("*.rtf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // A directory walk promises no order. Sorting keeps the test rows and the batch's list of
    // inputs the same from one machine to the next.
    files.sort();
    return files;
}

} // namespace

// Qt Test runs the private slots in the order they stand here. Where a slot has a twin ending in
// _data, the twin runs first and the slot then runs once for each row it made. QVERIFY and
// QCOMPARE return from the function they stand in, so a failure ends that row only.
class tst_WrenpadRtf : public QObject {
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void plainText_data();
    void plainText();
    void formats_data();
    void formats();
    void longListIsOneList_data();
    void longListIsOneList();
    void pdfPaperIsTheFilesOwn_data();
    void pdfPaperIsTheFilesOwn();
    void standardInputAndOutput();
    void outputFileAndFolder();
    void outputReplacesWhatWasThere_data();
    void outputReplacesWhatWasThere();
    void htmlPicturesInsideOrBeside_data();
    void htmlPicturesInsideOrBeside();
    void batchWithOneBadFileConvertsTheOthers();
    void batchShowsProgressOnlyOnATerminal();
    void failures_data();
    void failures();
    void helpAndVersion();
    void markdownReadsBackAsTheSameStructure_data();
    void markdownReadsBackAsTheSameStructure();
    void batchOnWorkers_data();
    void batchOnWorkers();
    void parallelBatchMatchesOneAtATime();
};

void tst_WrenpadRtf::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");  // "format from o d inputs", or "error: <part of it>"
    // The summary is made a QString here, because the column was declared as one and QFETCH needs
    // the exact type.
    auto row = [](const char *tag, const QStringList &args, const char *expected) {
        QTest::newRow(tag) << args << QString::fromUtf8(expected);
    };
    row("one file", {"text", "a.rtf"}, "text - - - a.rtf");
    row("options after the files", {"pdf", "a.rtf", "b.rtf", "-d", "out"}, "pdf - - out a.rtf,b.rtf");
    // The kind given with --from is printed as the number of its enum value, 2 for Markdown here
    // and 1 for HTML below. Reordering that enum changes these rows.
    row("glued values", {"rtf", "-oout.rtf", "--from=markdown", "a.md"}, "rtf 2 out.rtf - a.md");
    row("separate --from", {"rtf", "--from", "html", "-"}, "rtf 1 - - -");
    row("-- ends the options", {"text", "--", "-x.rtf"}, "text - - - -x.rtf");
    // The summary prints "-" both for an output of "-" and for none at all. What this row shows is
    // that the request is accepted, while "pdf to a terminal" below is an error without it.
    row("pdf to standard output on request", {"pdf", "-o", "-", "a.rtf"}, "pdf - - - a.rtf");
    row("nothing", {}, "error: no format given");
    row("unknown format", {"to-pdf", "a.rtf"}, "error: unknown format 'to-pdf'");
    row("no input", {"text"}, "error: no input file given");
    row("-o and -d", {"text", "-o", "x", "-d", "y", "a.rtf"}, "error: -o and -d exclude");
    row("-o with two inputs", {"text", "-o", "x", "a.rtf", "b.rtf"}, "error: -o takes one input");
    row("two inputs to stdout", {"text", "a.rtf", "b.rtf"}, "error: several inputs need -d");
    row("pdf to a terminal", {"pdf", "a.rtf"}, "error: pdf needs -o OUT or -d DIR");
    row("odt to a terminal", {"odt", "a.rtf"}, "error: odt needs -o OUT or -d DIR");
    row("--from for text", {"text", "--from", "html", "a.html"}, "error: --from applies to the rtf");
    row("unknown --from", {"rtf", "--from", "doc", "a"}, "error: unknown input kind 'doc'");
    // With -d each output is named after its input, and standard input offers no name to use.
    row("stdin with -d", {"text", "-d", "out", "-"}, "error: standard input has no name");
    row("unknown option", {"text", "-x", "a.rtf"}, "error: unknown option '-x'");
    row("-o without a value", {"text", "a.rtf", "-o"}, "error: -o needs a value");
    row("empty --from=", {"rtf", "--from=", "a"}, "error: --from needs a value");
    // The j and t part appears when either value differs from its default. This row and the next
    // both change the timeout from 60, so the part is there whatever the number of cores.
    row("jobs and timeout", {"text", "-j", "3", "--timeout=2.5", "-d", "o", "a", "b"},
        "text - - o a,b j3 t2.5");
    // Zero is a valid timeout, unlike a negative one or a word, which the rows below expect to be
    // refused.
    row("glued jobs, no timeout", {"text", "-j2", "--timeout", "0", "a"}, "text - - - a j2 t0");
    row("no jobs", {"text", "-j", "0", "a"}, "error: -j needs a whole number of at least 1, not '0'");
    row("jobs in words", {"text", "-j", "many", "a"}, "error: -j needs a whole number");
    row("negative timeout", {"text", "--timeout", "-1", "a"}, "error: --timeout needs seconds, not '-1'");
    row("timeout in words", {"text", "--timeout=soon", "a"}, "error: --timeout needs seconds");
    // Help is expected although the format and the option are both unknown, so the request for
    // help has to win over errors found before and after it.
    row("--help wins", {"bogus", "--help", "-x"}, "help");
    row("--version wins", {"--version"}, "version");
}

void tst_WrenpadRtf::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const converter::ParsedArguments parsed = converter::parseArguments(args);
    const converter::Options &o = parsed.options;
    QString actual;
    // The error is looked at first: a row that expects "help" therefore also shows that no error
    // was set along with it.
    if (!parsed.error.isEmpty())
        actual = "error: " + parsed.error;
    else if (o.help)
        actual = "help";
    else if (o.version)
        actual = "version";
    else
        actual = QStringList{o.format, o.from ? QString::number(int(*o.from)) : "-",
                             o.output.isEmpty() ? "-" : o.output,
                             o.directory.isEmpty() ? "-" : o.directory, o.inputs.join(',')}
                     .join(' ');
    // Jobs and timeout only when they differ from the defaults: the cores, and a minute.
    if (!o.help && !o.version && parsed.error.isEmpty()
        && (o.jobs != qMax(1, QThread::idealThreadCount()) || o.timeout != 60))
        actual += QStringLiteral(" j%1 t%2").arg(o.jobs).arg(o.timeout);
    // An error row gives only the beginning of the message, so the wording after it is free to
    // change. The other rows have to match to the last character.
    if (expected.startsWith("error: "))
        QVERIFY2(actual.startsWith(expected), qPrintable(actual));
    else
        QCOMPARE(actual, expected);
}

void tst_WrenpadRtf::plainText_data()
{
    // The number picks a case of the switch in plainText(). A QTextDocument cannot be copied into
    // a row, so the test builds it there.
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("expected");
    QTest::newRow("numbered list") << 0 << "    1. a\n    2. b";
    QTest::newRow("nested bullets") << 1 << "    \u2022 a\n        \u25e6 b\n    \u2022 c";
    // The merged cell covers the first column of both rows. Its text comes once, and the second
    // line starts with a tab to keep the columns in place.
    QTest::newRow("table, merged cell once") << 2 << "x\tone\ttwo\n\tthree\tfour";
    QTest::newRow("cell paragraphs share its line") << 3 << "a b\tc";
    QTest::newRow("hidden text, deleted text and pictures") << 4 << "seen";
    // Five paragraphs, "a, line break, b", empty, "c", empty and empty, are joined by four
    // newlines, with none after the last. The line break inside the first gives the one more
    // newline between a and b.
    QTest::newRow("line break, empty paragraphs") << 5 << "a\nb\n\nc\n\n";
}

void tst_WrenpadRtf::plainText()
{
    QFETCH(int, shape);
    QFETCH(QString, expected);
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextListFormat lf;
    switch (shape) {
    case 0:
        lf.setStyle(QTextListFormat::ListDecimal);
        c.createList(lf);
        c.insertText("a");
        c.insertBlock();
        c.insertText("b");
        break;
    case 1: {
        lf.setStyle(QTextListFormat::ListDisc);
        // The outer list is kept by pointer, because after the nested list the cursor has no way
        // back to it other than add().
        QTextList *outer = c.createList(lf);
        c.insertText("a");
        QTextListFormat inner;
        inner.setStyle(QTextListFormat::ListCircle);
        // A list format starts at indent 1. Indent 2 puts the inner item eight spaces in, where
        // the outer items have four.
        inner.setIndent(2);
        c.insertList(inner);
        c.insertText("b");
        // The new paragraph continues the inner list. add() moves it to the outer one, so c
        // becomes the second item there and not a second inner item.
        c.insertBlock();
        outer->add(c.block());
        c.insertText("c");
        break;
    }
    case 2: {
        QTextTable *t = c.insertTable(2, 3);
        // Two rows by one column, from the top left cell.
        t->mergeCells(0, 0, 2, 1);
        // The texts run row by row: index 4 is row 4 / 3 = 1, column 4 % 3 = 1. Index 3 would be
        // row 1, column 0, which the merge has covered; cellAt() gives the merged cell there, and
        // a text would land beside the x. Hence the null pointer.
        const char *texts[] = {"x", "one", "two", nullptr, "three", "four"};
        for (int i = 0; i < 6; ++i)
            if (texts[i])
                t->cellAt(i / 3, i % 3).firstCursorPosition().insertText(texts[i]);
        break;
    }
    case 3: {
        QTextTable *t = c.insertTable(1, 2);
        // The first cell gets two paragraphs. A newline between them would break the table row, so
        // the expected text has a space there.
        QTextCursor cell = t->cellAt(0, 0).firstCursorPosition();
        cell.insertText("a");
        cell.insertBlock();
        cell.insertText("b");
        t->cellAt(0, 1).firstCursorPosition().insertText("c");
        break;
    }
    case 4: {
        QTextCharFormat hidden;
        // The properties are set by hand, so this case tests plainText() alone, without the RTF
        // reader.
        hidden.setProperty(rtf::HiddenProperty, true);
        c.insertText("see");
        c.insertText("never", hidden);
        QTextCharFormat deleted;
        deleted.setProperty(rtf::DeletedProperty, true);
        c.insertText("struck out", deleted);
        // insertText() without a format takes over the format before the cursor. The picture
        // therefore also separates the last n from the deleted run; directly after that run the n
        // would be marked deleted as well and drop out of "seen".
        c.insertImage(QStringLiteral("pict:1"));
        c.insertText(QStringLiteral("n"));
        break;
    }
    case 5:
        // U+2028 is the line break inside a paragraph, so this stays one block while the output
        // has two lines.
        c.insertText(QStringLiteral("a\u2028b"));
        c.insertBlock();
        c.insertBlock();
        c.insertText("c");
        c.insertBlock();
        c.insertBlock();
        break;
    }
    QCOMPARE(rtf::plainText(doc), expected);
}

void tst_WrenpadRtf::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("inputName");  // its extension says what it is
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("expected");  // each in the readable output
    // Only the number of entries is compared with the converter's formats. A format added to the
    // converter stops this function here until the list has grown with it.
    const QStringList extensions{"txt", "html", "md", "odt", "pdf", "rtf", "dump.txt"};
    QCOMPARE(int(converter::formats().size()), extensions.size());  // a row for each format
    QTest::newRow("text from rtf") << "text" << "in.rtf" << sampleRtf
        << QStringList{"Hello world\n    1. first\n    2. second\n    \u2022 apple\n"
                       "one\ttwo\nthree\tfour\nafter\n"};
    // Labels as the list table gives them, as on paper: the parent's number, a dash bullet.
    QTest::newRow("text from rtf, list labels") << "text" << "in.rtf"
        << QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li720}"
                      "{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}\\li1440}\\listid1}"
                      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8211 ?;}\\li720}\\listid2}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
                      "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls2 c\\par}")
        << QStringList{"    1. a\n        1.1. b\n    \u2013 c\n"};
    // WordPad's numbers: the text around them in \pntxtb and \pntxta.
    QTest::newRow("text from rtf, WordPad numbers") << "text" << "in.rtf"
        << QByteArray("{\\rtf1\\pard{\\pntext 1)\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta)}}a\\par"
                      "{\\pntext 2)\\tab}b\\par\\pard{\\pntext (a)\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pnlcltr"
                      "{\\pntxtb (}{\\pntxta )}}c\\par}")
        << QStringList{"    1) a\n    2) b\n    (a) c\n"};
    // Older numbering under a list number no table defines: the numbering goes on through
    // the paragraphs that keep it, as Word shows them.
    QTest::newRow("text from rtf, \\pn under an unknown \\ls") << "text" << "in.rtf"
        << QByteArray("{\\rtf1\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta .}}\\ls3 a\\par b\\par}")
        << QStringList{"    1. a\n    2. b\n"};
    // A PNG cut off after its signature: nothing on stderr.
    QTest::newRow("text from rtf, cut-off picture") << "text" << "in.rtf"
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}b\\par}") << QStringList{"ab"};
    // Hidden text and the deleted text of a tracked change are not seen: "ab" comes out whole.
    const QByteArray unseen("{\\rtf1 a{\\v hidden}{\\deleted gone}b\\par}");
    QTest::newRow("text from rtf, text not seen") << "text" << "in.rtf" << unseen << QStringList{"ab"};
    QTest::newRow("markdown from rtf, text not seen") << "markdown" << "in.rtf" << unseen << QStringList{"ab"};
    // The angle brackets on both sides show that a and b stand in one run, with no tag left where
    // the unseen text was.
    QTest::newRow("html from rtf, text not seen") << "html" << "in.rtf" << unseen << QStringList{">ab<"};
    // The list item is matched in two pieces, since the HTML may carry attributes between the tag
    // name and the text.
    QTest::newRow("html from rtf") << "html" << "in.rtf" << sampleRtf
        << QStringList{"font-weight:700;\">world</span>", "<li", ">first</li>", "<table", ">four</"};
    // The converter is run with -d here, so the picture is a file beside the page, named after the
    // page with a number: in.html refers to in-1.png.
    QTest::newRow("html pictures beside") << "html" << "in.rtf" << pictureRtf()
        << QStringList{"color:#c00000;\">red</span>", "<img src=\"in-1.png\""};
    // A Markdown table needs a header row, so the first row of the RTF table takes that place.
    QTest::newRow("markdown from rtf") << "markdown" << "in.rtf" << sampleRtf
        << QStringList{"Hello **world**", "1. first\n2. second\n- apple", "| one | two |\n| --- | --- |\n| three | four |"};
    QTest::newRow("odt from rtf") << "odt" << "in.rtf" << sampleRtf
        << QStringList{"world</text:span>", "<text:list", "first", "<table:table-cell", "four"};
    QTest::newRow("pdf from rtf") << "pdf" << "in.rtf" << sampleRtf
        << QStringList{"Hello world", "second", "apple", "three", "four", "after"};
    // The output is read back and shown as a dump. In it -4 and -1 are Qt's list style values for
    // decimal numbers and for discs, and the cell positions count from zero, so four is at (1,1).
    QTest::newRow("rtf from rtf") << "rtf" << "in.rtf" << sampleRtf
        << QStringList{"Hello {b|world}", "<list-4.1>second", "<list-1.1>apple", "T1(1,1) four"};
    QTest::newRow("dump from rtf") << "dump" << "in.rtf" << sampleRtf
        << QStringList{"Hello {b|world}\n<list-4.1>first\n<list-4.1>second\n<list-1.1>apple\n"
                       "T1(0,0) one\nT1(0,1) two\nT1(1,0) three\nT1(1,1) four\nafter\n"};
    // The two bytes c3 b6 are one character in UTF-8 and have to arrive as U+00F6, not as two
    // Latin-1 letters.
    QTest::newRow("rtf from html") << "rtf" << "in.html"
        << QByteArray("<meta charset=\"utf-8\"><p>Hell\xc3\xb6 <b>world</b></p><ol><li>first</li></ol>")
        << QStringList{"Hell\u00f6 {b|world}", "<list-4.1>first"};
    QTest::newRow("rtf from markdown") << "rtf" << "notes.md"
        << QByteArray("# Notes\n\nHello **world**\n\n- apple\n- pear\n")
        << QStringList{"Notes", "Hello {b|world}", "<list-1.1>pear"};
    // The input looks like RTF but its name ends in .txt, and the extension decides. The codes
    // have to come back as visible text, with no bold run.
    QTest::newRow("rtf from plain text") << "rtf" << "in.txt" << QByteArray("{\\rtf1 \\b x}\nnext")
        << QStringList{"{\\rtf1 \\b x}\nnext"};
}

void tst_WrenpadRtf::formats()
{
    QFETCH(QString, format);
    QFETCH(QString, inputName);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(inputName), input));
    // Names are relative to the temporary folder, and "out" does not exist yet, so each row also
    // has the converter make it.
    const Result r = runTool({format, "-d", "out", inputName}, QByteArray(), dir.path());
    QCOMPARE(r.err, QString());  // no Qt warnings either
    QCOMPARE(r.exitCode, 0);
    const QString extension = converter::formatNamed(format)->extension;
    // completeBaseName() takes off the last extension only. notes.md converted to RTF is looked
    // for as out/notes.rtf, and the dump of in.rtf keeps its double extension.
    const QString out = dir.filePath("out/" + QFileInfo(inputName).completeBaseName() + "." + extension);
    const QString text = readable(format, out);
    // The parts are looked for one by one, so their order in the output is not checked. Where
    // order matters, a row gives one long part.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + "\n--- not in ---\n" + text));
}

// A list long enough to be read in pieces, with a paragraph in it: one list, numbered through.
void tst_WrenpadRtf::longListIsOneList_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("unexpected");
    // An item that started the count again would read "1. item 129". The four spaces before it
    // keep the check from depending on the digits of a larger number.
    QTest::newRow("text") << "text" << QStringList{"    151. item 151\n", "    300. item 300\n"}
                          << QStringList{"    1. item 129"};
    QTest::newRow("html") << "html" << QStringList{"<ol start=\"33\"", "<ol start=\"289\""}
                          << QStringList{"start=\"1\"", "start=\"301\""};
    // In Markdown a change from "1." to "1)" starts a new list, so ") item" in the output would
    // show that the list was broken in two. The paragraph after item 150 interrupts the list, and
    // the numbers still have to go on to 300.
    QTest::newRow("markdown") << "markdown" << QStringList{"150. item 150\n\na paragraph", "300. item 300"}
                              << QStringList{") item", "1. item 129"};
    // In ODF, text:continue-list names the list whose numbering goes on. The second piece has to
    // point back to list-L1, and an identifier list-L2 would mean a second list.
    QTest::newRow("odt") << "odt" << QStringList{"text:continue-list=\"list-L1\""}
                         << QStringList{"list-L2"};
}

void tst_WrenpadRtf::longListIsOneList()
{
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, unexpected);
    const QByteArray rtf = longListRtf();
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("in.rtf"), rtf));
    const Result r = runTool({format, "-d", "out", "in.rtf"}, QByteArray(), dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString text = readable(format, dir.filePath("out/in." + converter::formatNamed(format)->extension));
    // The whole text is searched; left(3000) only keeps the message of a failure short.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + "\n--- not in ---\n" + text.left(3000)));
    for (const QString &part : unexpected)
        QVERIFY2(!text.contains(part), qPrintable(part + "\n--- in ---\n" + text.left(3000)));
}

void tst_WrenpadRtf::pdfPaperIsTheFilesOwn_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("pageSize");  // as pdfinfo gives it
    // A file that gives no paper is on RTF's own, as word processors open it, whatever the locale.
    QTest::newRow("none given, United States") << "en_US.UTF-8" << QByteArray("{\\rtf1 Hello\\par}") << "612 x 792 pts (letter)";
    QTest::newRow("none given, Germany") << "de_DE.UTF-8" << QByteArray("{\\rtf1 Hello\\par}") << "612 x 792 pts (letter)";
    QTest::newRow("none given, C") << "C.UTF-8" << QByteArray("{\\rtf1 Hello\\par}") << "612 x 792 pts (letter)";
    // RTF measures paper in twips, twenty to a point: 11906 / 20 is about 595 and 16838 / 20 about
    // 842. The United States locale, whose own paper is Letter, must not override that.
    QTest::newRow("A4 given, United States") << "en_US.UTF-8"
                                             << QByteArray("{\\rtf1\\paperw11906\\paperh16838 Hello\\par}")
                                             << "595 x 842 pts (A4)";
}

void tst_WrenpadRtf::pdfPaperIsTheFilesOwn()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, pageSize);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    // The RTF comes in on standard input and the PDF goes to an absolute path, so the run needs no
    // working folder.
    const Result r = runTool({"pdf", "-o", pdf, "-"}, rtf, QString(), locale);
    QCOMPARE(r.exitCode, 0);
    const QString info = QString::fromUtf8(runHelper(QStringLiteral("pdfinfo"), {pdf}));
    // pdfinfo pads its labels to a fixed column, so the number of spaces is part of the match.
    QVERIFY2(info.contains("Page size:       " + pageSize), qPrintable(info));
    // Nothing but the text: no page number.
    QCOMPARE(readable("pdf", pdf).simplified(), QStringLiteral("Hello"));
}

void tst_WrenpadRtf::standardInputAndOutput()
{
    Result r = runTool({"text", "-"}, "{\\rtf1 Hello {\\b world}\\par}");
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("Hello world\n"));
    QCOMPARE(r.err, QString());

    // Standard input has no extension to tell its kind, so --from names it.
    r = runTool({"rtf", "--from", "markdown", "-"}, "Hello **world**\n");
    QCOMPARE(r.exitCode, 0);
    QTextDocument doc;
    // The RTF is judged by reading it back, so the test holds however the writer spells its codes.
    QVERIFY(rtf::readDocument(r.out, &doc).ok());
    QVERIFY2(rtf::dump(doc, false).contains("Hello {b|world}"), r.out.constData());

    // Binary formats reach standard output only when asked for by name.
    r = runTool({"pdf", "-o", "-", "-"}, "{\\rtf1 Hello\\par}");
    QCOMPARE(r.exitCode, 0);
    // A PDF file starts with these five characters. The check shows that no message got into the
    // stream ahead of the document.
    QVERIFY(r.out.startsWith("%PDF-"));
}

void tst_WrenpadRtf::outputFileAndFolder()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.rtf"), "{\\rtf1 alpha\\par}"));
    QVERIFY(writeFile(dir.filePath("b.rtf"), "{\\rtf1 beta\\par}"));

    Result r = runTool({"text", "-o", "one.txt", "a.rtf"}, QByteArray(), dir.path());
    QCOMPARE(r.exitCode, 0);
    // With -o the text goes to the file and standard output stays empty.
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(readFile(dir.filePath("one.txt")), QByteArray("alpha\n"));

    // The folder is made when missing; each output is named after its input.
    r = runTool({"html", "-d", "new/sub", "a.rtf", dir.filePath("b.rtf")}, QByteArray(), dir.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray());
    // One input was given by a relative and one by an absolute path. Only the last part of either
    // counts for the output's name, and both land in the new folder. entryList() sorts by name, so
    // the order is steady.
    QCOMPARE(QDir(dir.filePath("new/sub")).entryList(QDir::Files), QStringList({"a.html", "b.html"}));
    QVERIFY(readFile(dir.filePath("new/sub/b.html")).contains("beta"));
}

void tst_WrenpadRtf::outputReplacesWhatWasThere_data()
{
    QTest::addColumn<QStringList>("args");
    // This row writes out/a.txt alone. The other also converts b.rtf, whose output name is a link,
    // and that run takes the path through the workers.
    QTest::newRow("one input") << QStringList{"text", "-o", "out/a.txt", "a.rtf"};
    QTest::newRow("on workers") << QStringList{"text", "-j", "2", "-d", "out", "a.rtf", "b.rtf"};
}

// An output is replaced whole, keeps the permissions it had (a new one gets the usual ones),
// is written through a link to the file the link leads to, and leaves nothing else beside it.
void tst_WrenpadRtf::outputReplacesWhatWasThere()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.rtf"), "{\\rtf1 alpha\\par}"));
    QVERIFY(writeFile(dir.filePath("b.rtf"), "{\\rtf1 beta\\par}"));
    QVERIFY(QDir(dir.path()).mkdir("out"));
    // The old text is longer than the new "alpha", so writing over it without cutting it off would
    // leave a visible tail.
    QVERIFY(writeFile(dir.filePath("out/a.txt"), "an older and longer output"));
    // This is 0640, which differs from the 0644 a new file gets under the common umask of 022.
    // Permissions made afresh would then be noticed below.
    QVERIFY(QFile::setPermissions(dir.filePath("out/a.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(writeFile(dir.filePath("elsewhere.txt"), "old"));
    // On Unix this makes a symbolic link, so out/b.txt leads to a file in another folder.
    QVERIFY(QFile::link(dir.filePath("elsewhere.txt"), dir.filePath("out/b.txt")));

    const Result r = runTool(args, QByteArray(), dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(dir.filePath("out/a.txt")), QByteArray("alpha\n"));
    // stat() follows links and so gives the mode of the file itself. A failed call gives 0, which
    // matches none of the modes expected here.
    const auto mode = [&](const char *name) {
        struct stat st;
        return ::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    QCOMPARE(mode("out/a.txt"), 0640u);
    // Hidden files are listed too, since a leftover temporary file may start with a dot. The link
    // b.txt is there in both rows, converted or not.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"a.txt", "b.txt"}));
    if (args.contains("b.rtf")) {
        // The link has to survive as a link, with the new text in the file it leads to. Replacing
        // out/b.txt itself would leave "old" in elsewhere.txt.
        QVERIFY(QFileInfo(dir.filePath("out/b.txt")).isSymLink());
        QCOMPARE(readFile(dir.filePath("elsewhere.txt")), QByteArray("beta\n"));
    }

    // A new output gets what this process's umask leaves of read and write for all.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(runTool({"text", "-o", "new.txt", "a.rtf"}, QByteArray(), dir.path()).exitCode, 0);
    // The converter inherits the umask of this process. The mask can be read only by setting one,
    // so it was put back at once; with 022 the expected mode is 0666 without 0022, that is 0644.
    QCOMPARE(mode("new.txt"), 0666u & ~mask);

    // A conversion that fails leaves the older output as it was, and nothing beside it.
    QVERIFY(writeFile(dir.filePath("plain.rtf"), "plain words"));
    QCOMPARE(runTool({"text", "-o", "new.txt", "plain.rtf"}, QByteArray(), dir.path()).exitCode, 1);
    QCOMPARE(readFile(dir.filePath("new.txt")), QByteArray("alpha\n"));
    // The pattern also finds names with something before or after "new", and hidden ones, so a
    // temporary file named after the output would show up.
    QCOMPARE(QDir(dir.path()).entryList({"*new*"}, QDir::Files | QDir::Hidden), QStringList({"new.txt"}));
}

void tst_WrenpadRtf::htmlPicturesInsideOrBeside_data()
{
    QTest::addColumn<QStringList>("args");
    // An entry of pages and the entry of pictures at the same position belong together; the test
    // walks both lists with one index.
    QTest::addColumn<QStringList>("pages");     // the HTML written, by path in the folder
    QTest::addColumn<QStringList>("pictures");  // what each page's img refers to
    QTest::addColumn<QStringList>("files");     // every file in the folder afterwards
    // With -o the page holds the picture itself as a data URL, so page.html is the only file
    // added.
    QTest::newRow("one file") << QStringList{"html", "-o", "page.html", "my pic.rtf"} << QStringList{"page.html"}
        << QStringList{"data:image/png;base64,iVBORw0KGgo"} << QStringList{"b.rtf", "my pic.rtf", "page.html"};
    // The space in the name is percent-encoded in the page's reference but stays a space in the
    // file's name on disk.
    QTest::newRow("folder") << QStringList{"html", "-d", "out", "my pic.rtf"} << QStringList{"out/my pic.html"}
        << QStringList{"my%20pic-1.png"} << QStringList{"b.rtf", "my pic.rtf", "out/my pic-1.png", "out/my pic.html"};
    // On workers: each page's pictures are named after it.
    QTest::newRow("batch") << QStringList{"html", "-j", "2", "-d", ".", "my pic.rtf", "b.rtf"}
        << QStringList{"my pic.html", "b.html"} << QStringList{"my%20pic-1.png", "b-1.png"}
        << QStringList{"b-1.png", "b.html", "b.rtf", "my pic-1.png", "my pic.html", "my pic.rtf"};
}

void tst_WrenpadRtf::htmlPicturesInsideOrBeside()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("my pic.rtf"), pictureRtf()));
    QVERIFY(writeFile(dir.filePath("b.rtf"), pictureRtf()));
    const Result r = runTool(args, QByteArray(), dir.path());
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray html = readFile(dir.filePath(pages[i]));
        // There is no closing quote in the match, because for a data URL only its beginning is
        // given.
        QVERIFY2(html.contains("<img src=\"" + pictures[i].toUtf8()), html.constData());
        // A picture inside the page has no file to load, so the checks below apply to the rows
        // with files only.
        if (pictures[i].startsWith("data:"))
            continue;
        // The file the page names, beside it, is the picture.
        const QImage picture(QFileInfo(dir.filePath(pages[i])).dir().filePath(QUrl::fromPercentEncoding(pictures[i].toUtf8())));
        // A picture that could not be found or read is a null image of size 0 by 0, and fails
        // here.
        QCOMPARE(picture.size(), QSize(4, 3));
        QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::blue));
    }
    QStringList found;
    for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << QDir(dir.path()).relativeFilePath(it.next());
    // The expected lists are in the order of this sort, by character code: the hyphen comes before
    // the full stop, so "b-1.png" stands before "b.html".
    found.sort();
    QCOMPARE(found, files);
}

void tst_WrenpadRtf::batchWithOneBadFileConvertsTheOthers()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.rtf"), "{\\rtf1 alpha\\par}"));
    QVERIFY(writeFile(dir.filePath("bad.rtf"), "plain words"));
    QVERIFY(writeFile(dir.filePath("c.rtf"), "{\\rtf1 gamma\\par}"));
    const Result r = runTool({"text", "-d", "out", "a.rtf", "bad.rtf", "c.rtf"}, QByteArray(),
                             dir.path());
    // One failed input is enough for exit code 1, although the other two were converted.
    QCOMPARE(r.exitCode, 1);
    // One line for the bad file and none for the good ones.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith("wrenpad-rtf: bad.rtf: ") && r.err.contains("not an RTF document"),
             qPrintable(r.err));
    QCOMPARE(readFile(dir.filePath("out/a.txt")), QByteArray("alpha\n"));
    QCOMPARE(readFile(dir.filePath("out/c.txt")), QByteArray("gamma\n"));
    // The failed input leaves no file behind, not even an empty one.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList({"a.txt", "c.txt"}));
}

void tst_WrenpadRtf::batchShowsProgressOnlyOnATerminal()
{
    QTemporaryDir dir;
    const QStringList names{"a.rtf", "b.rtf", "c.rtf", "d.rtf"};
    for (const QString &name : names)
        QVERIFY(writeFile(dir.filePath(name), "{\\rtf1 x\\par}"));
    const QStringList args = QStringList{"text", "-d", "out"} + names;
    // Standard error is a pipe here, so the converter has to stay silent.
    const Result piped = runTool(args, QByteArray(), dir.path());
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.err, QString());

    // script(1) gives the converter a terminal; the progress line is rewritten in place and
    // cleared at the end.
    QStringList command{QStringLiteral(WRENPAD_RTF_TOOL)};
    command += args;
    // script runs the command as one string through a shell, so the words are joined with spaces;
    // the file names used here need no quoting. Its own record goes to /dev/null, and what the
    // terminal showed, both streams together, comes back on standard output.
    const QByteArray seen = runHelper(QStringLiteral("script"),
                                      {"-qec", "cd " + dir.path() + " && " + command.join(' '),
                                       "/dev/null"});
    // A carriage return and ESC [ K go back to the first column and clear the line, which is how
    // one progress text replaces the one before it.
    QVERIFY2(seen.contains("\r\033[K[1/4] a.rtf") && seen.contains("[4/4] d.rtf"), seen.constData());
    // Nothing may follow the last clearing, so the terminal's line is left empty.
    QVERIFY2(seen.endsWith("\r\033[K"), seen.constData());
}

void tst_WrenpadRtf::failures_data()
{
    QTest::addColumn<QStringList>("args");  // run in a folder holding doc.rtf and plain.rtf
    // 1 stands for a conversion that failed, 2 for a command line that could not be used.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("err");   // each in the one line on standard error
    auto row = [](const char *tag, const QStringList &args, int exitCode, const QStringList &err) {
        QTest::newRow(tag) << args << exitCode << err;
    };
    row("not rtf", {"text", "plain.rtf"}, 1, {"wrenpad-rtf: plain.rtf: ", "not an RTF document"});
    row("missing file", {"text", "none.rtf"}, 1, {"wrenpad-rtf: none.rtf: ", "No such file"});
    // The output for doc.rtf as RTF in the same folder is doc.rtf itself. The test checks after
    // each row that this file still holds its old bytes.
    row("would replace its input", {"rtf", "-d", ".", "doc.rtf"}, 1,
        {"wrenpad-rtf: doc.rtf: ", "would replace the input"});
    // Both inputs lead to o/doc.txt. The first is written and the second refused, so no result is
    // lost to another with the same name.
    row("same name twice", {"text", "-d", "o", "doc.rtf", "sub/doc.rtf"}, 1,
        {"wrenpad-rtf: sub/doc.rtf: o/doc.txt was already written"});
    // doc.rtf is a file, so no folder can be made inside it.
    row("folder cannot be made", {"text", "-d", "doc.rtf/x", "doc.rtf"}, 1,
        {"wrenpad-rtf: doc.rtf/x: cannot create the folder"});
    // The message and the usage hint have to share one line, because the test allows a single
    // newline on standard error.
    row("unknown format", {"to-pdf", "doc.rtf"}, 2, {"wrenpad-rtf: ", "usage: wrenpad-rtf"});
    row("no file", {"text"}, 2, {"wrenpad-rtf: ", "usage: wrenpad-rtf"});
    row("pdf without -o", {"pdf", "doc.rtf"}, 2, {"wrenpad-rtf: pdf needs -o OUT"});
}

void tst_WrenpadRtf::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, err);
    QTemporaryDir dir;
    const QByteArray doc = "{\\rtf1 Hello\\par}";
    QVERIFY(writeFile(dir.filePath("doc.rtf"), doc));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(writeFile(dir.filePath("sub/doc.rtf"), doc));
    QVERIFY(writeFile(dir.filePath("plain.rtf"), "plain"));
    const Result r = runTool(args, QByteArray(), dir.path());
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.err.count('\n'), 1);
    // The first part has to start the line; the others may stand anywhere in it.
    QVERIFY2(r.err.startsWith(err.first()), qPrintable(r.err));
    for (const QString &part : std::as_const(err))
        QVERIFY2(r.err.contains(part), qPrintable(r.err));
    QCOMPARE(readFile(dir.filePath("doc.rtf")), doc);
}

void tst_WrenpadRtf::helpAndVersion()
{
    Result r = runTool({"--help"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY(r.out.startsWith("usage: wrenpad-rtf FORMAT"));
    // The newline and two spaces before the name and the space after it make sure that the format
    // has a line of its own in the help, not just a mention in some sentence.
    for (const converter::Format &f : converter::formats())
        QVERIFY2(r.out.contains("\n  " + f.name.toUtf8() + " "), qPrintable(f.name));

    r = runTool({"--version"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QByteArray("wrenpad-rtf " WRENPAD_VERSION "\n"));
}

namespace {

// What a reader of the Markdown should find: headings ("2 Title"), list items with how deep
// each sits, tables, and no code.
struct Structure {
    // The level and the title in one string, as in "2 By style", so that a wrong level and a wrong
    // title fail the same comparison.
    QStringList headings;
    QStringList items;
    QList<int> depths;  // the reader's list depth; from the document, its nesting key
    QList<bool> sameRun;  // from the document: the item follows the item before with nothing between
    int tables = 0;
    // Filled from the Markdown only. Four columns of indentation make a paragraph a code block, so
    // a count above zero means that a list or a paragraph was indented wrongly.
    int codeBlocks = 0;
    QString error;
};

// Pictures leave a placeholder character in the text, which is removed. simplified() turns line
// breaks inside the paragraph into single spaces, just as markdownStructure() puts a space for its
// break elements, so the two sides can be compared.
QString shownText(const QTextBlock &block)
{
    QString text;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (!rtf::isHidden(it.fragment().charFormat()))
            text += it.fragment().text();
    return text.remove(QChar::ObjectReplacementCharacter).simplified();
}

// Goes through nested frames in reading order. Tables are counted but not entered, and
// markdownStructure() skips their contents too, so lists in cells are missing on both sides. The
// run flag is passed by reference, since it has to carry over from one frame to the next.
void documentFrame(const QTextFrame *frame, const rtf::Outline &outline, Structure &s, bool &run)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        // The iterator stands either on a frame or on a paragraph, and currentFrame() is null for
        // a paragraph.
        if (const QTextFrame *child = it.currentFrame()) {
            run = false;
            if (qobject_cast<const QTextTable *>(child))
                ++s.tables;
            else
                documentFrame(child, outline, s, run);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextList *list = block.textList();
        const QString text = shownText(block);
        // A list of undefined style is treated as ordinary text: its paragraphs may be headings,
        // and they end a run.
        if (list && list->format().style() != QTextListFormat::ListStyleUndefined) {
            s.items << text;
            // The indent weighs 16 and the level is added to it. Indent 1 with levels 0 and 1
            // gives 16 and 17, and indent 2 with level 0 gives 32. Only the order of these keys is
            // used. A negative level counts as 0.
            s.depths << list->format().indent() * 16 + qMax(0, rtf::listLevel(list->format()));
            s.sameRun << run;
            run = true;
        } else if (!text.isEmpty()) {
            // An empty paragraph does not get here, so items on both sides of one still belong to
            // the same run.
            run = false;
            // A level of 0 means no heading. Markdown has six levels, so deeper ones are expected
            // as 6.
            if (const int level = outline.headingLevel(block))
                s.headings << QString::number(qMin(level, 6)) + ' ' + text;
        }
    }
}

Structure documentStructure(const QTextDocument &doc)
{
    Structure s;
    // Starting with false makes sameRun false for the first item, and the comparison of depths
    // relies on that to never look at an item before it.
    bool run = false;
    documentFrame(doc.rootFrame(), rtf::Outline(doc), s, run);
    return s;
}

// cmark-gfm's tree of a Markdown file, with GitHub's tables.
Structure markdownStructure(const QString &file)
{
    Structure s;
    const QByteArray xml = runHelper(QStringLiteral("cmark-gfm"), {"-e", "table", "-t", "xml", file});
    // Any other beginning is the note of runHelper() that cmark-gfm is missing or failed. It is
    // passed on as the error.
    if (!xml.startsWith("<?xml")) {
        s.error = QString::fromUtf8(xml);
        return s;
    }
    QXmlStreamReader r(xml);
    // A stack: the last entry is the element being read, the one before it its parent. Elements
    // that are read to their end in one go are not pushed, so the stack stays in step with the end
    // tags.
    QStringList open;           // the elements we are in
    // It points into s.items or s.headings, so nothing may be added to that list while it is set.
    // That holds because a paragraph or heading contains only inline elements, and it is reset at
    // their end.
    QString *collecting = nullptr;  // the heading or item text being read
    // The size of the stack when collecting began. The end tag that meets the same size is the one
    // of that paragraph or heading.
    int collectDepth = 0;
    bool itemHasText = true;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            // The converter writes some tables as HTML, for example one with a line break in a
            // cell. readElementText() also takes the end tag, so this element must not be pushed.
            if (name == u"html_block") {
                if (r.readElementText().startsWith(QLatin1String("<table")))
                    ++s.tables;
                continue;
            }
            if (name == u"table") {
                ++s.tables;
                // This moves past the table's end tag, which keeps cell texts out of the result
                // and the stack balanced.
                r.skipCurrentElement();
                continue;
            }
            open << name;
            if (name == u"code_block") {
                ++s.codeBlocks;
            } else if (name == u"item") {
                s.items << QString();
                // The number of lists around the item: 1 at the top, 2 inside another item's list.
                s.depths << int(open.count(QStringLiteral("list")));
                itemHasText = false;
            } else if (name == u"paragraph" && open.value(open.size() - 2) == u"item" && !itemHasText) {
                // Only the first paragraph of an item is its text. Further paragraphs belong to
                // the item but are not collected.
                itemHasText = true;
                collecting = &s.items.last();
                collectDepth = int(open.size());
            } else if (name == u"heading" && !collecting) {
                s.headings << r.attributes().value(QLatin1String("level")).toString() + ' ';
                collecting = &s.headings.last();
                collectDepth = int(open.size());
            } else if (collecting && (name == u"softbreak" || name == u"linebreak")) {
                *collecting += ' ';
            }
        } else if (r.isEndElement()) {
            // Checked before the element leaves the stack. A heading directly in the document
            // starts at size 2; a text inside it ends at size 3 and goes by, and the heading's own
            // end at 2 stops the collecting.
            if (collecting && open.size() == collectDepth) {
                *collecting = collecting->simplified();
                collecting = nullptr;
            }
            open.removeLast();
        } else if (r.isCharacters() && collecting
                   && (open.last() == u"text" || open.last() == u"code")) {
            *collecting += r.text();
        }
    }
    // Reading stops at broken XML as well, so what was found up to there is returned together with
    // the error.
    if (r.hasError())
        s.error = r.errorString();
    return s;
}

} // namespace

void tst_WrenpadRtf::markdownReadsBackAsTheSameStructure_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Lists nested three deep, bullets after numbers, a TextEdit list whose items start with a
    // tab, headings by outline level and by style, text that looks like Markdown, runs of every
    // emphasis with spaces at their edges, and a table with a two-line cell.
    QTest::newRow("made for it") << QByteArray(
        "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s2\\sbasedon0 heading 2;}}"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li360}"
        "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}\\li720}"
        "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'02.;}\\li1080}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n"
        "\\pard\\outlinelevel0 Title #1\\par\n"
        "\\pard\\s2 By style\\par\n"
        "\\pard 1. not a list, # not a heading, *not emphasis*, a_b, <tag> & [link]\\par\n"
        "\\pard {\\b bold }{\\i italic}{\\b\\i  both }plain{\\strike gone}\\line second line\\par\n"
        "\\pard\\ls1\\ilvl0 one\\par\\ls1\\ilvl1\\tab bullet\\par\\ls1\\ilvl2 deep\\par"
        "\\ls1\\ilvl2 deeper still\\par\\ls1\\ilvl0 two\\par\n"
        "\\pard between\\par\n"
        "\\pard\\ls1\\ilvl1\\tab a lone bullet\\par\n"
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n"
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\line d\\cell e\\cell\\row\n"
        "\\pard after\\par}");
    // Every fixture with lists or tables.
    const QStringList files = corpusFiles();
    // Files that cannot be read as RTF, and those with neither lists nor tables, give no row. The
    // structure is worked out here only to choose, and the test does it again from the bytes.
    for (const QString &file : std::as_const(files)) {
        if (file.contains(QLatin1String("/malformed/")))
            continue;
        const QByteArray bytes = readFile(file);
        QTextDocument doc;
        if (!rtf::readDocument(bytes, &doc).ok())
            continue;
        const Structure s = documentStructure(doc);
        if (!s.items.isEmpty() || s.tables > 0)
            QTest::newRow(qPrintable(QFileInfo(file).fileName())) << bytes;
    }
}

void tst_WrenpadRtf::markdownReadsBackAsTheSameStructure()
{
    QFETCH(QByteArray, rtf);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("in.rtf"), rtf));
    const Result r = runTool({"markdown", "-o", "out.md", "in.rtf"}, QByteArray(), dir.path());
    QCOMPARE(r.exitCode, 0);
    const QString markdown = QString::fromUtf8(readFile(dir.filePath("out.md")));
    QTextDocument doc;
    // The same bytes are read with the library for the expected structure, so the fixtures need no
    // expected results of their own.
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    const Structure want = documentStructure(doc);
    const Structure got = markdownStructure(dir.filePath("out.md"));
    const QByteArray context = "\n--- in ---\n" + markdown.toUtf8();
    // The error comes first: if cmark-gfm did not run, the structure is empty and the comparisons
    // below would point to the wrong cause.
    QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
    // A tab at the start of a line counts as four columns and could turn the text into code. The
    // expression matches only at the very start of the file, and the second test covers the lines
    // after it.
    QVERIFY2(!QRegularExpression(QStringLiteral("^\t")).match(markdown).hasMatch()
                 && !markdown.contains(QLatin1String("\n\t")), context.constData());
    QCOMPARE(got.codeBlocks, 0);
    QCOMPARE(got.tables, want.tables);
    QCOMPARE(got.headings, want.headings);
    // Once the items are equal, both sides have the same number of them. Since each item is added
    // together with its depth, the indices in the loop are in range.
    QCOMPARE(got.items, want.items);
    // A list after other text starts at the top; an item deeper than the one before it is
    // inside it, one of the same list beside it.
    for (qsizetype i = 0; i < want.items.size(); ++i) {
        const QByteArray where = "item " + QByteArray::number(i) + ": " + want.items.at(i).toUtf8() + context;
        // In the made document "one", "bullet", "deep" and "deeper still" have to come out at
        // depths 1, 2, 3 and 3, and "two" somewhere above 3. "a lone bullet" follows the paragraph
        // "between" and has to be at 1, although it is on the second level in the RTF.
        if (!want.sameRun.at(i))
            QVERIFY2(got.depths.at(i) == 1, where.constData());
        else if (want.depths.at(i) > want.depths.at(i - 1))
            QVERIFY2(got.depths.at(i) == got.depths.at(i - 1) + 1, where.constData());
        else if (want.depths.at(i) == want.depths.at(i - 1))
            QVERIFY2(got.depths.at(i) == got.depths.at(i - 1), where.constData());
        else
            QVERIFY2(got.depths.at(i) < got.depths.at(i - 1), where.constData());
    }
    // Comparing with a QByteArray compares the characters; two plain C strings would be compared
    // by address.
    if (QTest::currentDataTag() == QByteArray("made for it")) {
        // Emphasis from the runs, and the plain text that looked like Markdown kept as text.
        for (const char *part : {"**bold** *italic **both*** plain~~gone~~\\\nsecond line",
                                 "1\\. not a list, # not a heading, \\*not emphasis\\*, a\\_b, \\<tag> & \\[link\\]",
                                 "<td>c<br>d</td>"})
            QVERIFY2(markdown.contains(QString::fromUtf8(part)), qPrintable(part + context));
        // The expected side is itself checked here. Without this, a documentStructure() that found
        // nothing could agree with Markdown that had lost everything.
        QCOMPARE(want.headings, QStringList({"1 Title #1", "2 By style"}));
        QCOMPARE(want.items.size(), 6);
    }
}

void tst_WrenpadRtf::batchOnWorkers_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("one worker") << QStringList{"-j", "1"};
    QTest::newRow("three workers") << QStringList{"-j", "3"};
}

// Error lines come in the order of the inputs whichever worker finishes first; an input that
// never ends (a named pipe nobody writes) fails alone when its time is up, and the batch goes on.
void tst_WrenpadRtf::batchOnWorkers()
{
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    // The first input is large, so that the inputs after it finish first on other workers.
    QByteArray big = "{\\rtf1\\ansi ";
    // The count runs from 0 to 4999, and the last paragraph is looked for further down to show
    // that the large file came out complete.
    for (int i = 0; i < 5000; ++i)
        big += "{\\b paragraph} number " + QByteArray::number(i) + " of a long document\\par\n";
    big += '}';
    QVERIFY(writeFile(dir.filePath("big.rtf"), big));
    QVERIFY(writeFile(dir.filePath("a.rtf"), "{\\rtf1 alpha\\par}"));
    QVERIFY(writeFile(dir.filePath("bad.rtf"), "plain words"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(writeFile(dir.filePath("sub/a.rtf"), "{\\rtf1 another alpha\\par}"));
    QVERIFY(writeFile(dir.filePath("c.rtf"), "{\\rtf1 gamma\\par}"));
    // Opening a named pipe for reading waits until somebody opens it for writing, which nobody
    // does here. That makes an input that stands still without using the processor.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("stuck.rtf")).constData(), 0600), 0);

    const QStringList inputs{"big.rtf", "bad.rtf", "a.rtf", "stuck.rtf", "none.rtf", "sub/a.rtf", "c.rtf"};
    QElapsedTimer clock;
    clock.start();
    // A limit that a busy machine's worker, starting up, stays well within for the others.
    const Result r = runTool(QStringList{"text", "-d", "out", "--timeout", "5"} + options + inputs,
                             QByteArray(), dir.path());
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    // The converted inputs print nothing, so the four failures follow each other in input order.
    // sub/a.rtf has to lose to a.rtf, which comes earlier, even if its own worker is faster.
    const QStringList starts{"wrenpad-rtf: bad.rtf: ", "wrenpad-rtf: stuck.rtf: took more than 5 s",
                             "wrenpad-rtf: none.rtf: ", "wrenpad-rtf: sub/a.rtf: out/a.txt was already written"};
    // Compared before the loop, so that starts.at(i) is in range.
    QCOMPARE(lines.size(), starts.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(starts.at(i)), qPrintable(r.err));
    QCOMPARE(readFile(dir.filePath("out/a.txt")), QByteArray("alpha\n"));
    QCOMPARE(readFile(dir.filePath("out/c.txt")), QByteArray("gamma\n"));
    QVERIFY(readFile(dir.filePath("out/big.txt")).endsWith("paragraph number 4999 of a long document\n"));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList({"a.txt", "big.txt", "c.txt"}));
    // The limit for the stuck input is 5 seconds. Thirty leave room for a slow machine and are
    // still below the minute after which runTool() gives up.
    QVERIFY2(clock.elapsed() < 30000, "the stuck input held up the batch");

    // One input is converted in this process; the same limit ends it.
    const Result one = runTool({"text", "--timeout", "1", "stuck.rtf"}, QByteArray(), dir.path());
    QCOMPARE(one.exitCode, 1);
    // The whole of standard error is compared here, so nothing else may be printed.
    QCOMPARE(one.err, QStringLiteral("wrenpad-rtf: stuck.rtf: took more than 1 s; stopped\n"));
}

// Workers change when an input is converted, never what comes of it.
void tst_WrenpadRtf::parallelBatchMatchesOneAtATime()
{
    const QStringList files = corpusFiles();
    // With a wrong or empty folder both runs would agree on nothing at all. The lower limit keeps
    // the test from passing that way.
    QVERIFY(files.size() > 40);
    QTemporaryDir dir;
    QStringList outputs;
    QString errors;
    // The text serves twice, as the number of workers and as the name of the output folder, so the
    // two runs do not write into each other's results.
    for (const char *jobs : {"1", "3"}) {
        const Result r = runTool(QStringList{"text", "-j", jobs, "-d", jobs} + files, QByteArray(), dir.path());
        QCOMPARE(r.exitCode, 1);  // malformed/ holds files that are no RTF at all
        QDir out(dir.filePath(jobs));
        // The names go in with the contents, so an output that is missing or named differently is
        // found too. entryList() gives them sorted, whichever was written first.
        QString all;
        for (const QString &name : out.entryList(QDir::Files))
            all += name + '\n' + QString::fromUtf8(readFile(out.filePath(name)));
        outputs << all;
        // The first run's messages are kept and the second run's have to equal them, order
        // included. The check after the loop makes sure that there were any.
        if (errors.isEmpty())
            errors = r.err;
        else
            QCOMPARE(r.err, errors);
    }
    QVERIFY(!errors.isEmpty());
    QCOMPARE(outputs.at(1), outputs.at(0));
}

// The test class is declared in this source file and not in a header, so the code moc makes for it
// has to be included after it, at the end.
WRENPAD_CODEC_TEST_MAIN(tst_WrenpadRtf)

#include "tst_wrenpad_rtf.moc"
