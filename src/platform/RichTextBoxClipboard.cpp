// How text leaves and enters the rich text box: always as RTF markup in plain text.
#include "RichTextBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(SelRTF());
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        setSelRTF(source->text());
}

void RichTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_editActions.isEmpty()) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    for (QAction *a : std::as_const(m_editActions))
        if (a)
            menu.addAction(a);
    menu.exec(event->globalPos());
}

bool RichTextBox::event(QEvent *e)
{
    // Leave the edit keys to the frame's commands, which a text edit would otherwise take.
    if (e->type() == QEvent::ShortcutOverride && !m_editActions.isEmpty()) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) {
            e->ignore();
            return true;
        }
    }
    return QTextEdit::event(e);
}
