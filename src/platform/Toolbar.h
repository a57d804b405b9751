#pragma once
// The toolbar control: buttons found by key, each with a pressed state Value (1 or 0).
// Plain buttons do not latch on a click; group buttons latch and release the rest of their group.
// To assistive technology every button is a push button whose one action is a click; a button
// that shows a state (a group button, or a plain one made to) also tells whether it is pressed.
#include <QToolBar>
#include <QList>

class QAction;
class ImageList;

class ToolbarButton : public QObject {
    Q_OBJECT
public:
    enum Style { Plain, Group };

    ToolbarButton(const QString &key, Style style, QAction *action, QObject *parent);
    const QString &Key() const { return m_key; }
    Style style() const { return m_style; }
    // Whether the button shows a pressed state between clicks; a plain button shows one only
    // while code has pressed it, unless it is made to keep one.
    bool showsState() const;
    int Value() const;
    // 1 presses, 0 releases; pressing a group button releases the other buttons of its group.
    void setValue(int value);
    QAction *action() const { return m_action; }

private:
    friend class Toolbar;
    QString m_key;
    Style m_style;
    bool m_showsState = false;
    QAction *m_action;
    class Toolbar *m_toolbar = nullptr;
};

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    // Adds a button whose key is also its tooltip; it shows no caption. A plain button that
    // `showsState` is one whose pressed state code keeps current (a formatting button); the
    // `description` tells assistive technology more than the key does (its keyboard key).
    ToolbarButton *addButton(const QString &key, const QIcon &icon, ToolbarButton::Style style,
                             bool showsState = false, const QString &description = QString());
    void addSeparatorItem();
    // The button with exactly this key; fails with error 35601 when there is none.
    ToolbarButton *Buttons(const QString &key) const;
    const QList<ToolbarButton *> &buttons() const { return m_buttons; }
    // Repaint, as the classic control's Refresh.
    void Refresh();

signals:
    void ButtonClick(ToolbarButton *button);

private:
    friend class ToolbarButton;
    void onTriggered(ToolbarButton *button, bool checkedNow);
    void releaseGroupExcept(ToolbarButton *pressed);
    QList<ToolbarButton *> m_buttons;
};
