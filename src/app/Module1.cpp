#include "Module1.h"

#include "frmMain.h"
#include "frmSplash.h"
#include "platform/NoticeBox.h"

#include <QApplication>
#include <QIcon>

namespace Module1 {

MainFormLink MainForm;

frmMain *MainFormLink::data() const
{
    return static_cast<frmMain *>(mainFrame());
}

MainFormLink &MainFormLink::operator=(frmMain *frame)
{
    setMainFrame(frame);
    return *this;
}

QString versionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString appTitle()
{
    return notice::AppTitle;
}

void Main()
{
    // 1-2: the splash, drawn before the frame is built.
    auto *splash = new frmSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // 3-4: the frame, reachable through MainForm before its load handler runs.
    MainForm = new frmMain;
    MainForm->MDIForm_Load();

    // 5-6
    delete splash;
    MainForm->showMaximized();
}

} // namespace Module1
