// The web engine side of the browser control: a QWebEngineView behind the WebEnginePart
// boundary. Built as a module and loaded only when a browser first shows.
#include "../WebEnginePart.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

class EngineView final : public WebEnginePart {
public:
    EngineView(QWidget *parent, const WebEngineEvents &events) : m_view(new QWebEngineView(parent))
    {
        m_view->setObjectName(QStringLiteral("engineView"));
        QWebEnginePage *page = m_view->page();
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [f = events.loadStarted] { f(); });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [f = events.loadFinished] { f(); });
        QObject::connect(page, &QWebEnginePage::urlChanged, m_view, [f = events.urlChanged] { f(); });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, m_view,
                         [f = events.processEnded] { f(); });
    }
    // The view is a child widget of the control and goes with it.
    QWidget *widget() override { return m_view; }
    void load(const QUrl &url) override { m_view->load(url); }
    void setHtml(const QString &html) override { m_view->setHtml(html); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }

private:
    QWebEngineView *m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT WebEnginePart *wrenpad_createWebEnginePart(QWidget *parent, const WebEngineEvents &events)
{
    return new EngineView(parent, events);
}
