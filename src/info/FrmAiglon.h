#pragma once
// A picture of another party's web server, for which there is no demonstration.
#include <QWidget>

class QLabel;

class FrmAiglon : public QWidget {
    Q_OBJECT
public:
    explicit FrmAiglon(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;

    static const QString Caption;
};
