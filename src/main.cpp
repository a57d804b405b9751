#include "app/Module1.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The web engine, started later by a browser window, needs contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wrenpad"));
    QApplication::setApplicationVersion(QStringLiteral(WRENPAD_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("wrenpad"));
    resources::init();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/wrenpad.svg")));
    Module1::Main();
    return app.exec();
}
