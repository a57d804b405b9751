// wrenpad-rtf: converts an RTF file to text, HTML or RTF on standard output.
#include "RtfCodec.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

static int fail(const QString &message)
{
    std::fprintf(stderr, "wrenpad-rtf: %s\n", qPrintable(message.simplified()));
    return 1;
}

int main(int argc, char **argv)
{
    // Fonts and images need a GUI application object; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString usage = QStringLiteral("usage: wrenpad-rtf to-text|to-html|to-rtf FILE");
    if (args.size() != 3)
        return fail(usage);
    const QString mode = args.at(1);
    if (mode != QLatin1String("to-text") && mode != QLatin1String("to-html")
        && mode != QLatin1String("to-rtf"))
        return fail(usage);
    QFile file(args.at(2));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(args.at(2), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1: %2").arg(args.at(2), file.errorString()));
    QTextDocument doc;
    const rtf::Status status = rtf::readDocument(bytes, &doc);
    if (!status.ok())
        return fail(QStringLiteral("%1: %2").arg(args.at(2), status.message));
    QByteArray out;
    if (mode == QLatin1String("to-text"))
        out = doc.toPlainText().toUtf8() + '\n';
    else if (mode == QLatin1String("to-html"))
        out = doc.toHtml().toUtf8();
    else
        out = rtf::writeDocument(&doc);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
