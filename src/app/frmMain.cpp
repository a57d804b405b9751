#include "frmMain.h"

#include "Module1.h"
#include "browser/BrowserWindows.h"
#include "editing/frmDocument.h"
#include "info/InfoWindows.h"
#include "platform/CommonDialog.h"
#include "platform/Resources.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/StatusBar.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/VbError.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <cmath>

namespace {

const QString SettingsSection = QStringLiteral("Settings");

struct MenuEntry {
    const char *name;
    const char *parent; // nullptr: on the menu bar
    const char *caption;
    QKeySequence shortcut;
    void (frmMain::*handler)();
};

// The menu tree, in order. An entry that others name as parent is a menu.
const MenuEntry MenuTree[] = {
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
};

struct ToolbarEntry {
    const char *key; // nullptr: a separator
    const char *picture;
    ToolbarButton::Style style;
};

const ToolbarEntry ToolbarLayout[] = {
    {"New", "new", ToolbarButton::Plain},
    {"Open", "open", ToolbarButton::Plain},
    {"Save", "save", ToolbarButton::Plain},
    {nullptr, nullptr, ToolbarButton::Plain},
    {"Print", "print", ToolbarButton::Plain},
    {nullptr, nullptr, ToolbarButton::Plain},
    {"Cut", "cut", ToolbarButton::Plain},
    {"Copy", "copy", ToolbarButton::Plain},
    {"Paste", "paste", ToolbarButton::Plain},
    {nullptr, nullptr, ToolbarButton::Plain},
    {"Bold", "bold", ToolbarButton::Plain},
    {"Italic", "italic", ToolbarButton::Plain},
    {"Underline", "underline", ToolbarButton::Plain},
    {nullptr, nullptr, ToolbarButton::Plain},
    {"Align Left", "align-left", ToolbarButton::Group},
    {"Center", "center", ToolbarButton::Group},
    {"Align Right", "align-right", ToolbarButton::Group},
};

// A single-precision number of twips as text; a whole number is written without a point.
QString singleText(double value)
{
    const float f = float(value);
    if (std::isfinite(f) && std::fabs(f) < 1e9f && std::floor(f) == f)
        return QString::number(qint64(f));
    return QString::number(double(f), 'g', 7);
}

QRect virtualScreenTwips()
{
    QRect r;
    if (QScreen *s = QGuiApplication::primaryScreen())
        r = s->virtualGeometry();
    if (r.isEmpty())
        r = QRect(0, 0, 1024, 768);
    return QRect(int(twips::fromPixelsX(r.x())), int(twips::fromPixelsY(r.y())),
                 int(twips::fromPixelsX(r.width())), int(twips::fromPixelsY(r.height())));
}

} // namespace

frmMain::frmMain()
{
    resources::init();
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(
        "Text Editor " WRENPAD_VERSION " FULL version complete with zxo file support (zdoc is a thing of the past)"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/wrenpad.svg")));

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The workspace shows the desktop's application-workspace colour.
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);

    dlgCommonDialog = new CommonDialog(this);
    createMenus();
    createToolbar();
    createStatusBar();

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::scheduleWindowListUpdate);
}

frmMain::~frmMain()
{
    // Child windows die with the frame; nothing they signal may reach it half-destroyed.
    if (mainFrame() == this)
        setMainFrame(nullptr);
    disconnect(m_mdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow *w : m_mdiArea->subWindowList())
        w->disconnect(this);
    delete dlgCommonDialog;
}

void frmMain::createMenus()
{
    for (const MenuEntry &e : MenuTree) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        bool isMenu = false;
        for (const MenuEntry &child : MenuTree)
            if (child.parent && qstrcmp(child.parent, e.name) == 0) {
                isMenu = true;
                break;
            }
        if (isMenu) {
            QMenu *parentMenu = e.parent ? m_menus.value(QString::fromLatin1(e.parent)) : nullptr;
            QMenu *m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name);
            m_menus.insert(name, m);
            m_items.insert(name, m->menuAction());
            continue;
        }
        QMenu *parentMenu = m_menus.value(QString::fromLatin1(e.parent));
        QAction *a = parentMenu->addAction(caption);
        a->setObjectName(name);
        if (!e.shortcut.isEmpty())
            a->setShortcut(e.shortcut);
        auto handler = e.handler;
        connect(a, &QAction::triggered, this, [this, a, handler] {
            // A check mark is the handler's to set, not the menu's.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            try {
                (this->*handler)();
            } catch (const vb::Error &) {
                // A handler without error handling ends at its failing step; nothing else.
            }
        });
        m_items.insert(name, a);
    }

    // Edit keys also in their older forms, so every way of cutting, copying and pasting runs
    // the same handlers.
    m_items.value(QStringLiteral("mnuEditCut"))->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X),
                                                              QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    m_items.value(QStringLiteral("mnuEditCopy"))->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C),
                                                               QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    m_items.value(QStringLiteral("mnuEditPaste"))->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V),
                                                                QKeySequence(Qt::SHIFT | Qt::Key_Insert)});

    for (const char *name : {"mnuViewToolbar", "mnuViewStatusBar"}) {
        QAction *a = m_items.value(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
    }
    // The window list follows the five Window items; it is kept current as windows come and go.
    connect(m_menus.value(QStringLiteral("mnuWindow")), &QMenu::aboutToShow, this, &frmMain::updateWindowList);
}

void frmMain::createToolbar()
{
    tbToolBar = new Toolbar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, tbToolBar);
    for (const ToolbarEntry &e : ToolbarLayout) {
        if (!e.key) {
            tbToolBar->addSeparatorItem();
            continue;
        }
        const QString key = QString::fromLatin1(e.key);
        imlToolbarIcons.add(key, QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(e.picture))));
        tbToolBar->addButton(key, imlToolbarIcons.icon(key), e.style);
    }
    connect(tbToolBar, &Toolbar::ButtonClick, this, &frmMain::tbToolBar_ButtonClick);
}

void frmMain::createStatusBar()
{
    sbStatusBar = new StatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(sbStatusBar);
    sbStatusBar->addTextPanel(QStringLiteral("Status"), QStringLiteral("Status"), 1440, true);
    sbStatusBar->addDatePanel(1440);
    sbStatusBar->addTimePanel(1440);
}

QAction *frmMain::menuItem(const QString &name) const
{
    return m_items.value(name);
}

QMenu *frmMain::menu(const QString &name) const
{
    return m_menus.value(name);
}

QList<QAction *> frmMain::editActions() const
{
    return {menuItem(QStringLiteral("mnuEditUndo")), menuItem(QStringLiteral("mnuEditCut")),
            menuItem(QStringLiteral("mnuEditCopy")), menuItem(QStringLiteral("mnuEditPaste"))};
}

QMdiSubWindow *frmMain::activeChild() const
{
    return m_mdiArea->currentSubWindow();
}

int frmMain::childCount() const
{
    return int(m_mdiArea->subWindowList().size());
}

// ---- placement --------------------------------------------------------------------------

double frmMain::placementValue(const QString &stored, double defaultValue, double lowest, double highest)
{
    bool ok = false;
    const float v = stored.trimmed().toFloat(&ok);
    if (!ok || std::isnan(v))
        return defaultValue;
    return std::clamp(double(v), lowest, highest);
}

void frmMain::MDIForm_Load()
{
    const QRect screen = virtualScreenTwips();
    const double minimum = 1440;
    // A stored value that is not a number takes its key's default; one that is absurd is
    // brought within what the screen can hold.
    const auto read = [](const char *key, double defaultValue, double lowest, double highest) {
        const QString stored = GetSetting(Module1::appTitle(), SettingsSection, QString::fromLatin1(key),
                                          QString::number(defaultValue));
        return placementValue(stored, defaultValue, lowest, highest);
    };
    const double left = read("MainLeft", 1000, screen.left(), screen.left() + screen.width() - minimum);
    const double top = read("MainTop", 1000, screen.top(), screen.top() + screen.height() - minimum);
    winId();
    const QSize decoration = frameDecoration();
    const QSize least = minimumSizeHint().expandedTo(QSize(1, 1)) + decoration;
    const double minWidth = std::min(std::max(minimum, twips::fromPixelsX(least.width(), this)), double(screen.width()));
    const double minHeight = std::min(std::max(minimum, twips::fromPixelsY(least.height(), this)), double(screen.height()));
    const double width = read("MainWidth", 6500, minWidth, screen.width());
    const double height = read("MainHeight", 6500, minHeight, screen.height());

    // The values are the outer frame's; the frame decoration is known once a window manager has
    // framed the window, and is zero before.
    const QRect outer(twips::toPixelsX(left, this), twips::toPixelsY(top, this), twips::toPixelsX(width, this),
                      twips::toPixelsY(height, this));
    move(outer.topLeft());
    resize(outer.size() - decoration);
    // Not framed yet: the first time the frame shows in its normal state, its outer size is set
    // again with the decoration then known, so a restored frame is exactly the stored size.
    m_pendingOuter = decoration.isNull() ? outer : QRect();

    CreateDocumentWindow();
}

void frmMain::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (windowState() & Qt::WindowMinimized)
        return;
    const QString app = Module1::appTitle();
    const QRect outer = frameGeometry();
    SaveSetting(app, SettingsSection, QStringLiteral("MainLeft"), singleText(twips::fromPixelsX(outer.x(), this)));
    SaveSetting(app, SettingsSection, QStringLiteral("MainTop"), singleText(twips::fromPixelsY(outer.y(), this)));
    SaveSetting(app, SettingsSection, QStringLiteral("MainWidth"), singleText(twips::fromPixelsX(outer.width(), this)));
    SaveSetting(app, SettingsSection, QStringLiteral("MainHeight"), singleText(twips::fromPixelsY(outer.height(), this)));
}

void frmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_pendingOuter.isValid())
        QTimer::singleShot(0, this, &frmMain::applyPendingOuter);
}

QSize frmMain::frameDecoration() const
{
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

void frmMain::applyPendingOuter()
{
    if (!m_pendingOuter.isValid() || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        || !isVisible())
        return;
    const QSize decoration = frameDecoration();
    if (decoration.isNull())
        return;
    resize(m_pendingOuter.size() - decoration);
    move(m_pendingOuter.topLeft());
    m_pendingOuter = QRect();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    try {
        MDIForm_Unload();
    } catch (const std::exception &) {
        // A failure to write the settings never keeps the frame open.
    }
    event->accept();
}

// ---- document windows ---------------------------------------------------------------------

void frmMain::CreateDocumentWindow()
{
    if (DocumentCount == INT_MAX)
        vb::raise(vb::ErrOverflow, QStringLiteral("Overflow"));
    ++DocumentCount;
    auto *doc = new frmDocument;
    doc->rtfText->setEditActions(editActions());
    doc->setCaption(QStringLiteral("Document %1").arg(DocumentCount));
    m_mdiArea->addSubWindow(doc);
    connect(doc, &QObject::destroyed, this, &frmMain::scheduleWindowListUpdate);
    doc->showMaximized();
    m_mdiArea->setActiveSubWindow(doc);
    doc->rtfText->setFocus();
    scheduleWindowListUpdate();
}

void frmMain::scheduleWindowListUpdate()
{
    if (m_windowListPending)
        return;
    m_windowListPending = true;
    QTimer::singleShot(0, this, &frmMain::updateWindowList);
}

void frmMain::updateWindowList()
{
    m_windowListPending = false;
    QMenu *windowMenu = m_menus.value(QStringLiteral("mnuWindow"));
    for (QAction *a : std::as_const(m_windowList)) {
        windowMenu->removeAction(a);
        delete a;
    }
    m_windowList.clear();
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowList.append(windowMenu->addSeparator());
    QMdiSubWindow *current = m_mdiArea->currentSubWindow();
    int i = 0;
    for (QMdiSubWindow *w : windows) {
        // Captions change (a path after Open, a page's name in a browser): the list follows.
        connect(w, &QWidget::windowTitleChanged, this, &frmMain::scheduleWindowListUpdate, Qt::UniqueConnection);
        connect(w, &QObject::destroyed, this, &frmMain::scheduleWindowListUpdate, Qt::UniqueConnection);
        QAction *a = windowMenu->addAction(w->windowTitle());
        a->setObjectName(QStringLiteral("mnuWindowList%1").arg(++i));
        a->setCheckable(true);
        a->setChecked(w == current);
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
            scheduleWindowListUpdate();
        });
        m_windowList.append(a);
    }
}

void frmMain::Arrange(int code)
{
    switch (code) {
    case 0:
        m_mdiArea->cascadeSubWindows();
        break;
    case 1:
        tile(true);
        break;
    case 2:
        tile(false);
        break;
    case 3:
        arrangeIcons();
        break;
    default:
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid procedure call or argument"));
    }
}

void frmMain::tile(bool horizontal)
{
    // Tile horizontally stacks the windows one above another, each the workspace's full width;
    // tile vertically sets them side by side. Minimized windows keep their icons.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && !w->isHidden())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        QRect r;
        if (horizontal) {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            r = QRect(0, y0, area.width(), y1 - y0);
        } else {
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            r = QRect(x0, 0, x1 - x0, area.height());
        }
        w->setGeometry(r);
    }
}

void frmMain::arrangeIcons()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    int y = area.height();
    for (QMdiSubWindow *w : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}

// ---- menu handlers --------------------------------------------------------------------------

void frmMain::mnuFileNew_Click() { CreateDocumentWindow(); }
void frmMain::mnuWindowNewWindow_Click() { CreateDocumentWindow(); }
void frmMain::mnuFileExit_Click() { close(); }

void frmMain::mnuViewToolbar_Click()
{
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

void frmMain::mnuWindowCascade_Click() { Arrange(0); }
void frmMain::mnuWindowTileHorizontal_Click() { Arrange(1); }
void frmMain::mnuWindowTileVertical_Click() { Arrange(2); }
void frmMain::mnuWindowArrangeIcons_Click() { Arrange(3); }

void frmMain::mnuHelpAbout_Click() { info::showAbout(); }
void frmMain::mnuHelpWhat_Click() { info::showWhat(); }
void frmMain::mnuDemoScanDrives_Click() { info::showDrive(); }
void frmMain::mnuDemoScanDir_Click() { info::showDir(); }
void frmMain::mnuDemoInternetAiglon_Click() { info::showAiglon(); }
void frmMain::mnuDemoUpdateText_Click() { info::showUpdaterNotice(); }
void frmMain::mnuDemoInternetHome_Click() { browser::showHome(m_mdiArea); }
void frmMain::mnuDemoInternetMs_Click() { browser::showMs(m_mdiArea); }
