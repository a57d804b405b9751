/*
 * Keeps key and icon pairs in the order they were added, so an index is a position counted from 1,
 * and reports failed lookups through vb::raise().
 */
#include "ImageList.h"

#include "VbError.h"

void ImageList::add(const QString &key, const QIcon &icon)
{
    m_items.append({key, icon});
}

QIcon ImageList::icon(const QString &key) const
{
    // With duplicate keys the first one added wins.
    for (const auto &item : m_items)
        if (item.first == key)
            return item.second;
    vb::raise(35601, QStringLiteral("Element not found: %1").arg(key));
}

QIcon ImageList::icon(int index) const
{
    if (index < 1 || index > m_items.size())
        vb::raise(35600, QStringLiteral("Index out of bounds"));
    return m_items.at(index - 1).second;
}

QString ImageList::key(int index) const
{
    if (index < 1 || index > m_items.size())
        vb::raise(35600, QStringLiteral("Index out of bounds"));
    return m_items.at(index - 1).first;
}
