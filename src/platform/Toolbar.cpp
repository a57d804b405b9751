#include "Toolbar.h"

#include "VbError.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QToolButton>

namespace {

// A toolbar button as assistive technology meets it: a push button named by its key, whose one
// action is a click, the same as the mouse's. Qt's own view of a checkable tool button is a
// check box whose action toggles the state and runs nothing.
class ToolbarButtonAccessible : public QAccessibleWidget {
public:
    explicit ToolbarButtonAccessible(QToolButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? button()->text() : widget()->accessibleName();
        case QAccessible::Description: {
            // Qt falls back to the tooltip, which here only repeats the name.
            const QString description = widget()->accessibleDescription();
            return description == widget()->toolTip() ? QString() : description;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown() || button()->isChecked();
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

// Every button of a Toolbar is one of its ToolbarButtons. Asked for while the toolbar is still
// making the button (before the ToolbarButton exists), so it cannot look the button up.
QAccessibleInterface *toolbarButtonAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("QToolButton"))
        return nullptr;
    auto *button = qobject_cast<QToolButton *>(object);
    if (!button || !qobject_cast<Toolbar *>(button->parentWidget()) || !button->defaultAction())
        return nullptr;
    return new ToolbarButtonAccessible(button);
}

} // namespace

ToolbarButton::ToolbarButton(const QString &key, Style style, QAction *action, QObject *parent)
    : QObject(parent), m_key(key), m_style(style), m_action(action)
{
    setObjectName(key);
}

bool ToolbarButton::showsState() const
{
    return m_style == Group || m_showsState;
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
    // A push button holds a state only while code has pressed it.
    if (!showsState())
        m_action->setCheckable(pressed);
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
    static const bool accessibleButtons = (QAccessible::installFactory(toolbarButtonAccessible), true);
    Q_UNUSED(accessibleButtons);
}

ToolbarButton *Toolbar::addButton(const QString &key, const QIcon &icon, ToolbarButton::Style style,
                                  bool showsState, const QString &description)
{
    QAction *action = addAction(icon, key);
    action->setObjectName(key);
    action->setToolTip(key);
    auto *button = new ToolbarButton(key, style, action, this);
    button->m_toolbar = this;
    button->m_showsState = showsState;
    // Checkable so that a pressed state can show; a plain button's own toggle on a click is
    // undone in onTriggered.
    action->setCheckable(button->showsState());
    if (QWidget *w = widgetForAction(action))
        w->setAccessibleDescription(description);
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
        if (button->m_action->isCheckable())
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
