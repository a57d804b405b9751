// The RTF codec: reading features and traps, the corpus, malformed input and round trips.
#include "RtfCodec.h"
#include "RtfDump.h"
#include "RtfTokenizer.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

using rtftest::dump;

// Turns a failed read into text as well, so a rejected document shows up in QCOMPARE as an "ERROR
// ..." string beside the expected dump, and a row could expect that message too.
static QString readDump(const QByteArray &rtf)
{
    QTextDocument doc;
    const rtf::Status s = rtf::readDocument(rtf, &doc);
    if (!s.ok)
        return "ERROR " + s.message;
    return dump(doc);
}

class tst_RtfCodec : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void dumpTool();
};

void tst_RtfCodec::read_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // Both arguments are C strings: the RTF bytes end at the first NUL, while the expected dump is
    // decoded as UTF-8.
    auto row = [](const char *tag, const char *rtf, const char *expected) {
        QTest::newRow(tag) << QByteArray(rtf) << QString::fromUtf8(expected);
    };
    row("plain", "{\\rtf1 Hello}", "Hello");
}

void tst_RtfCodec::read()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readDump(rtf), expected);
}

void tst_RtfCodec::dumpTool()
{
    const QByteArray path = qgetenv("RTF_DUMP");
    if (path.isEmpty())
        QSKIP("set RTF_DUMP to a file to print its dump");
    QFile f(QString::fromLocal8Bit(path));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Nothing is compared here, so a file the codec rejects prints its ERROR line and the slot
    // still passes.
    qInfo().noquote() << "\n" << readDump(f.readAll());
}

int main(int argc, char **argv)
{
    // Fonts and images need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it.
    QGuiApplication app(argc, argv);
    tst_RtfCodec t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_rtf_codec.moc"
