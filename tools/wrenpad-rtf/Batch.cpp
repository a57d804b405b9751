#include "Batch.h"

#include "Formats.h"
#include "Inputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextDocument>

#include <cstdio>
#include <unistd.h>

namespace converter {
namespace {

bool isStandardStream(const QString &path) { return path.isEmpty() || path == u"-"; }

void report(const QString &input, const QString &reason)
{
    const QString name = input == u"-" ? QStringLiteral("(standard input)") : input;
    std::fprintf(stderr, "wrenpad-rtf: %s: %s\n", qPrintable(name), qPrintable(reason.simplified()));
}

// "[3/40] name" on one terminal line, rewritten in place; nothing when stderr is not a terminal.
class Progress {
public:
    explicit Progress(qsizetype total) : m_total(total), m_on(total > 3 && isatty(STDERR_FILENO)) {}
    ~Progress() { clear(); }
    void show(qsizetype index, const QString &name) const
    {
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

QString writeTo(const QString &output, const Format &format, QTextDocument &doc)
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
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(output, out.errorString());
    const QString error = format.write(doc, out);
    if (!error.isEmpty()) {
        out.cancelWriting();
        return QStringLiteral("%1: %2").arg(output, error);
    }
    if (!out.commit())
        return QStringLiteral("%1: %2").arg(output, out.errorString());
    return QString();
}

} // namespace

QString outputPathIn(const QString &directory, const QString &input, const Format &format)
{
    return QDir(directory).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.')
                                    + format.extension);
}

QString convert(const QString &input, const QString &output, const Format &format,
                std::optional<InputKind> from)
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
    error = loadDocument(bytes, kind, &doc);
    if (!error.isEmpty())
        return error;
    return writeTo(output, format, doc);
}

int runBatch(const Options &options)
{
    const Format *format = formatNamed(options.format);
    Q_ASSERT(format);
    if (!options.directory.isEmpty() && !QDir().mkpath(options.directory)) {
        report(options.directory, QStringLiteral("cannot create the folder"));
        return 1;
    }
    const Progress progress(options.inputs.size());
    QSet<QString> written;  // two inputs of one name would write one output
    bool failed = false;
    for (qsizetype i = 0; i < options.inputs.size(); ++i) {
        const QString &input = options.inputs.at(i);
        progress.show(i, input);
        QString output = options.output;
        QString error;
        if (!options.directory.isEmpty()) {
            output = outputPathIn(options.directory, input, *format);
            if (written.contains(QFileInfo(output).absoluteFilePath()))
                error = QStringLiteral("%1 was already written from another input").arg(output);
        }
        if (error.isEmpty())
            error = convert(input, output, *format, options.from);
        if (error.isEmpty()) {
            written.insert(QFileInfo(output).absoluteFilePath());
        } else {
            progress.clear();
            report(input, error);
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

} // namespace converter
