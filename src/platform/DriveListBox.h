#pragma once
// The drive list box: a drop-down list of the machine's drives, filled when it is created.
// Drive letters on Windows; the mounted volumes elsewhere. Choosing a drive only changes the
// list's own selection.
#include <QComboBox>

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget *parent = nullptr);

    // The root path of the chosen drive ("c:/" or "/home/").
    QString drive() const;
    // Lists the drives as they are now and chooses the one holding the current directory.
    void refresh();

    // The roots listed for these mounted roots, sorted: the file system's root "/" always, also
    // where the mount table names nothing inside the process's root (a chroot).
    static QStringList shownRoots(const QStringList &mountedRoots);
};
