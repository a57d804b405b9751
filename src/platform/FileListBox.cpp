/*
 * Fills the list with one folder's file names, hidden and system files included; setPath() with a
 * folder that does not exist changes nothing.
 */
#include "FileListBox.h"

#include <QDir>

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setPath(QDir::currentPath());
}

void FileListBox::setPath(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists())
        return;
    m_path = dir.absolutePath();
    clear();
    addItems(dir.entryList(QDir::Files | QDir::Hidden | QDir::System,
                           QDir::Name | QDir::IgnoreCase | QDir::LocaleAware));
}
