#include "frmDocument.h"

#include "FormatCommands.h"
#include "frame/FrameServices.h"
#include "platform/RichTextBox.h"
#include "platform/Toolbar.h"
#include "platform/Twips.h"
#include "platform/VbError.h"

#include <QEvent>

namespace {
// The window's client area; every change of its size re-applies the layout.
class DocumentClient : public QWidget {
public:
    DocumentClient(frmDocument *owner) : m_owner(owner) {}

protected:
    void resizeEvent(QResizeEvent *) override { m_owner->Form_Resize(); }

private:
    frmDocument *m_owner;
};
} // namespace

frmDocument::frmDocument(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDocument"));
    m_client = new DocumentClient(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->setAutoFillBackground(true);
    rtfText = new RichTextBox(m_client);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    setWidget(m_client);
    setFocusProxy(rtfText);
    setWindowTitle(QStringLiteral("Document"));
    connect(rtfText, &RichTextBox::SelChange, this, &frmDocument::rtfText_SelChange);
    // A screen reader names the text by its document, as the caption does.
    connect(this, &QWidget::windowTitleChanged, rtfText, &QWidget::setAccessibleName);
    Form_Load();
}

double frmDocument::ScaleWidth() const
{
    return twips::fromPixelsX(m_client->width(), this);
}

double frmDocument::ScaleHeight() const
{
    return twips::fromPixelsY(m_client->height(), this);
}

void frmDocument::Form_Load()
{
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    // Continue-on-error: a refused size (a minimized window) keeps the box where it was, and
    // the margin is recomputed from its unchanged width.
    vb::ResumeNext onError;
    const double innerWidth = ScaleWidth();
    const double innerHeight = ScaleHeight();
    onError.step([&] { rtfText->Move(100, 100, innerWidth - 200, innerHeight - 200); });
    onError.step([&] { rtfText->setRightMargin(rtfText->Width() - 400); });
}

void frmDocument::rtfText_SelChange()
{
    // No error handling: the first failing step ends it and later buttons keep their state.
    FrameServices *frame = mainFrame();
    if (!frame || !frame->toolbar())
        return;
    Toolbar *tb = frame->toolbar();
    try {
        for (const editing::FormatButton &format : editing::FormatButtons)
            tb->Buttons(QLatin1String(format.key))->setValue(editing::pressedState(format, *rtfText));
    } catch (const vb::Error &) {
    }
}
