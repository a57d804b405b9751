#include "DriveListBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QDir>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>

namespace {

// The drive list as assistive technology meets it: a combo box named by its own accessible name
// or by the label tied to it, its chosen drive as its value. Qt's own combo box takes its name
// from its value on Linux, where a list without a label then has no name of its own.
class DriveListBoxAccessible : public QAccessibleWidget {
public:
    explicit DriveListBoxAccessible(DriveListBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The drop-down list is its one child, as for Qt's own combo box.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() && list()->isEnabled())
            list()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    DriveListBox *list() const { return static_cast<DriveListBox *>(widget()); }
};

QAccessibleInterface *driveListBoxAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String(DriveListBox::staticMetaObject.className()))
        return nullptr;
    return new DriveListBoxAccessible(static_cast<DriveListBox *>(object));
}

} // namespace

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent)
{
    static const bool accessible = (QAccessible::installFactory(driveListBoxAccessible), true);
    Q_UNUSED(accessible);
    setEditable(false);
    refresh();
}

QString DriveListBox::drive() const
{
    return currentData().toString();
}

void DriveListBox::refresh()
{
    clear();
    struct Entry {
        QString root;
        QString text;
    };
    QList<Entry> entries;
#ifdef Q_OS_WIN
    for (const QFileInfo &d : QDir::drives()) {
        const QString root = d.absoluteFilePath();
        const QStorageInfo info(root);
        QString text = root.left(2).toLower();
        if (info.isValid() && info.isReady() && !info.name().isEmpty())
            text += QStringLiteral(" [%1]").arg(info.name());
        entries.append({root, text});
    }
#else
    QHash<QString, QString> texts;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid())
            continue;
        QString root = v.rootPath();
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        QString text = v.rootPath();
        const QString name = v.name();
        if (!name.isEmpty() && name != v.rootPath())
            text += QStringLiteral(" [%1]").arg(name);
        texts.insert(root, text);
    }
    for (const QString &root : shownRoots(texts.keys()))
        entries.append({root, texts.value(root, root)});
#endif
    for (const Entry &e : entries)
        addItem(e.text, e.root);

    // Start on the drive that holds the current directory (the longest root that contains it).
    QString cwd = QDir::currentPath();
    if (!cwd.endsWith(QLatin1Char('/')))
        cwd += QLatin1Char('/');
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        if (cwd.startsWith(root, Qt::CaseInsensitive)
            && (best < 0 || root.size() > itemData(best).toString().size()))
            best = i;
    }
    setCurrentIndex(best >= 0 ? best : (count() ? 0 : -1));
}

QStringList DriveListBox::shownRoots(const QStringList &mountedRoots)
{
    QStringList roots = mountedRoots;
    if (!roots.contains(QStringLiteral("/")))
        roots.append(QStringLiteral("/"));
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    return roots;
}
