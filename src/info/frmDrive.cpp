#include "frmDrive.h"

#include "CommandButton.h"
#include "DriveListBox.h"
#include "FitText.h"
#include "NoMaximize.h"
#include "NoticeBox.h"
#include "Twips.h"

#include <QLabel>
#include <QPushButton>

const QString frmDrive::Caption = QStringLiteral("zarvin DEMOs> Scanners> Drives");

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, double l, double t,
                        double w, double h)
{
    QPushButton *b = new CommandButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    twips::place(b, l, t, w, h);
    return b;
}
} // namespace

frmDrive::frmDrive(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDrive"));
    setAttribute(Qt::WA_DeleteOnClose);
    info::refuseMaximize(this);
    setWindowTitle(Caption);
    info::useDesignFont(this);
    resize(twips::toPixelsX(4680, this), twips::toPixelsY(3195, this));

    Label1 = new QLabel(QStringLiteral("Windows has detected these drives on your system:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Label1, 0, 0, 4575, 255);
    info::fitText(Label1);

    Drive1 = new DriveListBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    twips::place(Drive1, 0, 360, 4575, 315);

    Command2 = makeButton(this, "Command2", QStringLiteral("Browse"), 1800, 840, 975, 375);
    Command1 = makeButton(this, "Command1", QStringLiteral("Format"), 240, 1560, 975, 375);
    Command3 = makeButton(this, "Command3", QStringLiteral("DELETE!"), 3360, 1560, 975, 375);
    Command4 = makeButton(this, "Command4", QStringLiteral("Add compressed drive (Fat16 drives ONLY)"), 600,
                          2280, 3375, 735);

    connect(Command1, &QPushButton::clicked, this, &frmDrive::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDrive::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmDrive::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmDrive::Command4_Click);
}

void frmDrive::Command1_Click() { notice::show(QStringLiteral("Demo does not allow formatting"), this); }
void frmDrive::Command2_Click() { notice::show(QStringLiteral("DEMO does not allow browsing"), this); }
void frmDrive::Command3_Click() { notice::show(QStringLiteral("DEMO does not allow deleting"), this); }
void frmDrive::Command4_Click() { notice::show(QStringLiteral("DEMO does not allow Drive adding"), this); }
