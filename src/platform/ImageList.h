#pragma once
// The image list: pictures by key and by 1-based index, feeding a toolbar.
#include <QIcon>
#include <QList>
#include <QString>

class ImageList {
public:
    void add(const QString &key, const QIcon &icon);
    QIcon icon(const QString &key) const;
    QIcon icon(int index) const; // 1-based
    int count() const { return int(m_items.size()); }
    QString key(int index) const;

private:
    QList<QPair<QString, QIcon>> m_items;
};
