#include "FrmAiglon.h"

#include "FitText.h"
#include "InfoResources.h"
#include "Twips.h"

#include <QLabel>

const QString FrmAiglon::Caption = QStringLiteral("Aiglon Web Server");

FrmAiglon::FrmAiglon(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmAiglon"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    info::useDesignFont(this);
    resize(twips::toPixelsX(6675, this), twips::toPixelsY(4680, this));

    Label1 = new QLabel(QStringLiteral("This is what the Aiglon Web Server looks like. It is not a zarvin "
                                       "product, so no demo of it is available here. Get it from "
                                       "files.example.org/aiglon/."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Label1, 120, 120, 6255, 495);
    info::fitText(Label1);

    // The picture shows at its own size from the control's top left corner.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Image1, 360, 600, 5985, 3930);
    Image1->setPixmap(info::aiglonPixmap());
}
