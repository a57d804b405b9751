#pragma once
// The document window: a child window of the frame holding one rich text box, kept laid out.
#include <QMdiSubWindow>

class RichTextBox;

class frmDocument : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmDocument(QWidget *parent = nullptr);

    RichTextBox *rtfText;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }
    // The client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    void Form_Load();
    void Form_Resize();
    void rtfText_SelChange();

private:
    QWidget *m_client;
};
