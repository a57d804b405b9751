#include "frmMain.h"

#include "FramePlacement.h"
#include "FrameCommands.h"
#include "WindowArrangement.h"
#include "WrenpadVersion.h"
#include "editing/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/Resources.h"
#include "platform/RichTextBox.h"
#include "platform/StatusBar.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/VbError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {

// A child window the frame has tiled: its size is the tile's, not one of its own.
const char *const TiledProperty = "wrenpadTiled";

const QKeySequence CloseChildKey(Qt::CTRL | Qt::Key_F4);

// How much of each caption a cascade keeps in view.
constexpr int CaptionCharsShown = 12;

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
    // With no child window open the workspace keeps the focus, so the keyboard still reaches
    // the frame.
    m_mdiArea->setFocusPolicy(Qt::StrongFocus);
    m_mdiArea->setAccessibleName(QStringLiteral("Workspace"));
    setCentralWidget(m_mdiArea);

    m_placement = new FramePlacement(this);
    dlgCommonDialog = new CommonDialog(this);
    createMenus();
    createToolbar();
    createStatusBar();
    createWindowKeys();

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
    for (const FrameMenuEntry &e : FrameMenuTree) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromUtf8(e.caption);
        bool isMenu = false;
        for (const FrameMenuEntry &child : FrameMenuTree)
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
    for (const FrameToolbarEntry &e : FrameToolbar) {
        if (!e.key) {
            tbToolBar->addSeparatorItem();
            continue;
        }
        const QString key = QString::fromLatin1(e.key);
        imlToolbarIcons.add(key, QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(e.picture))));
        // A formatting button keeps the state of the text at the caret; it names the text box's
        // key for the same formatting, since the toolbar takes no keyboard focus.
        const QString boxKey =
            e.format ? QKeySequence(e.format->boxKey).toString(QKeySequence::NativeText) : QString();
        tbToolBar->addButton(key, imlToolbarIcons.icon(key), e.style, e.format != nullptr, boxKey);
    }
    connect(tbToolBar, &Toolbar::ButtonClick, this, &frmMain::tbToolBar_ButtonClick);
}

void frmMain::createStatusBar()
{
    sbStatusBar = new StatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(sbStatusBar);
    // Each panel at least an inch wide.
    sbStatusBar->addTextPanel(QStringLiteral("Status"), QStringLiteral("Status"), twips::PerInch, true);
    sbStatusBar->addDatePanel(twips::PerInch);
    sbStatusBar->addTimePanel(twips::PerInch);
}

void frmMain::createWindowKeys()
{
    // The keys of a multiple-document frame beside the menus: Ctrl+F4 closes the active child
    // window, Ctrl+F6 and Ctrl+Tab move to the next one.
    auto *closeChild = new QAction(this);
    closeChild->setObjectName(QStringLiteral("keyCloseChild"));
    closeChild->setShortcut(CloseChildKey);
    connect(closeChild, &QAction::triggered, m_mdiArea, &QMdiArea::closeActiveSubWindow);
    auto *nextChild = new QAction(this);
    nextChild->setObjectName(QStringLiteral("keyNextChild"));
    nextChild->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    connect(nextChild, &QAction::triggered, m_mdiArea, &QMdiArea::activateNextSubWindow);
    addActions({closeChild, nextChild});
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

// ---- load and unload ------------------------------------------------------------------------

void frmMain::MDIForm_Load()
{
    m_placement->load();
    CreateDocumentWindow();
}

void frmMain::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_placement->save();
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

// ---- child windows --------------------------------------------------------------------------

void frmMain::CreateDocumentWindow()
{
    if (DocumentCount == INT_MAX)
        vb::raise(vb::ErrOverflow, QStringLiteral("Overflow"));
    ++DocumentCount;
    auto *doc = new frmDocument;
    doc->rtfText->setEditActions(editActions());
    doc->setCaption(QStringLiteral("%1 %2").arg(QLatin1String(UntitledCaption)).arg(DocumentCount));
    m_mdiArea->addSubWindow(doc);
    watchChild(doc);
    // A size of its own to come back to from the maximized start state.
    doc->resize(arrangement::workingSize(m_mdiArea->viewport()->size()));
    doc->showMaximized();
    m_mdiArea->setActiveSubWindow(doc);
    doc->rtfText->setFocus();
    scheduleWindowListUpdate();
}

void frmMain::watchChild(QMdiSubWindow *child)
{
    // The child's own menu carries Ctrl+F4 too, but its key works only while that menu is open;
    // beside the frame's it would make the key ambiguous.
    if (QMenu *systemMenu = child->systemMenu())
        for (QAction *a : systemMenu->actions())
            if (a->shortcuts().contains(CloseChildKey)) {
                QList<QKeySequence> keys = a->shortcuts();
                keys.removeAll(CloseChildKey);
                a->setShortcuts(keys);
            }
    // Captions change (a path after Open, a page's name in a browser): the list follows.
    connect(child, &QWidget::windowTitleChanged, this, &frmMain::scheduleWindowListUpdate, Qt::UniqueConnection);
    connect(child, &QObject::destroyed, this, &frmMain::scheduleWindowListUpdate, Qt::UniqueConnection);
    connect(child, &QMdiSubWindow::windowStateChanged, this, &frmMain::childStateChanged, Qt::UniqueConnection);
}

void frmMain::childStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    auto *child = qobject_cast<QMdiSubWindow *>(sender());
    if (!child)
        return;
    // A child restored from maximized comes back to a size a person can work in, whatever size
    // it had (or lacked) before.
    if (!(oldState & Qt::WindowMaximized) || (newState & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    const QSize area = m_mdiArea->viewport()->size();
    if (arrangement::isUsable(child->size(), area) && !child->property(TiledProperty).toBool())
        return;
    child->setProperty(TiledProperty, false);
    const QSize size = arrangement::workingSize(area);
    const QPoint at(std::clamp(child->x(), 0, std::max(0, area.width() - size.width())),
                    std::clamp(child->y(), 0, std::max(0, area.height() - size.height())));
    child->setGeometry(QRect(at, size));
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
    if (windows.isEmpty()) {
        // The last child window took the focus with it.
        QWidget *focus = focusWidget();
        if (!focus || !focus->isVisible() || focus == this)
            m_mdiArea->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_windowList.append(windowMenu->addSeparator());
    QMdiSubWindow *current = m_mdiArea->currentSubWindow();
    int i = 0;
    for (QMdiSubWindow *w : windows) {
        watchChild(w);
        QAction *a = windowMenu->addAction(w->windowTitle());
        a->setObjectName(QStringLiteral("mnuWindowList%1").arg(++i));
        // Only the active entry carries a check; the others show no empty box.
        a->setCheckable(w == current);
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

// ---- arrangement ----------------------------------------------------------------------------

void frmMain::Arrange(int code)
{
    switch (code) {
    case vbCascade:
        cascade();
        break;
    case vbTileHorizontal:
        tile(true);
        break;
    case vbTileVertical:
        tile(false);
        break;
    case vbArrangeIcons:
        arrangeIcons();
        break;
    default:
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid procedure call or argument"));
    }
}

namespace {
// The windows Cascade and Tile arrange, bottom first; minimized windows keep their icons.
QList<QMdiSubWindow *> arrangedWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && !w->isHidden())
            windows.append(w);
    return windows;
}
} // namespace

int frmMain::cascadeStep() const
{
    // One title bar's height, so that every caption shows.
    QMdiSubWindow *w = m_mdiArea->currentSubWindow();
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    return std::max(title, 8);
}

int frmMain::captionRoom(const QList<QMdiSubWindow *> &windows) const
{
    // From a title bar's left edge to the end of its caption's first twelve characters, in the
    // bold a title may be drawn in, for the widest of the windows' captions.
    int room = 0;
    for (QMdiSubWindow *w : windows) {
        QStyleOptionTitleBar opt;
        opt.initFrom(w);
        opt.rect = QRect(0, 0, w->width(), cascadeStep());
        opt.titleBarFlags = w->windowFlags();
        opt.subControls = QStyle::SC_All;
        opt.text = w->windowTitle();
        const QRect label = w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, w);
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int text = QFontMetrics(font).horizontalAdvance(w->windowTitle().left(CaptionCharsShown));
        room = std::max(room, std::max(label.left(), 0) + text + 2);
    }
    return room;
}

void frmMain::cascade()
{
    // In stacking order, with the active window last: it ends in front, and every other title
    // bar stays in view behind it.
    QList<QMdiSubWindow *> windows = arrangedWindows(m_mdiArea);
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = m_mdiArea->currentSubWindow();
    if (active && windows.removeOne(active))
        windows.append(active);
    QList<QSize> ownSizes;
    for (QMdiSubWindow *w : windows) {
        // A maximized window comes back to the size it had before, which is then its own.
        if (w->isMaximized())
            w->showNormal();
        ownSizes.append(w->property(TiledProperty).toBool() ? QSize() : w->size());
    }
    const QList<QRect> places =
        arrangement::cascade(m_mdiArea->viewport()->size(), ownSizes, cascadeStep(), captionRoom(windows));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        windows.at(i)->setProperty(TiledProperty, false);
        windows.at(i)->setGeometry(places.at(i));
        windows.at(i)->raise();
    }
    if (active)
        m_mdiArea->setActiveSubWindow(active);
}

void frmMain::tile(bool horizontal)
{
    // Tile horizontally stacks the windows one above another, each the workspace's full width;
    // tile vertically sets them side by side.
    const QList<QMdiSubWindow *> windows = arrangedWindows(m_mdiArea);
    if (windows.isEmpty())
        return;
    const QList<QRect> places = arrangement::tile(m_mdiArea->viewport()->size(), int(windows.size()), horizontal);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *w = windows.at(i);
        if (w->isMaximized())
            w->showNormal();
        w->setGeometry(places.at(i));
        w->setProperty(TiledProperty, true);
    }
}

void frmMain::arrangeIcons()
{
    QList<QMdiSubWindow *> icons;
    QList<QSize> sizes;
    for (QMdiSubWindow *w : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isMinimized()) {
            icons.append(w);
            sizes.append(w->size());
        }
    const QList<QPoint> places = arrangement::arrangeIcons(m_mdiArea->viewport()->size(), sizes);
    for (qsizetype i = 0; i < icons.size(); ++i)
        icons.at(i)->move(places.at(i));
}
