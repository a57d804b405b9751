#pragma once
// The main frame: menus, toolbar, status bar and the workspace of child windows. Its placement
// lives in FramePlacement, the geometry of Cascade and Tile in WindowArrangement, its command
// handlers and the menu and toolbar tables in frmMainCommands.cpp.
#include "frame/FrameServices.h"
#include "platform/ImageList.h"

#include <QHash>
#include <QMainWindow>

class QMdiArea;
class QMenu;
class QAction;
class StatusBar;
class Toolbar;
class ToolbarButton;
class CommonDialog;
class FramePlacement;

class frmMain : public QMainWindow, public FrameServices {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // The frame's controls.
    Toolbar *tbToolBar;
    StatusBar *sbStatusBar;
    ImageList imlToolbarIcons;
    CommonDialog *dlgCommonDialog;

    // Document windows created so far; never lowered, so no number is given twice.
    int DocumentCount = 0;

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // A menu item by its name (e.g. "mnuFileNew"); null when there is none.
    QAction *menuItem(const QString &name) const;
    QMenu *menu(const QString &name) const;

    // FrameServices
    QMdiSubWindow *activeChild() const override;
    int childCount() const override;
    Toolbar *toolbar() const override { return tbToolBar; }
    CommonDialog *commonDialog() override { return dlgCommonDialog; }
    void CreateDocumentWindow() override;
    QWidget *frameWidget() override { return this; }
    QList<QAction *> editActions() const override;

    void MDIForm_Load();
    void MDIForm_Unload();
    // The toolkit's codes for arranging child windows.
    enum ArrangeCode { vbCascade = 0, vbTileHorizontal = 1, vbTileVertical = 2, vbArrangeIcons = 3 };
    void Arrange(int code);

    // Menu handlers.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileOzdoc_Click();
    void mnuFileSave_Click();
    void mnuFileZdoc_Click();
    void mnuFileSaveAs_Click();
    void mnuFileZdocas_Click();
    void mnuFileProperties_Click();
    void mnuFilePageSetup_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuEditUndo_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuWindowNewWindow_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpAbout_Click();
    void mnuHelpWhat_Click();
    void mnuWordOpen_Click();
    void mnuWordSave_Click();
    void mnuWordSaveas_Click();
    void mnuDemoScanDrives_Click();
    void mnuDemoScanDir_Click();
    void mnuDemoInternetHome_Click();
    void mnuDemoInternetMs_Click();
    void mnuDemoInternetAiglon_Click();
    void mnuDemoUpdateText_Click();

    void tbToolBar_ButtonClick(ToolbarButton *button);

protected:
    void closeEvent(QCloseEvent *event) override;
    // No context menu on the bars: their visibility follows the View menu alone.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    void createMenus();
    void createToolbar();
    void createStatusBar();
    void createWindowKeys();
    void updateWindowList();
    void scheduleWindowListUpdate();
    void watchChild(QMdiSubWindow *child);
    void childStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void cascade();
    void tile(bool horizontal);
    void arrangeIcons();
    int cascadeStep() const;
    // The width from a title bar's left edge that keeps the start of each caption in view.
    int captionRoom(const QList<QMdiSubWindow *> &windows) const;

    QMdiArea *m_mdiArea;
    FramePlacement *m_placement;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_windowList;
    bool m_windowListPending = false;
    bool m_unloaded = false;
};
