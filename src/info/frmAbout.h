#pragma once
// The About window: names the application and its version, and starts the platform's system
// information tool, whose place it reads from the registry.
#include "Registry.h"

#include <QDialog>

class QLabel;
class QPushButton;
class LineControl;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    LineControl *Line1[2] = {nullptr, nullptr};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();

    // Reads one registry value as text into KeyVal. False, with KeyVal empty, when the key or
    // the value cannot be read; throws vb::Error when the value is empty (size 0).
    static bool GetKeyValue(registry::HKEY KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                            QString &KeyVal);

    static const QString UnavailableText; // the notice when no tool can be started

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
