#pragma once
// What's New: the release notes of this version.
#include <QWidget>

class QLabel;

class frmWhat : public QWidget {
    Q_OBJECT
public:
    explicit frmWhat(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;

    static const QString Caption;
};
