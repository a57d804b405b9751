// The demonstration windows as assistive technology meets them, through Qt's own accessibility
// interfaces: windows with their titles, named lists and picture, the focus on opening, Escape.
#include "DirListBox.h"
#include "DriveListBox.h"
#include "FileListBox.h"
#include "TestSupport.h"
#include "info/FrmAiglon.h"
#include "info/InfoWindows.h"
#include "info/frmDir.h"
#include "info/frmDrive.h"
#include "info/frmWhat.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>

namespace {

QWidget *shown(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

void show(const QString &window)
{
    if (window == QLatin1String("frmWhat"))
        info::showWhat();
    else if (window == QLatin1String("frmDrive"))
        info::showDrive();
    else if (window == QLatin1String("frmDir"))
        info::showDir();
    else
        info::showAiglon();
}

QAccessibleInterface *accessibleOf(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// The name a screen reader gives a control: its own, or that of the label tied to it.
QString spokenName(QWidget *control)
{
    QAccessibleInterface *iface = accessibleOf(control);
    for (const auto &relation : iface->relations(QAccessible::Label))
        if (!relation.first->text(QAccessible::Name).isEmpty())
            return relation.first->text(QAccessible::Name);
    return iface->text(QAccessible::Name);
}

} // namespace

class tst_InfoAccessibility : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        testsupport::closeStrayModals();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (QStringList{"frmWhat", "frmDrive", "frmDir", "FrmAiglon"}.contains(w->objectName()))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstFocus"); // the control the focus starts on
        QTest::newRow("frmWhat") << "frmWhat" << frmWhat::Caption << "Label1";
        QTest::newRow("frmDrive") << "frmDrive" << frmDrive::Caption << "Drive1";
        QTest::newRow("frmDir") << "frmDir" << frmDir::Caption << "Dir1";
        QTest::newRow("FrmAiglon") << "FrmAiglon" << FrmAiglon::Caption << "Label1";
    }
    // Each is a window named by its title; the focus starts inside it, on what a reader should
    // read first; Escape closes it.
    void windows()
    {
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QString, firstFocus);
        show(window);
        QPointer<QWidget> w = shown(window);
        QVERIFY(w);
        QAccessibleInterface *iface = accessibleOf(w);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), title);

        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), firstFocus);
        QCOMPARE(QApplication::focusWidget()->window(), w.data());
        QVERIFY(accessibleOf(QApplication::focusWidget())->state().focused);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
    }

    void lists_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::newRow("frmDrive drives") << "frmDrive" << "Drive1"
                                         << "Windows has detected these drives on your system:";
        QTest::newRow("frmDir folders") << "frmDir" << "Dir1" << "Folders";
        QTest::newRow("frmDir files") << "frmDir" << "File1" << "Files";
        QTest::newRow("frmDir drives") << "frmDir" << "Drive1" << "Drives";
    }
    // Each list is named apart from what it holds: by its label, or by a name of its own.
    void lists()
    {
        QFETCH(QString, window);
        QFETCH(QString, list);
        QFETCH(QString, name);
        show(window);
        QWidget *w = shown(window);
        QVERIFY(w);
        auto *control = w->findChild<QWidget *>(list);
        QVERIFY(control);
        QCOMPARE(spokenName(control), name);
        QCOMPARE(accessibleOf(control)->text(QAccessible::Name), name);
        // A drive list still tells the drive chosen, as its value.
        if (auto *drives = qobject_cast<DriveListBox *>(control)) {
            QCOMPARE(accessibleOf(control)->role(), QAccessible::ComboBox);
            QCOMPARE(accessibleOf(control)->text(QAccessible::Value), drives->currentText());
            QCOMPARE(accessibleOf(control)->child(0)->object(), drives->view());
        }
    }

    void pictureIsNamedAndDescribed()
    {
        info::showAiglon();
        auto *w = qobject_cast<FrmAiglon *>(shown(QStringLiteral("FrmAiglon")));
        QVERIFY(w);
        QAccessibleInterface *iface = accessibleOf(w->Image1);
        QCOMPARE(iface->role(), QAccessible::Graphic);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Aiglon Web Server main window"));
        for (const char *word : {"eagle", "In use", "Activate", "Enable log", "Setup", "Menu"})
            QVERIFY2(iface->text(QAccessible::Description).contains(QLatin1String(word)), word);
        // Tab reaches it from the label the window opens on.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QApplication::focusWidget(), w->Label1);
        QTest::keyClick(w->Label1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Image1);
    }
};

WRENPAD_TEST_MAIN(tst_InfoAccessibility)
#include "tst_InfoAccessibility.moc"
