#pragma once
// The directory scanner demonstration: drive, folder and file lists that are not linked to one
// another, and seven buttons that do nothing.
#include <QWidget>

class QLabel;
class QPushButton;
class DirListBox;
class DriveListBox;
class FileListBox;
class LineControl;

class frmDir : public QWidget {
    Q_OBJECT
public:
    explicit frmDir(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    DirListBox *Dir1 = nullptr;
    FileListBox *File1 = nullptr;
    DriveListBox *Drive1 = nullptr;
    LineControl *Line1 = nullptr;
    LineControl *Line2 = nullptr;
    QPushButton *Command1 = nullptr; // OpenDIR
    QPushButton *Command2 = nullptr; // NewDIR
    QPushButton *Command3 = nullptr; // KillDIR
    QPushButton *Command4 = nullptr; // BranchDrive
    QPushButton *Command5 = nullptr; // NewFile
    QPushButton *Command6 = nullptr; // OpenFile
    QPushButton *Command7 = nullptr; // KillFile

    static const QString Caption;
};
