#pragma once
// The designer's command button: a push button whose caption wraps onto further lines when it
// does not fit on one, as the classic control's does.
#include <QPushButton>

class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
