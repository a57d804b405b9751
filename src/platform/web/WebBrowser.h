#pragma once
// The web browser control over Qt WebEngine, with the members the browser windows use.
// The engine is created on first show or first navigation, never before, so an editor session
// that opens no browser window never starts it.
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;
class WebEnginePart;

class WebBrowser : public QWidget {
    Q_OBJECT
public:
    // Error numbers of the control's refusals.
    enum : int {
        ErrEngineUnavailable = 429,      // the engine cannot run in this process
        ErrMethodFailed = -2147467259,   // a command with nothing to act on (Back with no earlier page)
    };

    explicit WebBrowser(QWidget *parent = nullptr);
    ~WebBrowser() override;

    // Loads what the user typed, made into an address the way a browser's address bar does.
    void Navigate(const QString &text);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Refresh();
    void Stop();

    // True from the moment a navigation call is accepted until its load ends.
    bool Busy() const;
    // The shown page's title, or its address when it has none.
    QString LocationName() const;

    // Size in twips; negative sizes are refused. Left and top are the container's business.
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    void setWidth(float twips);
    void setHeight(float twips);

    // Whether the engine can start in this process; when not, *reason says why, for the user.
    // Replaceable so that the refusal can be exercised where the engine would run.
    using EngineCheck = std::function<bool(QString *reason)>;
    static EngineCheck canStartEngine;
    static bool defaultEngineCheck(QString *reason);

    // Creates the engine if it can run; false when it cannot (the message is then shown).
    bool ensureEngine();
    bool engineStarted() const { return m_part != nullptr; }
    // The message shown in place of the page when the engine cannot run; empty otherwise.
    QString engineMessage() const;
    QUrl url() const;

    // The home and search pages the platform's settings name; about:blank when unset.
    static QUrl homePage();
    static QUrl searchPage();

signals:
    // A load ended: finished, stopped or failed.
    void DownloadComplete();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void requireEngine();
    void beginNavigation();
    void onLoadStarted();
    void onLoadFinished();
    void showMessage(const QString &text);

    QStackedLayout *m_stack;
    QLabel *m_message;
    WebEnginePart *m_part = nullptr; // its widget is a child of this control
    // A call was accepted and the engine has not reported the load's start yet.
    bool m_pending = false;
    bool m_loading = false;
    // Guards against a navigation the engine never starts (no start, no end).
    QTimer m_pendingGuard;
    float m_width = 0;
    float m_height = 0;
};
