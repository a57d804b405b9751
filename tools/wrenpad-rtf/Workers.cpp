#include "Workers.h"

#include "Batch.h"
#include "Formats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace converter {
namespace {

// A message is one line of space-separated fields, each percent-encoded UTF-8.
QByteArray encodeLine(const QStringList &fields)
{
    // Encoding also covers spaces and newlines inside a field, so the separators stay unambiguous:
    // {"a b", "c"} becomes "a%20b c" and a newline.
    QByteArrayList parts;
    for (const QString &f : fields)
        parts << f.toUtf8().toPercentEncoding();
    return parts.join(' ') + '\n';
}

// Takes the line without its newline. Empty fields survive: two empty strings are sent as a single
// space, which splits back into two empty fields.
QStringList decodeLine(const QByteArray &line)
{
    QStringList fields;
    for (const QByteArray &part : line.split(' '))
        fields << QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    return fields;
}

// A pipe may accept only part of the bytes, so this goes on from where the last write stopped. An
// interrupted write is retried; any other failure returns false.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

class Worker {
public:
    ~Worker() { stop(); }

    bool running() const { return m_pid > 0; }
    bool busy() const { return m_job >= 0; }
    qsizetype job() const { return m_job; }
    int readFd() const { return m_from; }
    int writeFd() const { return m_to; }
    qint64 startedMs() const { return m_startedMs; }

    // Forks this process, whose libraries are loaded already: starting the program again cost
    // more than a small input's conversion. The child serves jobs until it is ended.
    QString start(const std::function<int()> &serve, const std::vector<int> &othersPipes)
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            const int e = errno;
            ::close(toChild[0]);
            ::close(toChild[1]);
            return QString::fromLocal8Bit(std::strerror(e));
        }
        std::fflush(nullptr);  // nothing buffered here is written twice
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The worker ends with the batch, however the batch ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                std::_Exit(1);
            // Other workers' pipes stay theirs alone; the batch's ends are its own. Closed first,
            // so that none is in the way of the standard ones (a batch run with them closed).
            for (const int fd : othersPipes)
                ::close(fd);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            for (const auto &[fd, standard] : {std::pair{toChild[0], STDIN_FILENO}, std::pair{fromChild[1], STDOUT_FILENO}}) {
                if (fd != standard) {
                    ::dup2(fd, standard);
                    ::close(fd);
                }
            }
            const int status = serve();
            std::fflush(nullptr);
            std::_Exit(status);
        }
        const int error = pid < 0 ? errno : 0;
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (pid < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return QString::fromLocal8Bit(std::strerror(error));
        }
        m_pid = pid;
        m_to = toChild[1];
        m_from = fromChild[0];
        m_buffer.clear();
        return QString();
    }

    bool send(qsizetype job, const Job &j, qint64 nowMs)
    {
        if (!writeAll(m_to, encodeLine({j.input, j.output})))
            return false;
        // The job is recorded only once the whole request is written, so after a failed send the
        // worker still counts as idle.
        m_job = job;
        m_startedMs = nowMs;
        return true;
    }

    enum class Read { Nothing, Line, Ended };
    // Reads what the worker wrote; a whole line is its outcome of the job.
    Read read(Outcome *outcome)
    {
        char chunk[4096];
        const ssize_t n = ::read(m_from, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return Read::Nothing;
        if (n <= 0)
            return Read::Ended;
        m_buffer.append(chunk, n);
        // A long reply can arrive in several chunks. Without a newline the bytes stay in m_buffer,
        // and the next read() adds to them.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            return Read::Nothing;
        const QStringList fields = decodeLine(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        outcome->error = fields.value(0);
        outcome->messages = fields.value(1);
        m_job = -1;
        return Read::Line;
    }

    // Ends the worker at once; returns how it ended, for a worker that ended by itself.
    QString stop()
    {
        // Makes a second call harmless, such as the destructor's after an explicit stop().
        if (m_pid <= 0)
            return QString();
        ::close(m_to);
        ::close(m_from);
        ::kill(m_pid, SIGKILL);
        // Reaping comes after the kill: until waitpid collects the child its pid cannot be reused,
        // so the signal cannot hit another process.
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        m_job = -1;
        // SIGKILL is left out because the kill above may have caused it. A child that died of
        // SIGSEGV is reported as a crash; one that exited with a code gets the text below.
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
            return QStringLiteral("the conversion crashed (%1)")
                .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
        return QStringLiteral("the conversion ended without a result");
    }

private:
    pid_t m_pid = -1;
    int m_to = -1;
    int m_from = -1;
    qsizetype m_job = -1;
    qint64 m_startedMs = 0;
    QByteArray m_buffer;
};

QString *capturedMessages = nullptr;

// Messages are added to the current job's reply and not passed on to the handler installed before.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (capturedMessages)
        *capturedMessages += qFormatLogMessage(type, context, message) + QLatin1Char('\n');
}

} // namespace

void runOnWorkers(const std::vector<Job> &jobs, const Options &options,
                  const std::function<qsizetype()> &next,
                  const std::function<void(qsizetype, const Outcome &)> &done)
{
    // A worker that has gone leaves its pipe: writing to it must fail, not end the batch.
    std::signal(SIGPIPE, SIG_IGN);
    const Format *format = formatNamed(options.format);
    const auto serve = [&] { return runWorker(*format, options.from); };
    const int count = qMax(1, qMin<qsizetype>(options.jobs, qsizetype(jobs.size())));
    std::vector<Worker> workers(static_cast<size_t>(count));
    const qint64 timeoutMs = qRound64(options.timeout * 1000);
    QElapsedTimer clock;
    clock.start();

    for (;;) {
        // Every idle worker takes the next job that may start.
        bool waiting = false;  // no job may start until a running one ends
        for (Worker &w : workers) {
            if (w.busy())
                continue;
            const qsizetype i = next();
            if (i < 0) {
                waiting = true;
                break;
            }
            QString error;
            if (!w.running()) {
                std::vector<int> pipes;
                for (const Worker &other : workers)
                    if (other.running())
                        pipes.insert(pipes.end(), {other.readFd(), other.writeFd()});
                error = w.start(serve, pipes);
            }
            if (error.isEmpty() && !w.send(i, jobs[size_t(i)], clock.elapsed()))
                error = w.stop();
            if (!error.isEmpty())
                done(i, {QStringLiteral("cannot start a worker: %1").arg(error), QString()});
        }
        std::vector<pollfd> fds;
        std::vector<Worker *> polled;
        qint64 wait = -1;
        for (Worker &w : workers) {
            if (!w.busy())
                continue;
            fds.push_back({w.readFd(), POLLIN, 0});
            polled.push_back(&w);
            if (timeoutMs > 0) {
                const qint64 left = qMax<qint64>(0, w.startedMs() + timeoutMs - clock.elapsed());
                wait = wait < 0 ? left : qMin(wait, left);
            }
        }
        if (fds.empty()) {
            if (waiting)
                return;  // and nothing runs that could let one start
            continue;    // workers that could not start took their jobs with them
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), int(qMin<qint64>(wait, 1 << 30)));
        if (ready < 0 && errno != EINTR)
            return;
        for (size_t k = 0; k < fds.size(); ++k) {
            Worker &w = *polled[k];
            const qsizetype job = w.job();
            if (fds[k].revents != 0) {
                Outcome outcome;
                switch (w.read(&outcome)) {
                case Worker::Read::Nothing:
                    break;
                case Worker::Read::Line:
                    done(job, outcome);
                    continue;
                case Worker::Read::Ended:
                    done(job, {w.stop(), QString()});
                    continue;
                }
            }
            if (timeoutMs > 0 && clock.elapsed() - w.startedMs() >= timeoutMs) {
                w.stop();
                done(job, {timeoutError(options.timeout), QString()});
            }
        }
    }
}

int runWorker(const Format &format, std::optional<InputKind> from)
{
    // Fonts and pictures need a GUI application; no window is shown, so no display is needed.
    static int argc = 1;
    static char name[] = "wrenpad-rtf";
    static char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // Outcomes go over the first standard output; anything else written there goes to stderr.
    const int replies = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    QFile in;
    if (replies < 0 || !in.open(stdin, QIODevice::ReadOnly))
        return 1;
    QString messages;
    capturedMessages = &messages;
    qInstallMessageHandler(captureMessage);
    for (;;) {
        const QByteArray line = in.readLine();
        if (line.isEmpty())
            return 0;
        const QStringList fields = decodeLine(line.chopped(line.endsWith('\n') ? 1 : 0));
        messages.clear();
        // Workers serve batches, whose outputs are always in a folder.
        const QString error = convert(fields.value(0), fields.value(1), format, from, true);
        if (!writeAll(replies, encodeLine({error, messages})))
            return 1;
    }
}

} // namespace converter
