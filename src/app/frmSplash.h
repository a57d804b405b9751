#pragma once
// The splash window shown while the frame is built: frameless, centred, off the task bar.
#include <QWidget>

class QFrame;
class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QFrame *fraMainFrame;
    QLabel *lblCompanyProduct;
    QLabel *lblProductName;
    QLabel *Image1;
    QLabel *lblPlatform;
    QLabel *lblVersion;
    QLabel *lblCopyright;
    QLabel *lblCompany;
    QLabel *Label1;

    void Form_Load();
};
