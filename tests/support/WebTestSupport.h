#pragma once
// The web tests' set-up: a page server on 127.0.0.1 and what tells whether the web engine runs in
// the test process. The engine's environment (no sandbox as root, no GPU) is set for every test
// process by WRENPAD_TEST_MAIN. Header only: link Qt6::Network.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

// Whether the web engine's library is mapped into this process.
inline bool engineLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The engine's helper processes (QtWebEngineProcess) this process started.
inline int engineHelperProcesses()
{
    int n = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        n += rest.size() > 1 && rest.at(1).toLongLong() == QCoreApplication::applicationPid()
            && text.contains("(QtWebEngine");
    }
    return n;
}

// A small web server on 127.0.0.1 at a port chosen at run time.
// Pages: /a, /b, /c (titled "Page A"...), /notitle, and /slow, whose response is held open
// (title sent, body unfinished) until release() so that a load can be caught in progress.
class LocalWebServer : public QObject {
public:
    LocalWebServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    m_buffers.remove(s);
                    m_open.remove(s);
                    s->deleteLater();
                });
            }
        });
    }
    ~LocalWebServer() override { release(); }

    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Requests seen for a path.
    int hits(const QString &path) const { return m_hits.value(path); }
    int held() const
    {
        int n = 0;
        for (const auto &s : m_held)
            n += s ? 1 : 0;
        return n;
    }
    // Requests whose connection is not closed yet, by either side.
    int openRequests() const { return int(m_open.size()); }
    // Finishes every held response.
    void release()
    {
        for (const auto &s : std::as_const(m_held))
            if (s) {
                s->write(SlowTail);
                s->disconnectFromHost();
            }
        m_held.clear();
    }

    static QByteArray page(const QString &title, const QString &body)
    {
        QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
        if (!title.isEmpty())
            html += "<title>" + title.toUtf8() + "</title>";
        return html + "</head><body><p>" + body.toUtf8() + "</p></body></html>";
    }

private:
    static constexpr const char *SlowHead =
        "<!DOCTYPE html><html><head><title>Slow Page</title></head><body><p>Arriving";
    static constexpr const char *SlowTail = " slowly.</p></body></html>";

    void onReadyRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buf.left(buf.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString();
        m_hits[path] += 1;
        m_open.insert(s);

        if (path == QLatin1String("/slow")) {
            const QByteArray head = SlowHead;
            const QByteArray tail = SlowTail;
            s->write(header(200, head.size() + tail.size()) + head);
            m_held.append(s);
            return;
        }
        int status = 200;
        QByteArray body;
        if (path == QLatin1String("/a"))
            body = page(QStringLiteral("Page A"), QStringLiteral("first"));
        else if (path == QLatin1String("/b"))
            body = page(QStringLiteral("Page B"), QStringLiteral("second"));
        else if (path == QLatin1String("/c"))
            body = page(QStringLiteral("Page C"), QStringLiteral("third"));
        else if (path == QLatin1String("/notitle"))
            body = page(QString(), QStringLiteral("no title here"));
        else {
            status = 404;
            body = page(QStringLiteral("Not Found"), QStringLiteral("nothing here"));
        }
        s->write(header(status, body.size()) + body);
        s->disconnectFromHost();
    }

    static QByteArray header(int status, qsizetype length)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
            + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close"
              "\r\nContent-Length: "
            + QByteArray::number(length) + "\r\n\r\n";
    }

    QTcpServer m_server;
    QHash<QString, int> m_hits;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_held;
    QSet<QTcpSocket *> m_open;
};

} // namespace testsupport
