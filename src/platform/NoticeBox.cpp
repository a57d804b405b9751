/*
 * Shows a message in a modal box and returns only once the user has closed it.
 */
#include "NoticeBox.h"

#include <QMessageBox>

namespace notice {

const QString AppTitle = QStringLiteral("wrenpad");

void show(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, AppTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("noticeBox"));
    box.exec();
}

} // namespace notice
