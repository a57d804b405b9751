/*
 * Builds a window with a drive list and four buttons, each wired to a handler that shows a notice
 * and does nothing else. The handlers do not read which drive is selected, so no choice in the
 * list changes what they say.
 */
#include "frmDrive.h"

#include "DemoWindow.h"
#include "DriveListBox.h"
#include "NoticeBox.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

const QString frmDrive::Caption = QStringLiteral("zarvin DEMOs> Scanners> Drives");

frmDrive::frmDrive(QWidget *parent) : QWidget(parent)
{
    info::setUpScannerWindow(this, "frmDrive", Caption, 4680, 3195);
    Label1 = info::designLabel(this, "Label1", QStringLiteral("Windows has detected these drives on your system:"),
                               0, 0, 4575, 255);
    Drive1 = new DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    twips::place(Drive1, 0, 360, 4575, 315);
    // The label's text has no ampersand, so the buddy adds no shortcut key; it ties the label to
    // the list for accessibility tools.
    Label1->setBuddy(Drive1);
    Command2 = info::designButton(this, "Command2", QStringLiteral("Browse"), 1800, 840);
    Command1 = info::designButton(this, "Command1", QStringLiteral("Format"), 240, 1560);
    Command3 = info::designButton(this, "Command3", QStringLiteral("DELETE!"), 3360, 1560);
    Command4 = info::designButton(this, "Command4", QStringLiteral("Add compressed drive (Fat16 drives ONLY)"), 600,
                                  2280, 3375, 735);
    // The numbers do not follow the layout: Command2 is the topmost button and Command1 sits below
    // it, so check captions before changing a pair.
    connect(Command1, &QPushButton::clicked, this, &frmDrive::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDrive::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmDrive::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmDrive::Command4_Click);
}

void frmDrive::Command1_Click() { notice::show(QStringLiteral("Demo does not allow formatting"), this); }
void frmDrive::Command2_Click() { notice::show(QStringLiteral("DEMO does not allow browsing"), this); }
void frmDrive::Command3_Click() { notice::show(QStringLiteral("DEMO does not allow deleting"), this); }
void frmDrive::Command4_Click() { notice::show(QStringLiteral("DEMO does not allow Drive adding"), this); }
