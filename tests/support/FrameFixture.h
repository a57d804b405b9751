#pragma once
// The frame tests' fixture: start the program as it starts, and close it after each test.
// Header only: the window tests link the frame, the support library does not.
#include "TestSupport.h"
#include "app/Module1.h"
#include "app/frmMain.h"

#include <QtTest>

namespace testsupport {

// Runs start-up and waits until the frame shows and is active (without a window manager nothing
// activates it, and its shortcuts need that). Null, with a warning, when it does not.
inline frmMain *startFrame()
{
    Module1::Main();
    frmMain *f = Module1::MainForm;
    if (!f || !QTest::qWaitForWindowExposed(f)) {
        qWarning("the frame did not show");
        return nullptr;
    }
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f)) {
        qWarning("the frame did not become active");
        return nullptr;
    }
    return f;
}

// Closes any modal window still up and the frame, and waits until the frame is gone.
[[nodiscard]] inline bool closeFrame()
{
    closeStrayModals();
    if (Module1::MainForm)
        Module1::MainForm->close();
    return QTest::qWaitFor([] { return Module1::MainForm.isNull(); });
}

} // namespace testsupport
