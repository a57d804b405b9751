/*
 * Lays out the drive, folder and file lists with their buttons in a single pass of the
 * constructor, at fixed positions in twips. The window is the parent of the lists and lines made
 * here, so Qt deletes them with it. No signal is connected here.
 */
#include "frmDir.h"

#include "DemoWindow.h"
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "LineControl.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

const QString frmDir::Caption = QStringLiteral("zarvin DEMOs> Scanners> Current Directory");

// The buttons show what the program would offer; none of them has a click handler.
frmDir::frmDir(QWidget *parent) : QWidget(parent)
{
    info::setUpScannerWindow(this, "frmDir", Caption, 6450, 4485);
    Label1 = info::designLabel(this, "Label1",
                               QStringLiteral("This is how the program would look and work if it was active:"), 0,
                               0, 6135, 255);

    Dir1 = new DirListBox(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    twips::place(Dir1, 120, 360, 3015, 2115);
    File1 = new FileListBox(this);
    File1->setObjectName(QStringLiteral("File1"));
    twips::place(File1, 3360, 360, 3015, 2235);
    // The lists have no labels of their own; a screen reader names them by these.
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    File1->setAccessibleName(QStringLiteral("Files"));

    Line1 = new LineControl(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    // The upright line runs in the gap between the two lists: Dir1 ends at 120 + 3015 = 3135 and
    // File1 starts at 3360.
    Line1->setLine(3240, 360, 3240, 4440);

    Command1 = info::designButton(this, "Command1", QStringLiteral("OpenDIR"), 240, 2640);
    Command2 = info::designButton(this, "Command2", QStringLiteral("NewDIR"), 1920, 2640);
    Command6 = info::designButton(this, "Command6", QStringLiteral("OpenFile"), 3480, 2760);
    Command5 = info::designButton(this, "Command5", QStringLiteral("NewFile"), 5160, 2760);
    Command3 = info::designButton(this, "Command3", QStringLiteral("KillDIR"), 1080, 3120);
    Command7 = info::designButton(this, "Command7", QStringLiteral("KillFile"), 4320, 3240);

    Line2 = new LineControl(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    // Drawn from the upright line to the left edge, this cuts the folder buttons above it off from
    // the drive list, which starts at 3720.
    Line2->setLine(3240, 3600, 0, 3600);

    Drive1 = new DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    twips::place(Drive1, 0, 3720, 3135, 315);
    Drive1->setAccessibleName(QStringLiteral("Drives"));
    // Unlike the other six, this button brings its own size; its top at 4080 clears the drive
    // list's bottom at 3720 + 315 = 4035.
    Command4 = info::designButton(this, "Command4", QStringLiteral("BranchDrive"), 960, 4080, 1215, 375);
}
