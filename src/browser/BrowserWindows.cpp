#include "BrowserWindows.h"

#include "frmBrowser.h"

#include <QMdiArea>
#include <QPointer>

namespace browser {

namespace {

// The two windows' own values; everything else is the one design.
const BrowserDesign HomeDesign = {
    "frmHome", "http://www.wrenpad.example/",
    {120, 1320, 4815, 255}, {45, 1575, 11640, 6240}, {0, 7920, 11655, 375}};
const BrowserDesign MsDesign = {
    "frmMs", "http://www.microsoft.com/",
    {120, 1200, 4095, 255}, {45, 1455, 11760, 6480}, {0, 8040, 11775, 255}};

QPointer<frmBrowser> g_home;
QPointer<frmBrowser> g_ms;

// Each window exists once: the first show creates and loads it, a later one brings it up.
frmBrowser *show(QMdiArea *area, const BrowserDesign &design, QPointer<frmBrowser> &instance)
{
    if (!area)
        return nullptr;
    if (instance && instance->mdiArea() == area) {
        instance->show();
        area->setActiveSubWindow(instance);
        return instance;
    }
    if (instance)
        instance->close(); // left in a frame that is no longer the one asking
    auto *window = new frmBrowser(design);
    area->addSubWindow(window);
    instance = window;
    window->Form_Load();
    return window;
}

} // namespace

void showHome(QMdiArea *area)
{
    show(area, HomeDesign, g_home);
}

void showMs(QMdiArea *area)
{
    show(area, MsDesign, g_ms);
}

} // namespace browser
