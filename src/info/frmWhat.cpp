/*
 * Shows a fixed text in one word-wrapped label that takes up nearly the whole window. The
 * constructor sets up the window, fills and places the label, then has the text fitted and the
 * first focus set.
 */
#include "frmWhat.h"

#include "DemoWindow.h"
#include "FitText.h"
#include "Twips.h"
#include "WrenpadVersion.h"

#include <QLabel>

const QString frmWhat::Caption = QStringLiteral("What's New in the world of zarvin text editors???");

namespace {
// The compiler joins these pieces into one string, so WRENPAD_VERSION has to be a string literal
// itself. Pieces carry their own spaces at the joins, and each \n starts a new paragraph.
const char *const ReleaseNotes =
    "wrenpad version " WRENPAD_VERSION " - release notes\n"
    "The previous version of wrenpad could only open and save .doc files and zarvin's own DOS text "
    "files, and it could not tell one kind from the other until a file was already open. Version "
    "1.0.1, the first one we ever released, has now been fully retired: it is no longer sold, and we no "
    "longer answer questions about it.\n"
    "New in this version are the zxo text files. A zxo file is much like an RTF file: it keeps the "
    "fonts, the bold, italic and underlined text and the alignment of every paragraph, and it can "
    "also carry bitmap pictures inside the text. The bitmaps in a zxo file can already be edited, "
    "but new ones cannot be created yet; that part is still being written.\n"
    "wrenpad can now make new WPD files (Word Perfect documents) and edit existing ones. WPD files "
    "that were encrypted with a password cannot be opened yet, and wrenpad will tell you so instead "
    "of showing you a page full of strange characters.\n"
    "Coming in the next versions: password encryption for all of the supported file types, so that "
    "you may keep your documents private, and full editing of zxo files and of BMP pictures.\n"
    "A little history: zarvin has made 14 versions of this text editor so far, but only 2 of them "
    "were ever good enough to be released. We would rather keep working on a version than ship one "
    "which loses your text.\n"
    "For update information, send zarvin an e-mail with UPDATE as its subject, and tell us which "
    "version you have now. We will write back as soon as the next version is ready.";
} // namespace

// Qt::Window keeps this a top-level window even when a parent is given; without the flag it would
// be drawn inside that parent.
frmWhat::frmWhat(QWidget *parent) : QWidget(parent, Qt::Window)
{
    info::setUpDemoWindow(this, "frmWhat", Caption, 7065, 3585);

    Label1 = new QLabel(QString::fromUtf8(ReleaseNotes), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    twips::place(Label1, 0, 0, 6975, 3495);
    // Comes after the text, the wrapping and the size are set, the same order the About window
    // uses; a later change to one of them would not be fitted.
    info::fitText(Label1);
    info::takeFirstFocus(Label1);
}
