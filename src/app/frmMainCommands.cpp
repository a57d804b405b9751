// The frame's document commands: file, edit, print and the toolbar. Each handler is a line
// over the code that does the work.
#include "frmMain.h"

#include "editing/EditCommands.h"
#include "editing/FormatCommands.h"
#include "files/FileCommands.h"
#include "files/PrintCommands.h"
#include "platform/Toolbar.h"
#include "platform/VbError.h"

#include <functional>

using files::Family;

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
void frmMain::mnuEditUndo_Click() { editing::undo(*this); }
void frmMain::mnuEditCut_Click() { editing::cut(*this); }
void frmMain::mnuEditCopy_Click() { editing::copy(*this); }
void frmMain::mnuEditPaste_Click() { editing::paste(*this); }

void frmMain::tbToolBar_ButtonClick(ToolbarButton *button)
{
    // Compared exactly, in this order; the first equal key runs its action.
    using Action = std::function<void()>;
    const std::pair<const char *, Action> actions[] = {
        {"New", [this] { CreateDocumentWindow(); }},
        {"Open", [this] { mnuFileOpen_Click(); }},
        {"Save", [this] { mnuFileSave_Click(); }},
        {"Print", [this] { mnuFilePrint_Click(); }},
        {"Cut", [this] { mnuEditCut_Click(); }},
        {"Copy", [this] { mnuEditCopy_Click(); }},
        {"Paste", [this] { mnuEditPaste_Click(); }},
        {"Bold", [this, button] { editing::toggle(*this, editing::Attribute::Bold, button); }},
        {"Italic", [this, button] { editing::toggle(*this, editing::Attribute::Italic, button); }},
        {"Underline", [this, button] { editing::toggle(*this, editing::Attribute::Underline, button); }},
        {"Align Left", [this] { editing::align(*this, 0); }},
        {"Center", [this] { editing::align(*this, 2); }},
        {"Align Right", [this] { editing::align(*this, 1); }},
    };
    vb::ResumeNext onError;
    const QString key = button->Key();
    for (const auto &[k, action] : actions)
        if (key == QLatin1String(k)) {
            onError.step(action);
            break;
        }
}
