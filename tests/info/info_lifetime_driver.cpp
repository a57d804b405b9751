// Starts the real frame, opens every information window from its menus, chooses Exit, then
// closes the remaining windows one at a time. Prints what it sees, one line per step, and
// returns from the event loop only when the application itself ends it.
#include "app/Module1.h"
#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

static QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty())
            names << w->objectName();
    names.sort();
    return names;
}

static void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    Module1::Main();
    const QStringList items = {"mnuHelpAbout", "mnuHelpWhat", "mnuDemoScanDrives", "mnuDemoScanDir",
                               "mnuDemoInternetAiglon", "mnuHelpAbout", "mnuHelpWhat"};
    for (const QString &name : items) {
        QAction *a = Module1::MainForm ? Module1::MainForm->menuItem(name) : nullptr;
        if (!a) {
            say("missing " + name);
            return 4;
        }
        a->trigger();
    }
    QTimer::singleShot(200, [] {
        say("open: " + visibleWindows().join(' '));
        Module1::MainForm->menuItem("mnuFileExit")->trigger();
    });
    // Close the remaining windows one by one; the application should end after the last.
    QTimer *closer = new QTimer(&app);
    closer->setInterval(200);
    QObject::connect(closer, &QTimer::timeout, [] {
        const QStringList open = visibleWindows();
        say("open: " + open.join(' '));
        // The About window goes last: a tool window must keep the application running too.
        QString next = open.isEmpty() ? QString() : open.first();
        if (next == "frmAbout" && open.size() > 1)
            next = open.at(1);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == next) {
                w->close();
                break;
            }
    });
    QTimer::singleShot(300, closer, [closer] { closer->start(); });
    QTimer::singleShot(20000, [] {
        say("still running");
        std::exit(3);
    });
    const int rc = app.exec();
    say("ended: " + visibleWindows().join(' '));
    return rc;
}
