#pragma once
// The directory list box: the folders from the root down to the current one, each indented one
// step further, followed by the folders inside the current one. Double-clicking a folder (or
// pressing Enter on it) makes it the current one. Filled with the process's current directory
// when it is created.
#include <QListWidget>

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);

signals:
    void pathChanged(const QString &path);

private:
    QString m_path;
};
