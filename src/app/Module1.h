#pragma once
// Start-up: the splash, the one main frame, and the global through which other code reaches it.
#include <QPointer>
#include <QString>

class frmMain;

namespace Module1 {

// The one frame; set by Main before the frame's load handler runs.
extern QPointer<frmMain> MainForm;

constexpr int VersionMajor = 5;
constexpr int VersionMinor = 2;
constexpr int VersionRevision = 7;
// "Version 5.2.7"
QString versionText();
// "wrenpad"
QString appTitle();

// Shows the splash, builds and loads the frame, removes the splash, shows the frame.
void Main();

} // namespace Module1
