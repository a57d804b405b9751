// The frame's command handlers: menus and toolbar. Each handler is a line over the code that
// does the work.
#include "frmMain.h"

#include "FrameCommands.h"
#include "browser/BrowserWindows.h"
#include "editing/EditCommands.h"
#include "files/FileCommands.h"
#include "files/PrintCommands.h"
#include "info/InfoWindows.h"
#include "platform/StatusBar.h"
#include "platform/VbError.h"

#include <QMdiArea>

using files::Family;

// Open, save and save-as each come in three handlers that differ only in the Family they pass.
// FrameMenuTree below binds them by member pointer, which fixes their form: no arguments and no
// result. The toolbar's Open and Save use the Doc pair.
void frmMain::mnuFileOpen_Click() { files::open(*this, Family::Doc); }
void frmMain::mnuFileOzdoc_Click() { files::open(*this, Family::Zxo); }
void frmMain::mnuWordOpen_Click() { files::open(*this, Family::Wpd); }
void frmMain::mnuFileSave_Click() { files::save(*this, Family::Doc); }
void frmMain::mnuFileZdoc_Click() { files::save(*this, Family::Zxo); }
void frmMain::mnuWordSave_Click() { files::save(*this, Family::Wpd); }
void frmMain::mnuFileSaveAs_Click() { files::saveAs(*this, Family::Doc); }
void frmMain::mnuFileZdocas_Click() { files::saveAs(*this, Family::Zxo); }
void frmMain::mnuWordSaveas_Click() { files::saveAs(*this, Family::Wpd); }
void frmMain::mnuFileProperties_Click() { files::properties(*this); }
void frmMain::mnuFilePageSetup_Click() { files::pageSetup(*this); }
void frmMain::mnuFilePrint_Click() { files::print(*this); }
// Undo has a menu item but no toolbar button; Cut, Copy and Paste are bound in both tables, so a
// change to one of these three shows in both places.
void frmMain::mnuEditUndo_Click() { editing::undo(*this); }
void frmMain::mnuEditCut_Click() { editing::cut(*this); }
void frmMain::mnuEditCopy_Click() { editing::copy(*this); }
void frmMain::mnuEditPaste_Click() { editing::paste(*this); }

// File New, Window New Window and the toolbar's New button, which binds CreateDocumentWindow with
// no handler between, end in the same call. Work added to one handler would be missed by the other
// routes.
void frmMain::mnuFileNew_Click() { CreateDocumentWindow(); }
void frmMain::mnuWindowNewWindow_Click() { CreateDocumentWindow(); }
// close() sends the frame a close event, so Exit goes through closeEvent just as the title bar's
// close button does. Hiding or deleting the frame directly would skip that handler.
void frmMain::mnuFileExit_Click() { close(); }

// The menu item's check mark records whether the bar is wanted: it is flipped first, and the bar
// then follows it. From checked, one click gives unchecked and setVisible(false). The bar's own
// isVisible() would not serve as the record, since Qt reports false for it whenever the frame
// itself is hidden.
void frmMain::mnuViewToolbar_Click()
{
    // The name has to stay equal to the one in FrameMenuTree: menuItem returns null for a name it
    // does not know, and the result is used at once.
    QAction *item = menuItem(QStringLiteral("mnuViewToolbar"));
    item->setChecked(!item->isChecked());
    tbToolBar->setVisible(item->isChecked());
}

void frmMain::mnuViewStatusBar_Click()
{
    QAction *item = menuItem(QStringLiteral("mnuViewStatusBar"));
    item->setChecked(!item->isChecked());
    sbStatusBar->setVisible(item->isChecked());
}

void frmMain::mnuWindowCascade_Click() { Arrange(vbCascade); }
void frmMain::mnuWindowTileHorizontal_Click() { Arrange(vbTileHorizontal); }
void frmMain::mnuWindowTileVertical_Click() { Arrange(vbTileVertical); }
void frmMain::mnuWindowArrangeIcons_Click() { Arrange(vbArrangeIcons); }

void frmMain::mnuHelpAbout_Click() { info::showAbout(); }
void frmMain::mnuHelpWhat_Click() { info::showWhat(); }
void frmMain::mnuDemoScanDrives_Click() { info::showDrive(); }
void frmMain::mnuDemoScanDir_Click() { info::showDir(); }
void frmMain::mnuDemoInternetAiglon_Click() { info::showAiglon(); }
void frmMain::mnuDemoUpdateText_Click() { info::showUpdaterNotice(); }
// The browser windows are children of the workspace, so they need the QMdiArea that the info
// windows above do without. A null area makes the call do nothing, and a second click brings up
// the existing window instead of creating another.
void frmMain::mnuDemoInternetHome_Click() { browser::showHome(mdiArea()); }
void frmMain::mnuDemoInternetMs_Click() { browser::showMs(mdiArea()); }

// ---- the menu tree and the toolbar ----------------------------------------------------------

// The menu tree, in order. An entry that others name as parent is a menu.
const std::array<FrameMenuEntry, 43> FrameMenuTree = {{
    {"mnuFile", nullptr, "&File", {}, nullptr},
    {"mnuFileNew", "mnuFile", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &frmMain::mnuFileNew_Click},
    {"mnuFileOpen", "mnuFile", "&Open Doc", QKeySequence(Qt::CTRL | Qt::Key_O), &frmMain::mnuFileOpen_Click},
    {"mnuFileOzdoc", "mnuFile", "Open Zxo", {}, &frmMain::mnuFileOzdoc_Click},
    {"mnuFileSave", "mnuFile", "&Save Doc", {}, &frmMain::mnuFileSave_Click},
    {"mnuFileZdoc", "mnuFile", "Save Zxo", {}, &frmMain::mnuFileZdoc_Click},
    {"mnuFileSaveAs", "mnuFile", "Save Doc &As...", {}, &frmMain::mnuFileSaveAs_Click},
    {"mnuFileZdocas", "mnuFile", "Save Zxo As", {}, &frmMain::mnuFileZdocas_Click},
    {"mnuFileProperties", "mnuFile", "Propert&ies", {}, &frmMain::mnuFileProperties_Click},
    {"mnuFilePageSetup", "mnuFile", "Page Set&up...", {}, &frmMain::mnuFilePageSetup_Click},
    {"mnuFilePrint", "mnuFile", "&Print...", {}, &frmMain::mnuFilePrint_Click},
    {"mnuFileExit", "mnuFile", "E&xit", {}, &frmMain::mnuFileExit_Click},
    {"mnuEdit", nullptr, "&Edit", {}, nullptr},
    {"mnuEditUndo", "mnuEdit", "&Undo", {}, &frmMain::mnuEditUndo_Click},
    {"mnuEditCut", "mnuEdit", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), &frmMain::mnuEditCut_Click},
    {"mnuEditCopy", "mnuEdit", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), &frmMain::mnuEditCopy_Click},
    {"mnuEditPaste", "mnuEdit", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), &frmMain::mnuEditPaste_Click},
    {"mnuView", nullptr, "&View", {}, nullptr},
    {"mnuViewToolbar", "mnuView", "&Toolbar", {}, &frmMain::mnuViewToolbar_Click},
    {"mnuViewStatusBar", "mnuView", "Status &Bar", {}, &frmMain::mnuViewStatusBar_Click},
    {"mnuWindow", nullptr, "&Window", {}, nullptr},
    {"mnuWindowNewWindow", "mnuWindow", "&New Window", {}, &frmMain::mnuWindowNewWindow_Click},
    {"mnuWindowCascade", "mnuWindow", "&Cascade", {}, &frmMain::mnuWindowCascade_Click},
    {"mnuWindowTileHorizontal", "mnuWindow", "Tile &Horizontal", {}, &frmMain::mnuWindowTileHorizontal_Click},
    {"mnuWindowTileVertical", "mnuWindow", "Tile &Vertical", {}, &frmMain::mnuWindowTileVertical_Click},
    {"mnuWindowArrangeIcons", "mnuWindow", "&Arrange Icons", {}, &frmMain::mnuWindowArrangeIcons_Click},
    {"mnuHelp", nullptr, "&Help", {}, nullptr},
    {"mnuHelpAbout", "mnuHelp", "About", {}, &frmMain::mnuHelpAbout_Click},
    {"mnuHelpWhat", "mnuHelp", "&What's New?", {}, &frmMain::mnuHelpWhat_Click},
    {"mnuWord", nullptr, "W&ord Perfect Editor DEMO", {}, nullptr},
    {"mnuWordOpen", "mnuWord", "&Open WPD", {}, &frmMain::mnuWordOpen_Click},
    {"mnuWordSave", "mnuWord", "&Save WPD", {}, &frmMain::mnuWordSave_Click},
    {"mnuWordSaveas", "mnuWord", "S&ave WPD As", {}, &frmMain::mnuWordSaveas_Click},
    {"mnuDemo", nullptr, "&zarvin DEMOs", {}, nullptr},
    {"mnuDemoScan", "mnuDemo", "&Scanners", {}, nullptr},
    {"mnuDemoScanDrives", "mnuDemoScan", "&Drives", {}, &frmMain::mnuDemoScanDrives_Click},
    {"mnuDemoScanDir", "mnuDemoScan", "&Current wrenpad DIR", {}, &frmMain::mnuDemoScanDir_Click},
    {"mnuDemoInternet", "mnuDemo", "&Internet Utilities", {}, nullptr},
    {"mnuDemoInternetHome", "mnuDemoInternet", "&HomePage Browser", {}, &frmMain::mnuDemoInternetHome_Click},
    {"mnuDemoInternetMs", "mnuDemoInternet", "&Microsoft Homepage browser", {}, &frmMain::mnuDemoInternetMs_Click},
    {"mnuDemoInternetAiglon", "mnuDemoInternet", "&Aiglon Web Server", {}, &frmMain::mnuDemoInternetAiglon_Click},
    {"mnuDemoUpdate", "mnuDemo", "&Updaters", {}, nullptr},
    {"mnuDemoUpdateText", "mnuDemoUpdate", "&Text Editor Updater", {}, &frmMain::mnuDemoUpdateText_Click},
}};


namespace {
using editing::FormatButtons;
constexpr auto Plain = ToolbarButton::Plain;
constexpr auto Group = ToolbarButton::Group;
// A separator is a row with a null key. It carries Plain only because the field needs a value, and
// the click handler passes over it by its key.
constexpr FrameToolbarEntry Separator = {nullptr, nullptr, Plain, nullptr, nullptr};
} // namespace

// The click handler compares the keys in this order; the thirteen pictures are in it too.
const std::array<FrameToolbarEntry, 17> FrameToolbar = {{
    {"New", "new", Plain, &frmMain::CreateDocumentWindow, nullptr},
    {"Open", "open", Plain, &frmMain::mnuFileOpen_Click, nullptr},
    {"Save", "save", Plain, &frmMain::mnuFileSave_Click, nullptr},
    Separator,
    {"Print", "print", Plain, &frmMain::mnuFilePrint_Click, nullptr},
    Separator,
    {"Cut", "cut", Plain, &frmMain::mnuEditCut_Click, nullptr},
    {"Copy", "copy", Plain, &frmMain::mnuEditCopy_Click, nullptr},
    {"Paste", "paste", Plain, &frmMain::mnuEditPaste_Click, nullptr},
    Separator,
    {FormatButtons[0].key, "bold", Plain, nullptr, &FormatButtons[0]},
    {FormatButtons[1].key, "italic", Plain, nullptr, &FormatButtons[1]},
    {FormatButtons[2].key, "underline", Plain, nullptr, &FormatButtons[2]},
    Separator,
    {FormatButtons[3].key, "align-left", Group, nullptr, &FormatButtons[3]},
    {FormatButtons[4].key, "center", Group, nullptr, &FormatButtons[4]},
    {FormatButtons[5].key, "align-right", Group, nullptr, &FormatButtons[5]},
}};

// Turns a pressed button into an action by looking up its key in FrameToolbar. A row then leads
// one of two ways: to a member of the frame, as for New or Cut, or to editing::click with the
// row's format entry, as for the bold picture's row. The button must not be null, since its key is
// read before the guarded step.
void frmMain::tbToolBar_ButtonClick(ToolbarButton *button)
{
    // Continue-on-error: a failing action is one skipped step. The key is compared exactly, in
    // the table's order; the first equal key runs its action.
    vb::ResumeNext onError;
    const QString key = button->Key();
    for (const FrameToolbarEntry &e : FrameToolbar) {
        // The null test comes first, so that separator rows are dropped before their key is
        // compared. For "Print" the scan passes New, Open and Save, drops the separator at index 3
        // and stops at index 4.
        if (!e.key || key != QLatin1String(e.key))
            continue;
        onError.step([&] {
            // Each row with a key sets exactly one of command and format, so a null command means
            // that format can be dereferenced. A new row has to keep to this.
            if (e.command)
                (this->*e.command)();
            else
                editing::click(*this, *e.format, button);
        });
        // This stands outside the step, so the search ends here whether the action succeeded or
        // failed.
        break;
    }
}
