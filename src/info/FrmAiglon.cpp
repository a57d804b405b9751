#include "FrmAiglon.h"

#include "DemoWindow.h"
#include "FitText.h"
#include "InfoResources.h"
#include "Twips.h"

#include <QLabel>

const QString FrmAiglon::Caption = QStringLiteral("Aiglon Web Server");

FrmAiglon::FrmAiglon(QWidget *parent) : QWidget(parent, Qt::Window)
{
    info::setUpDemoWindow(this, "FrmAiglon", Caption, 6675, 4680);

    Label1 = new QLabel(QStringLiteral("This is what the Aiglon Web Server looks like. It is not a zarvin "
                                       "product, so no demo of it is available here. Get it from "
                                       "files.example.org/aiglon/."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Label1, 120, 120, 6255, 495);
    info::fitText(Label1);
    info::takeFirstFocus(Label1);

    // The picture shows at its own size from the control's top left corner.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Image1, 360, 600, 5985, 3930);
    Image1->setPixmap(info::aiglonPixmap());
    // The picture is all there is to see of the program: a screen reader tells what it shows.
    Image1->setFocusPolicy(Qt::StrongFocus);
    Image1->setAccessibleName(QStringLiteral("Aiglon Web Server main window"));
    Image1->setAccessibleDescription(
        QStringLiteral("A black window with the name Aiglon in large white letters, a photograph of an "
                       "eagle's head, the words In use, the check boxes Activate and Enable log, and the "
                       "buttons Setup and Menu."));
}
