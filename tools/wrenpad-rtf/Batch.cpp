#include "Batch.h"

#include "Formats.h"
#include "Inputs.h"
#include "OutputFile.h"
#include "Workers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextDocument>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace converter {
namespace {

// Asked about outputs only. An empty path counts as well as "-", since runOne passes
// options.output on as it stands.
bool isStandardStream(const QString &path) { return path.isEmpty() || path == u"-"; }

void report(const QString &input, const QString &reason)
{
    const QString name = input == u"-" ? QStringLiteral("(standard input)") : input;
    // simplified() folds line breaks and runs of spaces, so a failure stays on one line: "a\n  b"
    // prints as "a b".
    std::fprintf(stderr, "wrenpad-rtf: %s: %s\n", qPrintable(name), qPrintable(reason.simplified()));
}

// "[3/40] name" on one terminal line, rewritten in place; nothing when stderr is not a terminal.
class Progress {
public:
    // Three inputs or fewer show no progress; the fourth turns it on.
    explicit Progress(qsizetype total) : m_total(total), m_on(total > 3 && isatty(STDERR_FILENO)) {}
    ~Progress() { clear(); }
    void show(qsizetype index, const QString &name) const
    {
        // The escape returns to the start of the line and erases it. No newline follows, so the
        // next show() or clear() overwrites this text. The index counts from zero, hence the + 1.
        if (m_on)
            std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", static_cast<long long>(index + 1),
                         static_cast<long long>(m_total), qPrintable(name));
    }
    void clear() const
    {
        if (m_on)
            std::fputs("\r\033[K", stderr);
    }

private:
    qsizetype m_total;
    bool m_on;
};

QString writeTo(const QString &output, const Format &format, QTextDocument &doc, bool beside)
{
    if (isStandardStream(output)) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return QStringLiteral("standard output: %1").arg(out.errorString());
        const QString error = format.write(doc, out);
        if (!error.isEmpty())
            return error;
        if (!out.flush())
            return QStringLiteral("standard output: %1").arg(out.errorString());
        return QString();
    }
    // Written whole or not at all: a failed conversion leaves no half file behind.
    OutputFile out(output);
    if (!out.open())
        return QStringLiteral("%1: %2").arg(output, out.errorString());
    const QString error = beside && format.writeBeside ? format.writeBeside(doc, out.device(), output)
                                                       : format.write(doc, out.device());
    if (!error.isEmpty())
        return QStringLiteral("%1: %2").arg(output, error);
    if (!out.commit())
        return QStringLiteral("%1: %2").arg(output, out.errorString());
    return QString();
}

} // namespace

// Only the last suffix is replaced: "notes.v2.rtf" as html becomes "notes.v2.html". The input's
// folder is dropped, so a/x.rtf and b/x.rtf get the same output path; runMany deals with that
// clash.
QString outputPathIn(const QString &directory, const QString &input, const Format &format)
{
    return QDir(directory).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.')
                                    + format.extension);
}

QString convert(const QString &input, const QString &output, const Format &format,
                std::optional<InputKind> from, bool beside)
{
    if (!isStandardStream(output) && input != u"-") {
        const QFileInfo in(input), out(output);
        if (out.exists() && in.exists() && out.canonicalFilePath() == in.canonicalFilePath())
            return QStringLiteral("the output %1 would replace the input").arg(output);
    }
    QByteArray bytes;
    QString error = readInput(input, &bytes);
    if (!error.isEmpty())
        return error;
    // Only RTF is written from other kinds of input; every other format reads RTF.
    const InputKind kind = from ? *from
                                : format.name == u"rtf" ? inputKindForPath(input) : InputKind::Rtf;
    QTextDocument doc;
    error = loadDocument(bytes, kind, &doc, format.reading);
    if (!error.isEmpty())
        return error;
    return writeTo(output, format, doc, beside);
}

namespace {

// One input in this process, ended with its error line when it runs past the timeout.
int runOne(const Options &options, const Format &format)
{
    const QString &input = options.inputs.first();
    const QString output = options.directory.isEmpty()
                               ? options.output
                               : outputPathIn(options.directory, input, format);
    // The mutex guards done, which the converting thread sets and the watchdog reads.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog;
    // With a timeout of zero or less no watchdog starts and the conversion may take as long as it
    // needs.
    if (options.timeout > 0) {
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            const auto limit = std::chrono::duration<double>(options.timeout);
            // The predicate makes the wait ignore spurious wakeups, and it returns at once if done
            // was set before the watchdog got here. The result is false only when the time ran out
            // with done still unset.
            if (!finished.wait_for(lock, limit, [&] { return done; })) {
                // The lock is still held, so a conversion ending just now blocks before setting
                // done and cannot print a second result.
                report(input, timeoutError(options.timeout));
                // _Exit runs no destructors and need not flush stdio, so the error line is pushed
                // out first. It ends the process while convert() is still busy on the other
                // thread.
                std::fflush(stderr);
                std::_Exit(1);
            }
        });
    }
    const QString error = convert(input, output, format, options.from, !options.directory.isEmpty());
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    // The watchdog uses this function's locals by reference, so it has to end before they go.
    // Destroying a thread that is still joinable would also terminate the program.
    if (watchdog.joinable())
        watchdog.join();
    if (error.isEmpty())
        return 0;
    report(input, error);
    return 1;
}

// Several inputs on worker processes; each one's lines come out in the order of the inputs.
int runMany(const Options &options, const Format &format)
{
    const qsizetype n = options.inputs.size();
    std::vector<Job> jobs;
    std::vector<QString> outputs;               // absolute, to tell two inputs' outputs apart
    // Inputs a/x.rtf, b/x.rtf and c/x.rtf give -1, 0 and 1: a chain in which each entry points to
    // the one just before it.
    std::vector<qsizetype> previous(size_t(n), -1);  // the last earlier input of the same output
    QHash<QString, qsizetype> lastWriter;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &input = options.inputs.at(i);
        const QString output = outputPathIn(options.directory, input, format);
        jobs.push_back({input, output});
        outputs.push_back(QFileInfo(output).absoluteFilePath());
        if (const auto it = lastWriter.constFind(outputs.back()); it != lastWriter.constEnd())
            previous[size_t(i)] = *it;
        lastWriter.insert(outputs.back(), i);
    }

    enum class State { Waiting, Running, Done };
    std::vector<State> states(size_t(n), State::Waiting);
    // An outcome is held here from the moment its input finishes until its turn to be printed.
    std::vector<std::optional<Outcome>> outcomes(static_cast<size_t>(n));
    QSet<QString> written;
    const Progress progress(n);
    progress.show(0, options.inputs.first());
    qsizetype shown = 0;    // outcomes reported so far, in input order
    qsizetype pending = 0;  // the first input not yet started
    bool failed = false;

    // Inputs may finish in any order, but printing stops at the first gap. If input 2 ends before
    // 0 and 1, its outcome waits; once 0 and 1 are in, the loop prints all three in order.
    const auto finish = [&](qsizetype i, const Outcome &outcome) {
        states[size_t(i)] = State::Done;
        outcomes[size_t(i)] = outcome;
        if (outcome.error.isEmpty())
            written.insert(outputs[size_t(i)]);
        while (shown < n && outcomes[size_t(shown)]) {
            const Outcome &o = *outcomes[size_t(shown)];
            if (!o.messages.isEmpty() || !o.error.isEmpty())
                progress.clear();
            std::fputs(qPrintable(o.messages), stderr);
            if (!o.error.isEmpty()) {
                report(options.inputs.at(shown), o.error);
                failed = true;
            }
            // Frees the texts once printed. The loop never looks back, since shown only grows.
            outcomes[size_t(shown)].reset();
            if (++shown < n)
                progress.show(shown, options.inputs.at(shown));
        }
    };
    // An input whose output an earlier one also names waits for it, so that the first to
    // succeed keeps the output, as when converting one after another.
    const auto next = [&]() -> qsizetype {
        // Moves past the leading inputs that have started or finished, so later scans need not
        // begin at zero. Inputs skipped below because they must wait stay at or after pending.
        while (pending < n && states[size_t(pending)] != State::Waiting)
            ++pending;
        for (qsizetype i = pending; i < n; ++i) {
            if (states[size_t(i)] != State::Waiting)
                continue;
            // Checking the nearest earlier input is enough: that one could not be done before its
            // own predecessor was.
            const qsizetype before = previous[size_t(i)];
            if (before >= 0 && states[size_t(before)] != State::Done)
                continue;
            if (written.contains(outputs[size_t(i)])) {
                // Settled without a worker. Marking it done lets this same pass go on to a later
                // input of the same output, so when the first of three succeeds, the other two are
                // both refused here. If the first fails, the second gets its try.
                finish(i, {QStringLiteral("%1 was already written from another input")
                               .arg(jobs[size_t(i)].output),
                           QString()});
                continue;
            }
            states[size_t(i)] = State::Running;
            return i;
        }
        // Nothing can start now: either no input is left waiting, or those left depend on one
        // still running.
        return -1;
    };
    runOnWorkers(jobs, options, next, finish);
    return failed ? 1 : 0;
}

} // namespace

QString timeoutError(double seconds)
{
    return QStringLiteral("took more than %1 s; stopped").arg(seconds);
}

bool convertsInProcess(const Options &options)
{
    return options.inputs.size() == 1;
}

int runBatch(const Options &options)
{
    const Format *format = formatNamed(options.format);
    // options.format must already be a name from formats(), as the pointer is dereferenced below.
    Q_ASSERT(format);
    // mkpath creates missing parents and succeeds if the folder is already there. It comes before
    // any conversion because QSaveFile does not create folders.
    if (!options.directory.isEmpty() && !QDir().mkpath(options.directory)) {
        report(options.directory, QStringLiteral("cannot create the folder"));
        return 1;
    }
    return convertsInProcess(options) ? runOne(options, *format) : runMany(options, *format);
}

} // namespace converter
