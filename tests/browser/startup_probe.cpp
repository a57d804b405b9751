// Measures the editor's start-up as main() runs it, until the frame is on screen; with
// "--browser" it then opens the HomePage browser window (and with "--page URL" loads a page in
// it). Prints one line: times in ms, peak memory of this process, helper processes and the
// proportional memory of the whole process tree. Run by measure-startup.sh.
#include "app/Module1.h"
#include "app/frmMain.h"
#include "browser/frmBrowser.h"
#include "platform/web/WebBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

namespace {

QList<int> descendants(int root)
{
    QHash<int, int> parentOf;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parentOf[pid] = rest.at(1).toInt();
    }
    QList<int> out;
    QList<int> frontier{root};
    while (!frontier.isEmpty()) {
        const int p = frontier.takeFirst();
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (it.value() == p) {
                out << it.key();
                frontier << it.key();
            }
    }
    return out;
}

// A "Key:   123 kB" field of a /proc file, in kB.
qint64 field(int pid, const char *file, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool browser = args.contains(QStringLiteral("--browser"));
    const int pageAt = args.indexOf(QStringLiteral("--page"));
    const QString page = pageAt > 0 && pageAt + 1 < args.size() ? args.at(pageAt + 1) : QString();

    Module1::Main();
    frmMain *frame = Module1::MainForm;
    if (!frame || !QTest::qWaitForWindowExposed(frame))
        return 2;
    const qint64 frameMs = clock.elapsed();
    const qint64 frameEpochMs = QDateTime::currentMSecsSinceEpoch();
    const int helpersAtStart = int(descendants(getpid()).size());

    qint64 browserMs = -1, pageMs = -1;
    if (browser) {
        frame->menuItem(QStringLiteral("mnuDemoInternetHome"))->trigger();
        frmBrowser *w = nullptr;
        for (QMdiSubWindow *s : frame->mdiArea()->subWindowList())
            if (s->objectName() == QLatin1String("frmHome"))
                w = qobject_cast<frmBrowser *>(s);
        if (!w || !QTest::qWaitForWindowExposed(w) || !w->brwWebBrowser->engineStarted())
            return 3;
        browserMs = clock.elapsed();
        if (!page.isEmpty()) {
            QSignalSpy done(w->brwWebBrowser, &WebBrowser::DownloadComplete);
            w->brwWebBrowser->Navigate(page);
            if (!done.wait(20000))
                return 4;
            pageMs = clock.elapsed();
        }
        QTest::qWait(300); // let the helper processes settle
    }

    const QList<int> helpers = descendants(getpid());
    qint64 treePss = field(getpid(), "smaps_rollup", "Pss:");
    for (int pid : helpers)
        treePss += field(pid, "smaps_rollup", "Pss:");
    QTextStream(stdout) << "frame_epoch_ms=" << frameEpochMs << " frame_ms=" << frameMs << " browser_ms=" << browserMs << " page_ms=" << pageMs
                        << " self_peak_rss_kib=" << field(getpid(), "status", "VmHWM:")
                        << " helpers_at_start=" << helpersAtStart << " helpers_at_end=" << helpers.size()
                        << " tree_pss_kib=" << treePss << "\n";
    // "--hold MS": stay up a while (to look at the windows).
    const int holdAt = args.indexOf(QStringLiteral("--hold"));
    if (holdAt > 0 && holdAt + 1 < args.size())
        QTest::qWait(args.at(holdAt + 1).toInt());
    frame->close();
    return 0;
}
