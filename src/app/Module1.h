#pragma once
// Start-up: the splash, the one main frame, and the global through which other code reaches it.
#include "WrenpadVersion.h"

#include <QString>

class frmMain;

namespace Module1 {

// The one frame, as the frame's own type; set by Main before the frame's load handler runs.
// It reads the one frame link that the windows below the frame use (mainFrame()), so the frame
// is held in one place; null before start-up and once the frame is gone.
class MainFormLink {
public:
    frmMain *data() const;
    operator frmMain *() const { return data(); }
    frmMain *operator->() const { return data(); }
    bool isNull() const { return data() == nullptr; }
    MainFormLink &operator=(frmMain *frame);
};
extern MainFormLink MainForm;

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
