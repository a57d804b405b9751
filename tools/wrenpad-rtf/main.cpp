// wrenpad-rtf: converts documents with wrenpad's RTF codec; see helpText() or wrenpad-rtf.1.
#include "Batch.h"
#include "Options.h"

#include "WrenpadVersion.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Drops the messages Qt prints on every run of a tool like this one and that mean nothing here;
// everything else still reaches stderr.
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // No runtime files are written, so a missing runtime folder does not matter.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Ends the process once its work is done, without taking the application down: Qt's font
// database, which a conversion that lays nothing out never fills, would be filled at the end
// only to be destroyed (fontconfig reads its whole configuration), most of a small file's run.
// Every output is written and closed by then. Under the address sanitizer the end is a normal
// one, so that leaks are still looked for.
int finish(int status)
{
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(nullptr);
    std::_Exit(status);
#endif
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Parsed before Qt sees the arguments, so that Qt takes none of them as its own.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Fonts and pictures need a GUI application; no window is shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    const converter::ParsedArguments parsed = converter::parseArguments(args);
    if (parsed.options.help) {
        std::fputs(qPrintable(converter::helpText()), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts("wrenpad-rtf " WRENPAD_VERSION);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "wrenpad-rtf: %s (%s; see --help)\n", qPrintable(parsed.error),
                     qPrintable(converter::synopsis()));
        return 2;
    }

    // A batch of several inputs converts on worker processes, and needs no application here.
    defaultHandler = qInstallMessageHandler(filterMessages);
    std::optional<QGuiApplication> app;
    if (converter::convertsInProcess(parsed.options))
        app.emplace(qtArgc, argv);
    return finish(converter::runBatch(parsed.options));
}
