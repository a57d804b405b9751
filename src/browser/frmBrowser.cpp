#include "frmBrowser.h"

#include "platform/StatusBar.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/VbError.h"
#include "platform/web/WebBrowser.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QProgressBar>
#include <QSvgRenderer>
#include <QTimer>

// The pictures live in a static library, so their registration has to be asked for.
static void initBrowserResources()
{
    Q_INIT_RESOURCE(browser);
}

namespace {

const char *const WorkingCaption = "Working...";

// Heights of the docked bars, in twips.
constexpr float ToolbarHeight = 540;
constexpr float AddressBarHeight = 675;
constexpr float StatusBarHeight = 255;
constexpr int BusyPollMs = 5;

// The toolbar, left to right: key (also the tooltip) and the number of its picture.
const char *const ButtonKeys[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};
const char *const PictureFiles[] = {"back", "forward", "stop", "refresh", "home", "search"};

QIcon picture(const char *name)
{
    QSvgRenderer svg(QStringLiteral(":/browser/%1.svg").arg(QLatin1String(name)));
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter, QRectF(0, 0, 24, 24));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Controls keep their place in twips beside their pixel geometry, so that a read gives back
// the number that was written rather than one rounded to whole pixels.
void setPlace(QWidget *w, const TwipsPlace &p)
{
    w->setProperty("twipsLeft", p.left);
    w->setProperty("twipsTop", p.top);
    w->setProperty("twipsWidth", p.width);
    w->setProperty("twipsHeight", p.height);
    w->setGeometry(twips::toPixels(p.left, p.top, p.width, p.height, w));
}

void setPlaceWidth(QWidget *w, float width)
{
    if (width < 0)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    TwipsPlace p = frmBrowser::placeOf(w);
    p.width = width;
    setPlace(w, p);
}

} // namespace

const char *const frmBrowser::DesignCaption = "IE 5.0 based Browser";
const char *const frmBrowser::DesignAddressText = "\u00AF\u00AF" "END!";

frmBrowser::frmBrowser(const BrowserDesign &design, QWidget *parent)
    : QMdiSubWindow(parent), m_client(new QWidget)
{
    initBrowserResources();
    setObjectName(QLatin1String(design.name));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QLatin1String(DesignCaption));
    m_client->setObjectName(QStringLiteral("client"));
    setWidget(m_client);
    buildControls(design);
    m_client->installEventFilter(this);
}

frmBrowser::~frmBrowser()
{
    // The control's last reports, as it goes, find no handler of a window half destroyed.
    timTimer->stop();
    brwWebBrowser->disconnect(this);
}

void frmBrowser::buildControls(const BrowserDesign &design)
{
    // Created bottom to top: the page covers the hint and the progress bar once it grows; the
    // docked bars stay above the page.
    Label1 = new QLabel(QLatin1String(design.hint), m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    setPlace(Label1, design.hintPlace);

    ProgressBar1 = new QProgressBar(m_client);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setPlace(ProgressBar1, design.progressPlace);
    // It keeps its design place, under the page; it shows only while a page loads, so that its
    // edges never show beside the page.
    ProgressBar1->hide();

    brwWebBrowser = new WebBrowser(m_client);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    brwWebBrowser->setProperty("twipsLeft", design.browserPlace.left);
    brwWebBrowser->setProperty("twipsTop", design.browserPlace.top);
    brwWebBrowser->move(twips::toPixelsX(design.browserPlace.left, brwWebBrowser),
                        twips::toPixelsY(design.browserPlace.top, brwWebBrowser));
    brwWebBrowser->setWidth(design.browserPlace.width);
    brwWebBrowser->setHeight(design.browserPlace.height);

    picAddress = new QWidget(m_client);
    picAddress->setObjectName(QStringLiteral("picAddress"));
    setPlace(picAddress, {0, ToolbarHeight, 11880, AddressBarHeight});

    lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    setPlace(lblAddress, {45, 60, 3075, 255});

    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // What is typed is loaded, never kept in the list.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setCompleter(nullptr);
    cboAddress->setEditText(QString::fromUtf8(DesignAddressText));
    setPlace(cboAddress, {45, 300, 3795, 315});
    lblAddress->setBuddy(cboAddress);

    tbToolBar = new Toolbar(m_client);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setIconSize(QSize(24, 24));
    for (const char *file : PictureFiles)
        imlIcons.add(QString(), picture(file));
    for (int i = 0; i < 6; ++i)
        tbToolBar->addButton(QLatin1String(ButtonKeys[i]), imlIcons.icon(i + 1), ToolbarButton::Plain);
    setPlace(tbToolBar, {0, 0, 11880, ToolbarHeight});

    StatusBar1 = new StatusBar(m_client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->addTextPanel(QStringLiteral("Panel1"), QString(), 0, true);
    setPlace(StatusBar1, {0, 0, 11880, StatusBarHeight});

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(BusyPollMs);

    // Design size of the normal state's client area.
    m_client->resize(twips::toPixelsX(6540, m_client), twips::toPixelsY(5130, m_client));

    connect(tbToolBar, &Toolbar::ButtonClick, this, &frmBrowser::tbToolBar_ButtonClick);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
    connect(brwWebBrowser, &WebBrowser::DownloadComplete, this, &frmBrowser::brwWebBrowser_DownloadComplete);
    connect(cboAddress, &QComboBox::activated, this, [this] {
        // Raised by the toolkit with nobody to pass a failure to.
        try {
            cboAddress_Click();
        } catch (const vb::Error &) {
        }
    });
    cboAddress->installEventFilter(this);
}

TwipsPlace frmBrowser::placeOf(const QWidget *control)
{
    return {control->property("twipsLeft").toFloat(), control->property("twipsTop").toFloat(),
            control->property("twipsWidth").toFloat(), control->property("twipsHeight").toFloat()};
}

float frmBrowser::ScaleWidth() const
{
    return float(twips::fromPixelsX(m_client->width(), m_client));
}

float frmBrowser::ScaleHeight() const
{
    return float(twips::fromPixelsY(m_client->height(), m_client));
}

void frmBrowser::dockBars()
{
    const float width = ScaleWidth();
    setPlace(tbToolBar, {0, 0, width, ToolbarHeight});
    setPlace(picAddress, {0, ToolbarHeight, width, AddressBarHeight});
    setPlace(StatusBar1, {0, std::max(0.0f, ScaleHeight() - StatusBarHeight), width, StatusBarHeight});
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        dockBars();
        Form_Resize();
    } else if (watched == cboAddress && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && !(key->modifiers() & Qt::AltModifier)) {
            qint16 code = qint16(text.at(0).unicode());
            cboAddress_KeyPress(code);
        }
        // The key goes on to the box.
    } else if (watched == cboAddress && event->type() == QEvent::ShortcutOverride) {
        // The edit keys belong to the frame's Cut, Copy and Paste, here as in a document.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
            event->ignore();
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmBrowser::Form_Load()
{
    vb::ResumeNext onError;
    onError.step([this] {
        // The normal state's place, then the start state.
        const QMargins frame = contentsMargins();
        setGeometry(twips::toPixelsX(3060, this), twips::toPixelsY(3345, this),
                    m_client->width() + frame.left() + frame.right(),
                    m_client->height() + frame.top() + frame.bottom());
        showMaximized();
        if (QMdiArea *area = mdiArea())
            area->setActiveSubWindow(this);
    });
    onError.step([this] { tbToolBar->Refresh(); });
    onError.step([this] { Form_Resize(); });
    onError.step([this] {
        const TwipsPlace label = placeOf(lblAddress);
        TwipsPlace box = placeOf(cboAddress);
        box.left = 50;
        box.top = float(double(label.top) + label.height + 15);
        setPlace(cboAddress, box);
    });
}

void frmBrowser::Form_Resize()
{
    // A size a control refuses (the window made very small) is skipped.
    vb::ResumeNext onError;
    const double width = ScaleWidth();
    const double height = ScaleHeight();
    onError.step([&] { setPlaceWidth(cboAddress, float(width - 100)); });
    onError.step([&] { brwWebBrowser->setWidth(float(width - 100)); });
    onError.step([&] {
        const TwipsPlace bar = placeOf(picAddress);
        brwWebBrowser->setHeight(float(height - (double(bar.top) + bar.height) - 100));
    });
}

void frmBrowser::cboAddress_Click()
{
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

void frmBrowser::cboAddress_KeyPress(qint16 &KeyAscii)
{
    vb::ResumeNext onError;
    if (KeyAscii == 13)
        onError.step([this] { cboAddress_Click(); });
}

void frmBrowser::timTimer_Timer()
{
    // Should the control fail a read, the poll stops and the caption stays.
    try {
        if (brwWebBrowser->Busy()) {
            ProgressBar1->show();
            setWindowTitle(QLatin1String(WorkingCaption));
        } else {
            timTimer->stop();
            ProgressBar1->hide();
            setWindowTitle(brwWebBrowser->LocationName());
        }
    } catch (const std::exception &) {
        timTimer->stop();
        ProgressBar1->hide();
    }
}

void frmBrowser::tbToolBar_ButtonClick(ToolbarButton *Button)
{
    vb::ResumeNext onError;
    onError.step([this] { timTimer->start(); });
    QString key;
    if (!onError.step([&] {
            if (!Button)
                vb::raise(vb::ErrObjectNotSet, QStringLiteral("Object variable not set"));
            key = Button->Key();
        }))
        return;
    if (key == QLatin1String("Back")) {
        onError.step([this] { brwWebBrowser->GoBack(); });
    } else if (key == QLatin1String("Forward")) {
        onError.step([this] { brwWebBrowser->GoForward(); });
    } else if (key == QLatin1String("Refresh")) {
        onError.step([this] { brwWebBrowser->Refresh(); });
    } else if (key == QLatin1String("Home")) {
        onError.step([this] { brwWebBrowser->GoHome(); });
    } else if (key == QLatin1String("Search")) {
        onError.step([this] { brwWebBrowser->GoSearch(); });
    } else if (key == QLatin1String("Stop")) {
        onError.step([this] { timTimer->stop(); });
        onError.step([this] { brwWebBrowser->Stop(); });
        ProgressBar1->hide();
        onError.step([this] { setWindowTitle(brwWebBrowser->LocationName()); });
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    ProgressBar1->hide();
    vb::ResumeNext onError;
    onError.step([this] { setWindowTitle(brwWebBrowser->LocationName()); });
}
