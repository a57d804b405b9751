#include "frmDir.h"

#include "CommandButton.h"
#include "DirListBox.h"
#include "FitText.h"
#include "NoMaximize.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "LineControl.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

const QString frmDir::Caption = QStringLiteral("zarvin DEMOs> Scanners> Current Directory");

namespace {
// The buttons show what the program would offer; none of them has a click handler.
QPushButton *makeButton(QWidget *parent, const char *name, const char *caption, double l, double t)
{
    QPushButton *b = new CommandButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    twips::place(b, l, t, 975, 375);
    return b;
}
} // namespace

frmDir::frmDir(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDir"));
    setAttribute(Qt::WA_DeleteOnClose);
    info::refuseMaximize(this);
    setWindowTitle(Caption);
    info::useDesignFont(this);
    resize(twips::toPixelsX(6450, this), twips::toPixelsY(4485, this));

    Label1 = new QLabel(QStringLiteral("This is how the program would look and work if it was active:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Label1, 0, 0, 6135, 255);
    info::fitText(Label1);

    Dir1 = new DirListBox(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    twips::place(Dir1, 120, 360, 3015, 2115);

    File1 = new FileListBox(this);
    File1->setObjectName(QStringLiteral("File1"));
    twips::place(File1, 3360, 360, 3015, 2235);

    Line1 = new LineControl(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setLine(3240, 360, 3240, 4440);

    Command1 = makeButton(this, "Command1", "OpenDIR", 240, 2640);
    Command2 = makeButton(this, "Command2", "NewDIR", 1920, 2640);
    Command6 = makeButton(this, "Command6", "OpenFile", 3480, 2760);
    Command5 = makeButton(this, "Command5", "NewFile", 5160, 2760);
    Command3 = makeButton(this, "Command3", "KillDIR", 1080, 3120);
    Command7 = makeButton(this, "Command7", "KillFile", 4320, 3240);

    Line2 = new LineControl(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setLine(3240, 3600, 0, 3600);

    Drive1 = new DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    twips::place(Drive1, 0, 3720, 3135, 315);

    Command4 = new CommandButton(QStringLiteral("BranchDrive"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    twips::place(Command4, 960, 4080, 1215, 375);
}
