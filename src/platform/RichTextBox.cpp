#include "RichTextBox.h"

#include "Twips.h"
#include "VbError.h"

#include "rtf/ShownLayout.h"
#include "rtf/Sections.h"

#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolTip>
#include <QThread>

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

// A read still going is waited for, and its document goes with the box.
RichTextBox::~RichTextBox()
{
    if (m_load) {
        m_load->worker->wait();
        delete m_load->worker;
        delete m_load->doc;
    }
}

void RichTextBox::Move(double left, double top, double width, double height)
{
    if (width < 0 || height < 0)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    setGeometry(twips::toPixels(left, top, width, height, this));
}

// Reads back the twips that were set while the widget still has the pixels they gave.
static double readBack(double stored, int actualPx, int (*toPx)(double, const QWidget *),
                       double (*fromPx)(int, const QWidget *), const QWidget *w)
{
    return toPx(stored, w) == actualPx ? stored : fromPx(actualPx, w);
}

double RichTextBox::Left() const { return readBack(m_left, x(), twips::toPixelsX, twips::fromPixelsX, this); }
double RichTextBox::Top() const { return readBack(m_top, y(), twips::toPixelsY, twips::fromPixelsY, this); }
double RichTextBox::Width() const { return readBack(m_width, width(), twips::toPixelsX, twips::fromPixelsX, this); }
double RichTextBox::Height() const { return readBack(m_height, height(), twips::toPixelsY, twips::fromPixelsY, this); }

void RichTextBox::setRightMargin(double t)
{
    m_rightMargin = t;
    applyRightMargin();
}

void RichTextBox::applyRightMargin()
{
    const int px = twips::toPixelsX(m_rightMargin, this);
    if (px > 0) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(px);
    } else {
        // A margin at or before the left edge cannot be honoured: wrap at the box's width.
        setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

void RichTextBox::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // The viewport shows the document shifted by the scroll bars, as Qt paints it.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QPainter painter(viewport());
    painter.translate(-offset);
    const QRectF clip = QRectF(event->rect()).translated(offset);
    rtf::drawListLabels(&painter, document(), clip, palette().color(QPalette::Text));
    rtf::drawParagraphBorders(&painter, document(), clip, palette().color(QPalette::Text));
}

QString RichTextBox::noteAt(int position)
{
    if (m_notesDoc != document() || m_notesRevision != document()->revision()) {
        m_notes.clear();
        for (const rtf::Note &n : rtf::notes(*document()))
            m_notes.insert(n.position, n.text->toPlainText().trimmed());
        m_notesDoc = document();
        m_notesRevision = document()->revision();
    }
    return m_notes.value(position);
}

bool RichTextBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPointF at = QPointF(help->pos())
            + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const int hit = document()->documentLayout()->hitTest(at, Qt::ExactHit);
        // The pointer is over the character after the hit position or the one before it.
        QString note = hit >= 0 ? noteAt(hit) : QString();
        if (note.isEmpty() && hit > 0)
            note = noteAt(hit - 1);
        if (!note.isEmpty())
            QToolTip::showText(help->globalPos(), note, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

QVariant RichTextBox::loadResource(int, const QUrl &)
{
    // Pictures that a document carries are added to it as resources under generated names;
    // anything else it names (a file, an address) is never fetched.
    return QVariant();
}

QString RichTextBox::SelText() const
{
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor c = textCursor();
    if (!editAllowed(c, false))
        return;
    c.insertText(text);
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}
