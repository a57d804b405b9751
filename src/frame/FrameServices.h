#pragma once
// What the document windows and the document commands need of the main frame, and the one link
// to it. The frame implements the interface; code below the frame never includes its header.
class QMdiSubWindow;
class Toolbar;
class CommonDialog;
class QWidget;
class QAction;
template <typename T> class QList;

// A document window's caption while it is untitled: this word, a space and the window's number.
constexpr char UntitledCaption[] = "Document";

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

// The one frame, once start-up has created it; null before that and after its window is gone.
FrameServices *mainFrame();
// Set by start-up; the frame clears it as it goes.
void setMainFrame(FrameServices *frame);
