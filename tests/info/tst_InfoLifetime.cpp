// The information windows outlive the frame, and the process ends when the last window closes.
// Runs the real frame in a process of its own (the driver), since ending the process is the point.
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

class tst_InfoLifetime : public QObject {
    Q_OBJECT
private slots:
    void windowsSurviveExitAndTheLastOneEndsTheProcess();
};

void tst_InfoLifetime::windowsSurviveExitAndTheLastOneEndsTheProcess()
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(QStringLiteral(LIFETIME_DRIVER), QStringList());
    QVERIFY(driver.waitForStarted(10000));
    QVERIFY2(driver.waitForFinished(60000), "the process did not end after its last window closed");
    const QStringList lines = QString::fromUtf8(driver.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString errors = QString::fromUtf8(driver.readAllStandardError());
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, qPrintable(errors));

    // Each window once, though About and What's New were chosen twice; then Exit leaves the five,
    // which close one by one (About last), and the process ends right after the last.
    const QStringList expected = {
        "open: FrmAiglon frmAbout frmDir frmDrive frmMain frmWhat",
        "open: FrmAiglon frmAbout frmDir frmDrive frmWhat",
        "open: frmAbout frmDir frmDrive frmWhat",
        "open: frmAbout frmDrive frmWhat",
        "open: frmAbout frmWhat",
        "open: frmAbout",
        "ended: ",
    };
    QCOMPARE(lines, expected);
}

WRENPAD_TEST_MAIN(tst_InfoLifetime)
#include "tst_InfoLifetime.moc"
