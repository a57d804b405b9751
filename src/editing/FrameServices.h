#pragma once
// What the document windows and the document commands need of the main frame. The frame
// implements it; code below the frame never includes the frame's own header.
class QMdiSubWindow;
class Toolbar;
class CommonDialog;
class QWidget;
class QAction;
template <typename T> class QList;

class FrameServices {
public:
    virtual ~FrameServices() = default;
    // The frame's active child window (it stays set while a dialog has the focus); null when
    // no child window is open.
    virtual QMdiSubWindow *activeChild() const = 0;
    virtual int childCount() const = 0;
    virtual Toolbar *toolbar() const = 0;
    virtual CommonDialog *commonDialog() = 0;
    virtual void CreateDocumentWindow() = 0;
    virtual QWidget *frameWidget() = 0;
    // Undo, Cut, Copy and Paste, which the text box's context menu offers too.
    virtual QList<QAction *> editActions() const = 0;
};

// The one frame, once start-up has created it; null before that and after it is gone.
FrameServices *mainFrame();
void setMainFrame(FrameServices *frame);
