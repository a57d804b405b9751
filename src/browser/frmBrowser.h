#pragma once
// The browser window: one design, instantiated as frmHome and frmMs from a table of the values
// in which the two differ. A child window of the frame.
#include "platform/ImageList.h"

#include <QMdiSubWindow>
#include <QRectF>

class QComboBox;
class QLabel;
class QProgressBar;
class QTimer;
class StatusBar;
class Toolbar;
class ToolbarButton;
class WebBrowser;

// Places in twips: left, top, width, height.
struct TwipsPlace {
    float left, top, width, height;
};

// What differs between the two browser windows.
struct BrowserDesign {
    const char *name;  // the window's designer name, also its objectName
    const char *hint;  // Label1's text
    TwipsPlace hintPlace;
    TwipsPlace browserPlace;
    TwipsPlace progressPlace;
};

class frmBrowser : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmBrowser(const BrowserDesign &design, QWidget *parent = nullptr);
    ~frmBrowser() override;

    // Controls.
    Toolbar *tbToolBar;
    QWidget *picAddress;
    QLabel *lblAddress;
    QComboBox *cboAddress;
    WebBrowser *brwWebBrowser;
    QTimer *timTimer;
    StatusBar *StatusBar1;
    QProgressBar *ProgressBar1;
    ImageList imlIcons;
    QLabel *Label1;

    // Handlers.
    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(qint16 &KeyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(ToolbarButton *Button);
    void brwWebBrowser_DownloadComplete();

    // The window's inner client size in twips.
    float ScaleWidth() const;
    float ScaleHeight() const;
    // A control's place in twips as last written (what the designer's numbers say).
    static TwipsPlace placeOf(const QWidget *control);

    static const char *const DesignCaption;
    static const char *const DesignAddressText;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls(const BrowserDesign &design);
    void dockBars();
    QWidget *m_client;
};
