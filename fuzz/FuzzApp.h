#pragma once
// One offscreen QGuiApplication for the fuzz targets: the reader builds QTextDocuments, whose
// fonts and images need a GUI application, but never a screen.
#include <QGuiApplication>

namespace fuzzsupport {
inline void ensureApp()
{
    if (QGuiApplication::instance())
        return;
    static int argc = 3;
    static char arg0[] = "wrenpad-fuzz";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char *argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
}
}
