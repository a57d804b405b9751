/*
 * Builds the splash window from a design given in twips: a fixed-size window, a frame inside it, a
 * table of labels and one picture. The constructor works in a set order: controls first, then
 * Form_Load, which puts in the program's title and version and shrinks texts to fit, and last the
 * move to the middle of the screen. Form_Load works on the finished labels, so a label added to
 * the design has to be created before that call.
 */
#include "frmSplash.h"

#include "Module1.h"
#include "info/FitText.h"
#include "platform/Resources.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>

namespace {
QFont splashFont(double points, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    // Zero leaves the size unset, because Qt refuses a point size of zero or less.
    if (points > 0)
        f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    resources::init();
    setObjectName(QStringLiteral("frmSplash"));
    // Closing only hides the window, so deleting it stays with its creator or parent.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(twips::toPixelsX(7455, this), twips::toPixelsY(4710, this));
    setFixedSize(size());

    fraMainFrame = new QFrame(this);
    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    twips::place(fraMainFrame, 45, -15, 7380, 4590);

    struct LabelDesign {
        QLabel **label;
        const char *name;
        double left, top, width, height;
        QString text;
        double points; // 0: the window's default font
        bool bold;
        Qt::Alignment align;
        bool autoSize;
    };
    const LabelDesign labels[] = {
        {&lblCompanyProduct, "lblCompanyProduct", 1200, 720, 4725, 435,
         QStringLiteral("Wren Software Text Editor"), 18, true, Qt::AlignLeft, true},
        {&lblProductName, "lblProductName", 2040, 1200, 3060, 720, QStringLiteral("Product"), 29.25, true,
         Qt::AlignLeft, true},
        {&lblPlatform, "lblPlatform", 2355, 2400, 4650, 360, QStringLiteral("All versions of windows above 3x"),
         13.5, true, Qt::AlignRight, true},
        {&lblVersion, "lblVersion", 4665, 2760, 2340, 300, QStringLiteral("Version"), 12, true, Qt::AlignRight,
         true},
        {&lblCopyright, "lblCopyright", 4710, 3120, 2415, 255, QStringLiteral("Copyright 2001"), 0, false,
         Qt::AlignLeft, false},
        {&lblCompany, "lblCompany", 4710, 3330, 2415, 375, QStringLiteral("Wren Software"), 0, false,
         Qt::AlignLeft, false},
        {&Label1, "Label1", 120, 3840, 6855, 735,
         QStringLiteral("Upgrade to Wren Office 2002 for only $49.95! It comes with a spell checker, a "
                        "thesaurus, a clip-art gallery of 5,000 pictures and 120 fonts."),
         0, false, Qt::AlignLeft, false},
    };
    for (const LabelDesign &s : labels) {
        auto *label = new QLabel(s.text, fraMainFrame);
        label->setObjectName(QString::fromLatin1(s.name));
        label->setFont(splashFont(s.points, s.bold));
        label->setAlignment(s.align | Qt::AlignTop);
        // Labels sized to their text do not wrap, so that adjustSize in Form_Load measures them
        // unwrapped; the others wrap inside their fixed place.
        label->setWordWrap(!s.autoSize);
        twips::place(label, s.left, s.top, s.width, s.height);
        *s.label = label;
    }

    // This is also a QLabel inside the frame, but it has no text, so the fitting loop in Form_Load
    // passes over it.
    Image1 = new QLabel(fraMainFrame);
    Image1->setObjectName(QStringLiteral("Image1"));
    twips::place(Image1, 6120, 1440, 480, 480);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/pencil.svg")).pixmap(Image1->size()));

    Form_Load();

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->geometry();
        // For a 1920 by 1080 screen at the origin and a 497 by 314 window, the centres are (959,
        // 539) and (248, 156), which puts the top left corner at (711, 383).
        move(avail.center() - rect().center());
    }
}

void frmSplash::Form_Load()
{
    lblVersion->setText(Module1::versionText());
    lblProductName->setText(Module1::appTitle());
    // Fonts here are wider than the designer's: a text that would run past its place is drawn
    // smaller. Labels sized to their text then keep their left and top.
    for (QLabel *l : fraMainFrame->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            info::fitText(l);
    // These are the four rows marked autoSize in the constructor's table, and the two lists have
    // to agree. They are resized only now, once their final text and font are set.
    for (QLabel *l : {lblCompanyProduct, lblProductName, lblPlatform, lblVersion}) {
        const QPoint topLeft = l->pos();
        l->adjustSize();
        l->move(topLeft);
    }
}
