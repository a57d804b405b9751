#pragma once
// Start-up: the splash, the one main frame, and the global through which other code reaches it.
#include "WrenpadVersion.h"

#include <QPointer>
#include <QString>

class frmMain;

namespace Module1 {

// The one frame; set by Main before the frame's load handler runs.
extern QPointer<frmMain> MainForm;

constexpr int VersionMajor = WRENPAD_VERSION_MAJOR;
constexpr int VersionMinor = WRENPAD_VERSION_MINOR;
constexpr int VersionRevision = WRENPAD_VERSION_PATCH;
// "Version 5.2.7"
QString versionText();
// "wrenpad"
QString appTitle();

// Shows the splash, builds and loads the frame, removes the splash, shows the frame.
void Main();

} // namespace Module1
