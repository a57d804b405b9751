#include "Toolbar.h"

#include "VbError.h"

#include <QAction>
#include <QContextMenuEvent>

ToolbarButton::ToolbarButton(const QString &key, Style style, QAction *action, QObject *parent)
    : QObject(parent), m_key(key), m_style(style), m_action(action)
{
    setObjectName(key);
}

int ToolbarButton::Value() const
{
    return m_action->isChecked() ? 1 : 0;
}

void ToolbarButton::setValue(int value)
{
    const bool pressed = value != 0;
    if (pressed && m_style == Group && m_toolbar)
        m_toolbar->releaseGroupExcept(this);
    m_action->setChecked(pressed);
}

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Visibility belongs to the View menu alone, so no context menu may hide the bar.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setVisible(false);
}

ToolbarButton *Toolbar::addButton(const QString &key, const QIcon &icon, ToolbarButton::Style style)
{
    QAction *action = addAction(icon, key);
    action->setObjectName(key);
    action->setToolTip(key);
    // Checkable so that a pressed state can show; a click's own toggle is undone in onTriggered.
    action->setCheckable(true);
    auto *button = new ToolbarButton(key, style, action, this);
    button->m_toolbar = this;
    m_buttons.append(button);
    connect(action, &QAction::triggered, this, [this, button](bool checked) { onTriggered(button, checked); });
    return button;
}

void Toolbar::addSeparatorItem()
{
    addSeparator();
}

ToolbarButton *Toolbar::Buttons(const QString &key) const
{
    for (ToolbarButton *b : m_buttons)
        if (b->Key() == key)
            return b;
    vb::raise(35601, QStringLiteral("Element not found: %1").arg(key));
}

void Toolbar::Refresh()
{
    update();
}

void Toolbar::onTriggered(ToolbarButton *button, bool checkedNow)
{
    if (button->style() == ToolbarButton::Plain) {
        // A click does not latch a plain button: restore the state code had set.
        button->m_action->setChecked(!checkedNow);
    } else {
        // A click presses a group button (even an already pressed one) and releases the others.
        releaseGroupExcept(button);
        button->m_action->setChecked(true);
    }
    emit ButtonClick(button);
}

void Toolbar::releaseGroupExcept(ToolbarButton *pressed)
{
    for (ToolbarButton *b : m_buttons)
        if (b != pressed && b->style() == ToolbarButton::Group)
            b->m_action->setChecked(false);
}
