#pragma once
// The boundary between the browser control and the web engine. The engine side is a module
// loaded on first use, so that a session without a browser window neither loads the engine's
// libraries nor starts its processes.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// What the engine reports back.
struct WebEngineEvents {
    std::function<void()> loadStarted;
    std::function<void()> loadFinished;
    std::function<void()> urlChanged;
    std::function<void()> processEnded; // the page's process crashed or was killed
};

class WebEnginePart {
public:
    virtual ~WebEnginePart() = default;
    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void setHtml(const QString &html) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
};

// The module's one entry point, looked up by this name.
#define WRENPAD_WEBENGINE_ENTRY "wrenpad_createWebEnginePart"
using CreateWebEnginePart = WebEnginePart *(*)(QWidget *parent, const WebEngineEvents &events);
