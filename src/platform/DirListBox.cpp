/*
 * Turns one path into a list of folder rows, each holding its absolute path under Qt::UserRole.
 * Activating a row passes that path to setPath(), which rebuilds the rows and then emits
 * pathChanged(). The constructor's own setPath() call emits before a caller can connect, so the
 * starting folder has to be read with path().
 */
#include "DirListBox.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

DirListBox::DirListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { setPath(item->data(Qt::UserRole).toString()); });
    setPath(QDir::currentPath());
}

void DirListBox::setPath(const QString &path)
{
    const QFileInfo info(path);
    // Anything but an existing folder leaves the rows and m_path as they were, without a signal.
    if (!info.isDir())
        return;
    m_path = QDir::cleanPath(info.absoluteFilePath());
    clear();

    static const QFileIconProvider icons;
    const QIcon folder = icons.icon(QFileIconProvider::Folder);
    const QString indent = QStringLiteral("  ");

    // The chain of folders from the root down to the current one.
    QStringList chain;
    // For /usr/lib this prepends /usr/lib, /usr and /, giving the order /, /usr, /usr/lib.
    for (QDir d(m_path);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString &p : chain) {
        const QString name = QDir(p).isRoot() ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        auto *item = new QListWidgetItem(folder, indent.repeated(depth) + name, this);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // Must run before the children are appended, while the current folder is still the last row.
    setCurrentRow(count() - 1);

    const QFileInfoList children = QDir(m_path).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo &c : children) {
        auto *item = new QListWidgetItem(folder, indent.repeated(depth) + c.fileName(), this);
        item->setData(Qt::UserRole, c.absoluteFilePath());
    }
    emit pathChanged(m_path);
}
