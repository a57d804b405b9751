#pragma once
// The drive scanner demonstration: the machine's drives and four buttons that only say what the
// demonstration does not allow.
#include <QWidget>

class QLabel;
class QPushButton;
class DriveListBox;

class frmDrive : public QWidget {
    Q_OBJECT
public:
    explicit frmDrive(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    DriveListBox *Drive1 = nullptr;
    QPushButton *Command1 = nullptr; // Format
    QPushButton *Command2 = nullptr; // Browse
    QPushButton *Command3 = nullptr; // DELETE!
    QPushButton *Command4 = nullptr; // Add compressed drive

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();

    static const QString Caption;
};
