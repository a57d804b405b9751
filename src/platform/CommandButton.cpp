/*
 * Paints a push button whose caption is wrapped when it is wider than the style's contents area,
 * and leaves the other cases to QPushButton.
 */
#include "CommandButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CommandButton::CommandButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

void CommandButton::paintEvent(QPaintEvent *event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textArea = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // A button with an icon takes the ordinary path however long its caption, since the code below
    // draws text only.
    if (option.fontMetrics.horizontalAdvance(option.text) <= textArea.width() || !icon().isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    // Too wide for one line: the style draws the button, we draw the caption wrapped.
    QStylePainter p(this);
    // Kept before the option's text is cleared; otherwise the style would draw the caption on one
    // line under the wrapped one.
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    // Moved after the button is drawn, so that only the caption shifts when it is pressed or
    // checked.
    if (option.state & (QStyle::State_On | QStyle::State_Sunken))
        p.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                    style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    p.drawItemText(textArea, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}
