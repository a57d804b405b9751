// wrenpad-bench: one measurement per process, so that one phase's memory peak never hides
// another's. scripts/run-bench.sh drives it and prints the table with the targets.
//
//   generate OUT.html SECTIONS SEED   a word-processor-like document for LibreOffice to convert
//   generate-rtf OUT.rtf SEED          a 1 MB manual in Word 97's RTF, written directly
//   load FILE [REPEAT]                 RTF bytes -> QTextDocument
//   extract FILE RUNS                  loads FILE and stores its runs for "floor"
//   floor RUNS [REPEAT]                the same document built straight through QTextCursor
//   save FILE [REPEAT]                 QTextDocument -> RTF bytes
//   attrs FILE                         the six toolbar attributes over the whole selection
//   editor FILE                        first page and responsiveness in the real editor widget
//   lookalike BEFORE.pdf AFTER.pdf     page counts and the look score of two renderings
//   metafile FILE [REPEAT]             one WMF or EMF drawn at its own size, 96 dpi, into an image
//   paint FILE                         the editor's first paint of the loaded document
//
// Every measurement prints one "RESULT key=value ..." line.
#include "DocGenerator.h"
#include "LookAlike.h"
#include "Runs.h"
#include "rtf/Codec.h"
#include "metafile/Player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QTextDocument>

#ifdef WRENPAD_BENCH_WIDGETS
#include "EditorBench.h"
#include <QApplication>
using BenchApp = QApplication;
#else
#include <QGuiApplication>
using BenchApp = QGuiApplication;
#endif

#include <cstdio>
#include <functional>

namespace {

// Kilobytes from /proc/self/status (VmHWM: the peak resident set so far; VmRSS: now).
long procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double mb(long kb) { return kb / 1024.0; }

int fail(const QString &message)
{
    std::fprintf(stderr, "wrenpad-bench: %s\n", qPrintable(message));
    return 1;
}

bool readFile(const QString &path, QByteArray *bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *bytes = f.readAll();
    return true;
}

// Runs one phase `repeat` times; reports the fastest and the memory it took above what the
// process held before it.
struct Phase {
    double bestMs = 0;
    long baseKb = 0;
};

Phase timePhase(int repeat, const std::function<void()> &body)
{
    Phase p;
    p.baseKb = procStatusKb("VmRSS");
    for (int i = 0; i < qMax(1, repeat); ++i) {
        QElapsedTimer t;
        t.start();
        body();
        const double ms = t.nsecsElapsed() / 1e6;
        if (i == 0 || ms < p.bestMs)
            p.bestMs = ms;
    }
    return p;
}

void report(const char *mode, const Phase &p, const QString &extra = QString())
{
    const long hwm = procStatusKb("VmHWM");
    std::printf("RESULT mode=%s ms=%.2f peak_mb=%.1f base_mb=%.1f phase_mb=%.1f %s\n", mode, p.bestMs,
                mb(hwm), mb(p.baseKb), mb(hwm - p.baseKb), qPrintable(extra));
    std::fflush(stdout);
}

QString describe(const QTextDocument &doc)
{
    return QStringLiteral("chars=%1 blocks=%2").arg(doc.characterCount()).arg(doc.blockCount());
}

int loadInto(const QByteArray &bytes, QTextDocument *doc, const QString &path)
{
    const rtf::Status s = rtf::readDocument(bytes, doc);
    if (!s.ok())
        return fail(QStringLiteral("%1: %2").arg(path, s.message));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApp app(argc, argv);
    // The editor's font database is filled before any file opens (its windows draw text): a
    // reading in a fresh process would count filling it once, which no document costs.
    QFontDatabase::families();
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const QString path = args.value(1);
    const int repeat = args.value(2, QStringLiteral("1")).toInt();

    if (mode == QLatin1String("generate") && args.size() == 4) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1").arg(path));
        out.write(bench::generateHtml(args.at(2).toInt(), args.at(3).toUInt()));
        return out.flush() ? 0 : fail(QStringLiteral("cannot write %1").arg(path));
    }

    if (mode == QLatin1String("generate-rtf") && args.size() == 3) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1").arg(path));
        out.write(bench::generateWord97Rtf(args.at(2).toUInt()));
        return out.flush() ? 0 : fail(QStringLiteral("cannot write %1").arg(path));
    }

    if (mode == QLatin1String("lookalike") && args.size() == 3) {
        const lookalike::Comparison c = lookalike::comparePdfs(path, args.at(2));
        if (!c.error.isEmpty())
            return fail(c.error);
        std::printf("RESULT mode=lookalike pages_before=%d pages_after=%d score=%.3f\n", c.pagesBefore,
                    c.pagesAfter, c.score);
        return 0;
    }

    if (mode == QLatin1String("floor") && args.size() >= 2) {
        bench::Runs runs;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly) || !bench::load(&runs, &in))
            return fail(QStringLiteral("cannot read runs from %1").arg(path));
        in.close();
        QString shape;
        const Phase p = timePhase(repeat, [&] {
            QTextDocument doc;
            bench::build(runs, &doc);
            shape = describe(doc);
        });
        report("floor", p, shape);
        return 0;
    }

    QByteArray bytes;
    if (args.size() < 2 || !readFile(path, &bytes))
        return fail(QStringLiteral("usage: wrenpad-bench generate|generate-rtf|load|extract|floor|save|attrs|editor|lookalike FILE ..."));

    if (mode == QLatin1String("load")) {
        QString shape;
        int rc = 0;
        const Phase p = timePhase(repeat, [&] {
            QTextDocument doc;
            rc = loadInto(bytes, &doc, path);
            shape = describe(doc);
        });
        if (rc)
            return rc;
        report("load", p, shape + QStringLiteral(" bytes=%1").arg(bytes.size()));
        return 0;
    }

    if (mode == QLatin1String("extract") && args.size() == 3) {
        QTextDocument doc;
        if (int rc = loadInto(bytes, &doc, path))
            return rc;
        const bench::Runs runs = bench::extract(&doc);
        // The floor is only honest if it builds the same document: check text and shape.
        QTextDocument rebuilt;
        bench::build(runs, &rebuilt);
        if (rebuilt.toPlainText() != doc.toPlainText() || rebuilt.blockCount() != doc.blockCount())
            return fail(QStringLiteral("the runs do not rebuild the same document (%1 vs %2)")
                            .arg(describe(rebuilt), describe(doc)));
        QFile out(args.at(2));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !bench::save(runs, &out))
            return fail(QStringLiteral("cannot write %1").arg(args.at(2)));
        std::printf("RESULT mode=extract formats=%lld items=%lld %s\n", qlonglong(runs.formats.size()),
                    qlonglong(runs.items.size()), qPrintable(describe(doc)));
        return 0;
    }

    if (mode == QLatin1String("metafile")) {
        const metafile::Player player(bytes, path.endsWith(QLatin1String(".emf"), Qt::CaseInsensitive)
                                                 ? metafile::Format::Emf : metafile::Format::Wmf);
        if (!player.isValid())
            return fail(QStringLiteral("%1: not a picture the player draws").arg(path));
        const QSizeF mm = player.sizeMm().isEmpty() ? QSizeF(100, 100) : player.sizeMm();
        const QSize px = (mm * 96 / 25.4).toSize();
        const Phase p = timePhase(repeat, [&] { player.toImage(px); });
        report("metafile", p, QStringLiteral("width=%1 height=%2").arg(px.width()).arg(px.height()));
        return 0;
    }

    if (mode == QLatin1String("save")) {
        QTextDocument doc;
        if (int rc = loadInto(bytes, &doc, path))
            return rc;
        bytes = QByteArray(); // the document alone stays, as in an editor after opening
        qsizetype outSize = 0;
        const Phase p = timePhase(repeat, [&] { outSize = rtf::writeDocument(&doc).size(); });
        report("save", p, QStringLiteral("out_bytes=%1").arg(outSize));
        return 0;
    }

#ifdef WRENPAD_BENCH_WIDGETS
    if (mode == QLatin1String("attrs"))
        return benchAttributes(path);
    if (mode == QLatin1String("editor"))
        return benchEditor(path);
    if (mode == QLatin1String("paint"))
        return benchFirstPaint(path);
#endif
    return fail(QStringLiteral("unknown mode %1").arg(mode));
}
