#include "WebBrowser.h"

#include "Registry.h"
#include "Twips.h"
#include "VbError.h"

#include "WebEnginePart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLibraryInfo>
#include <QShowEvent>
#include <QStackedLayout>

#include <unistd.h>

namespace {

constexpr int PendingGuardMs = 10000;

const char *const IeMainKey = "Software\\Microsoft\\Internet Explorer\\Main";

QUrl pageFromSettings(const char *value)
{
    const std::optional<QString> text =
        registry::readString(registry::HKEY_CURRENT_USER, QString::fromLatin1(IeMainKey), QString::fromLatin1(value));
    if (text && !text->trimmed().isEmpty()) {
        const QUrl url = QUrl::fromUserInput(*text);
        if (url.isValid())
            return url;
    }
    return QUrl(QStringLiteral("about:blank"));
}

// The engine's own switches that turn the sandbox off (only a test environment sets them).
bool sandboxSwitchedOff()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ', Qt::SkipEmptyParts)
            .contains(QStringLiteral("--no-sandbox")))
        return true;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--webEngineArgs"));
    return at >= 0 && args.indexOf(QStringLiteral("--no-sandbox"), at) > at;
}

bool helperProcessFound()
{
    const QString fromEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!fromEnv.isEmpty())
        return QFileInfo(fromEnv).isExecutable();
    const QString name = QStringLiteral("/QtWebEngineProcess");
    return QFileInfo(QCoreApplication::applicationDirPath() + name).isExecutable()
        || QFileInfo(QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name).isExecutable();
}

// Loads the engine module once; null (and *error set) when it cannot be loaded. Only fixed
// places are searched: the build tree for a program run from it, then the installation.
CreateWebEnginePart engineModule(QString *error)
{
    static CreateWebEnginePart create = nullptr;
    if (create)
        return create;
    const QString appDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString buildDir = QDir::cleanPath(QStringLiteral(WRENPAD_BUILD_DIR));
    QStringList candidates;
    if (appDir == buildDir || appDir.startsWith(buildDir + u'/'))
        candidates << QStringLiteral(WRENPAD_WEBENGINE_BUILD_PATH);
    candidates << QDir(appDir).absoluteFilePath(QStringLiteral(WRENPAD_WEBENGINE_RELATIVE_PATH))
               << QStringLiteral(WRENPAD_WEBENGINE_INSTALL_PATH);
    QString why = QStringLiteral("not installed");
    for (const QString &path : std::as_const(candidates)) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary module(path);
        if (module.load())
            create = reinterpret_cast<CreateWebEnginePart>(module.resolve(WRENPAD_WEBENGINE_ENTRY));
        if (create)
            return create;
        why = module.errorString();
    }
    if (error)
        *error = why;
    return nullptr;
}

} // namespace

WebBrowser::EngineCheck WebBrowser::canStartEngine = &WebBrowser::defaultEngineCheck;

bool WebBrowser::defaultEngineCheck(QString *reason)
{
    // Chromium refuses to run as root with its sandbox on and ends the whole process when asked
    // to, so the refusal has to be foreseen here rather than caught.
    if (::geteuid() == 0 && !sandboxSwitchedOff()) {
        if (reason)
            *reason = QCoreApplication::translate(
                "WebBrowser",
                "Web pages cannot be shown: the web engine does not run for the system administrator "
                "(root) with its security sandbox on.\n\nStart wrenpad as an ordinary user to browse.");
        return false;
    }
    // A missing helper program would also end the process.
    if (!helperProcessFound()) {
        if (reason)
            *reason = QCoreApplication::translate(
                "WebBrowser",
                "Web pages cannot be shown: the web engine's helper program (QtWebEngineProcess) is "
                "not installed.");
        return false;
    }
    return true;
}

WebBrowser::WebBrowser(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_message(new QLabel(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_message->setObjectName(QStringLiteral("engineMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMargin(12);
    m_stack->addWidget(m_message);
    m_pendingGuard.setSingleShot(true);
    m_pendingGuard.setInterval(PendingGuardMs);
    connect(&m_pendingGuard, &QTimer::timeout, this, [this] { m_pending = false; });
    // Blank until the first page, like an empty browser.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

WebBrowser::~WebBrowser()
{
    // The engine's last reports (a load cut short) must not reach a control being destroyed.
    if (m_part) {
        WebEnginePart *part = m_part;
        m_part = nullptr;
        delete part->widget();
        delete part;
    }
}

void WebBrowser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureEngine();
}

bool WebBrowser::ensureEngine()
{
    if (m_part)
        return true;
    if (!m_message->text().isEmpty())
        return false; // refused once: the message stays
    QString reason;
    if (!canStartEngine || !canStartEngine(&reason)) {
        showMessage(reason.isEmpty() ? tr("Web pages cannot be shown: the web engine cannot start.") : reason);
        return false;
    }
    QString error;
    const CreateWebEnginePart create = engineModule(&error);
    if (!create) {
        showMessage(tr("Web pages cannot be shown: the web engine could not be loaded (%1).").arg(error));
        return false;
    }
    WebEngineEvents events;
    events.loadStarted = [this] { if (m_part) onLoadStarted(); };
    events.loadFinished = [this] { if (m_part) onLoadFinished(); };
    // A move within the same page (an anchor, its history) has no load of its own; the new
    // address is its end.
    events.urlChanged = [this] {
        if (m_part && m_pending && !m_loading) {
            m_pending = false;
            m_pendingGuard.stop();
            emit DownloadComplete();
        }
    };
    // A crashed or killed page process ends its load too; the window stays.
    events.processEnded = [this] {
        if (m_part && (m_pending || m_loading))
            onLoadFinished();
    };
    m_part = create(this, events);
    m_stack->addWidget(m_part->widget());
    m_stack->setCurrentWidget(m_part->widget());
    return true;
}

void WebBrowser::showMessage(const QString &text)
{
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

QString WebBrowser::engineMessage() const
{
    return m_part ? QString() : m_message->text();
}

void WebBrowser::requireEngine()
{
    if (!ensureEngine())
        vb::raise(ErrEngineUnavailable, m_message->text());
}

void WebBrowser::beginNavigation()
{
    m_pending = true;
    m_pendingGuard.start();
}

void WebBrowser::onLoadStarted()
{
    m_pending = false;
    m_pendingGuard.stop();
    m_loading = true;
}

void WebBrowser::onLoadFinished()
{
    // The engine reports one end when the page comes to rest, also for an address asked for
    // while another was loading (that one gets no start of its own), so an end settles both.
    m_pending = false;
    m_pendingGuard.stop();
    m_loading = false;
    emit DownloadComplete();
}

void WebBrowser::Navigate(const QString &text)
{
    requireEngine();
    const QUrl url = QUrl::fromUserInput(text);
    beginNavigation();
    if (url.isValid() && !url.isEmpty()) {
        m_part->load(url);
        return;
    }
    // Text that makes no address still gets a page of its own, saying so.
    const QString title = tr("Address not valid");
    m_part->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                   "<body style=\"font-family: sans-serif\"><h3>%1</h3><p>%2</p></body></html>")
                        .arg(title.toHtmlEscaped(),
                             tr("\u201c%1\u201d is not a web address that can be loaded.").arg(text).toHtmlEscaped()));
}

void WebBrowser::GoBack()
{
    requireEngine();
    if (!m_part->canGoBack())
        vb::raise(ErrMethodFailed, tr("Method 'GoBack' of object 'WebBrowser' failed"));
    beginNavigation();
    m_part->back();
}

void WebBrowser::GoForward()
{
    requireEngine();
    if (!m_part->canGoForward())
        vb::raise(ErrMethodFailed, tr("Method 'GoForward' of object 'WebBrowser' failed"));
    beginNavigation();
    m_part->forward();
}

void WebBrowser::GoHome()
{
    requireEngine();
    beginNavigation();
    m_part->load(homePage());
}

void WebBrowser::GoSearch()
{
    requireEngine();
    beginNavigation();
    m_part->load(searchPage());
}

void WebBrowser::Refresh()
{
    requireEngine();
    // Nothing shown yet: nothing to load again.
    if (m_part->url().isEmpty())
        return;
    beginNavigation();
    m_part->reload();
}

void WebBrowser::Stop()
{
    m_pending = false;
    m_pendingGuard.stop();
    if (m_part)
        m_part->stop();
    m_loading = false;
}

bool WebBrowser::Busy() const
{
    return m_pending || m_loading;
}

QUrl WebBrowser::url() const
{
    return m_part ? m_part->url() : QUrl();
}

QString WebBrowser::LocationName() const
{
    if (m_part) {
        const QString title = m_part->title();
        if (!title.isEmpty())
            return title;
        if (!m_part->url().isEmpty())
            return m_part->url().toString();
    }
    return QStringLiteral("about:blank");
}

void WebBrowser::setWidth(float twipsValue)
{
    if (twipsValue < 0)
        vb::raise(vb::ErrInvalidPropertyValue, tr("Invalid property value"));
    m_width = twipsValue;
    resize(twips::toPixelsX(twipsValue, this), height());
}

void WebBrowser::setHeight(float twipsValue)
{
    if (twipsValue < 0)
        vb::raise(vb::ErrInvalidPropertyValue, tr("Invalid property value"));
    m_height = twipsValue;
    resize(width(), twips::toPixelsY(twipsValue, this));
}

QUrl WebBrowser::homePage()
{
    return pageFromSettings("Start Page");
}

QUrl WebBrowser::searchPage()
{
    return pageFromSettings("Search Page");
}
