#include "InfoWindows.h"

#include "FrmAiglon.h"
#include "NoticeBox.h"
#include "frmAbout.h"
#include "frmDir.h"
#include "frmDrive.h"
#include "frmWhat.h"

#include <QPointer>

namespace info {

namespace {

// Each window exists once: created (and loaded) on first show and after it was closed,
// otherwise brought to the front. None has a parent, so none closes with the frame.
template <class Window>
Window *showOnce(QPointer<Window> &window)
{
    if (!window)
        window = new Window;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QPointer<frmAbout> g_about;
QPointer<frmWhat> g_what;
QPointer<frmDrive> g_drive;
QPointer<frmDir> g_dir;
QPointer<FrmAiglon> g_aiglon;

} // namespace

void showAbout() { showOnce(g_about); }
void showWhat() { showOnce(g_what); }
void showDrive() { showOnce(g_drive); }
void showDir() { showOnce(g_dir); }
void showAiglon() { showOnce(g_aiglon); }

void showUpdaterNotice()
{
    notice::show(QStringLiteral("Todo: add form in morning."));
}

} // namespace info
