// The shared dialog on a small screen at a scale factor of 2 (1280 x 800 pixels, 640 x 400 to
// the program): every dialog it shows stays within the screen's available area, down to its
// last row and its Cancel button.
#include "TestSupport.h"
#include "platform/CommonDialog.h"
#include "platform/VbError.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class tst_commonDialogScale : public QObject {
    Q_OBJECT
private slots:
    void dialogsFitTheScreen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("open") << "open";
        QTest::newRow("save") << "save";
        QTest::newRow("printer") << "printer";
    }
    void dialogsFitTheScreen()
    {
        QFETCH(QString, dialog);
        QScreen *screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        QCOMPARE(screen->geometry().size(), QSize(640, 400));

        // An owner as the frame is, maximized on the screen.
        QWidget owner;
        owner.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        CommonDialog dlg(&owner);
        dlg.DialogTitle = QStringLiteral("Open");
        dlg.Filter = QStringLiteral("Documents (*.doc)|*.doc");

        QRect outer, lastRow, cancel;
        const QRect available = screen->availableGeometry();
        testsupport::onNextModal([&](QWidget *modal) {
            // A window manager frames and places the dialog in its own time: read it once it
            // has stood still a while.
            QRect last;
            QElapsedTimer still;
            still.start();
            QTest::qWaitFor([&] {
                if (modal->frameGeometry() != last) {
                    last = modal->frameGeometry();
                    still.restart();
                }
                return still.hasExpired(300);
            }, 3000);
            outer = modal->frameGeometry();
            if (dialog != QLatin1String("printer")) {
                auto *types = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                lastRow = types ? QRect(types->mapToGlobal(QPoint(0, 0)), types->size()) : QRect();
            }
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                    cancel = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
            if (dialog == QLatin1String("printer"))
                lastRow = cancel;
            qobject_cast<QDialog *>(modal)->reject();
        });
        if (dialog == QLatin1String("open"))
            dlg.ShowOpen();
        else if (dialog == QLatin1String("save"))
            dlg.ShowSave();
        else
            dlg.ShowPrinter();
        QVERIFY(testsupport::modalAnswered());
        const auto where = [&](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                .arg(available.width()).arg(available.height());
        };
        QVERIFY2(available.contains(outer), qPrintable(where(outer)));
        QVERIFY(!lastRow.isEmpty());
        QVERIFY2(available.contains(lastRow), qPrintable(where(lastRow)));
        QVERIFY(!cancel.isEmpty());
        QVERIFY2(available.contains(cancel), qPrintable(where(cancel)));
    }
};

int main(int argc, char **argv)
{
    // Twice the size on a small screen; offscreen, a screen of that size is configured.
    qputenv("QT_SCALE_FACTOR", "2");
    QTemporaryDir config;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))) {
        QFile f(config.filePath(QStringLiteral("screen.json")));
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + f.fileName().toLocal8Bit());
    }
    testsupport::initBeforeApplication();
    QApplication app(argc, argv);
    testsupport::initAfterApplication();
    tst_commonDialogScale tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_commonDialogScale.moc"
