#pragma once
// The file list box: the names of the files in one folder, sorted, without its sub-folders.
// Filled with the process's current directory when it is created.
#include <QListWidget>

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);

private:
    QString m_path;
};
