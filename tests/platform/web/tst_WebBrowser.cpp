// The web browser control: busy from the call, names of pages, history refusals, stop, the home
// and search pages from the settings, sizes in twips, and the refusal to start the engine.
#include "ErrorOf.h"
#include "Registry.h"
#include "TestSupport.h"
#include "VbError.h"
#include "WebBrowser.h"
#include "WebTestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using testsupport::engineLibraryLoaded;
using testsupport::errorOf;
using testsupport::LocalWebServer;

class tst_WebBrowser : public QObject {
    Q_OBJECT

    LocalWebServer server;
    QTemporaryDir regDir;

    // A shown browser with its engine running.
    std::unique_ptr<WebBrowser> make()
    {
        auto b = std::make_unique<WebBrowser>();
        b->resize(400, 300);
        b->show();
        [&] { QVERIFY(b->engineStarted()); }();
        return b;
    }
    // Navigates and waits for the load to end.
    static bool load(WebBrowser *b, const QString &text)
    {
        QSignalSpy done(b, &WebBrowser::DownloadComplete);
        b->Navigate(text);
        return done.wait(15000) && !b->Busy();
    }
    void writeRegistry(const QString &start, const QString &search)
    {
        QFile f(regDir.filePath("registry.reg"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n";
        if (!start.isNull())
            text += "\"Start Page\"=\"" + start.toUtf8() + "\"\r\n";
        if (!search.isNull())
            text += "\"Search Page\"=\"" + search.toUtf8() + "\"\r\n";
        f.write(text);
        f.close();
        registry::setRegistryFile(f.fileName());
    }

private slots:
    void initTestCase()
    {
        // The test environment lets the engine start, as root too.
        QVERIFY(WebBrowser::defaultEngineCheck(nullptr));
        QVERIFY(server.start());
        QVERIFY(regDir.isValid());
        registry::setRegistryFile(regDir.filePath("none.reg"));
    }
    void cleanup()
    {
        server.release();
        WebBrowser::canStartEngine = &WebBrowser::defaultEngineCheck;
    }

    // Before any browser of the process was shown: the test runs in a process of its own.
    void engineStartsOnlyWhenShown()
    {
        if (!testsupport::inFreshProcess()) {
            QCOMPARE(testsupport::runInFreshProcess(), 0);
            return;
        }
        WebBrowser b;
        QVERIFY(!b.engineStarted());
        QVERIFY(!engineLibraryLoaded());
        QCOMPARE(b.LocationName(), QStringLiteral("about:blank"));
        QVERIFY(!b.Busy());
        b.show();
        QVERIFY(b.engineStarted());
        QVERIFY(engineLibraryLoaded());
        // Nothing is loaded by itself.
        QVERIFY(b.url().isEmpty());
        QVERIFY(!b.Busy());
    }

    void navigateIsBusyFromTheCallAndNamesThePage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("titled");
        QTest::newRow("titled page") << "/a" << true;
        QTest::newRow("page without a title") << "/notitle" << false;
    }
    void navigateIsBusyFromTheCallAndNamesThePage()
    {
        QFETCH(QString, path);
        QFETCH(bool, titled);
        auto b = make();
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->Navigate(server.url(path));
        // Before the engine has said anything.
        QVERIFY(b->Busy());
        QVERIFY(done.wait(15000));
        QVERIFY(!b->Busy());
        QCOMPARE(done.count(), 1);
        QCOMPARE(server.hits(path), 1);
        if (titled) {
            QCOMPARE(b->LocationName(), QStringLiteral("Page A"));
        } else {
            // The address stands in for a missing title.
            QVERIFY2(b->LocationName().contains(QStringLiteral("127.0.0.1:%1/notitle").arg(QUrl(server.url("/")).port())),
                     qPrintable(b->LocationName()));
        }
    }

    void navigateTakesTextAsAnAddressBarDoes()
    {
        auto b = make();
        // No scheme typed: made into http.
        QVERIFY(load(b.get(), server.url("/b").mid(int(strlen("http://")))));
        QCOMPARE(b->LocationName(), QStringLiteral("Page B"));
        QCOMPARE(b->url().scheme(), QStringLiteral("http"));
        // A move within the page has no load of its own, yet ends like one.
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->Navigate(server.url("/b#part"));
        QVERIFY(b->Busy());
        QVERIFY(done.wait(3000));
        QVERIFY(!b->Busy());
        QCOMPARE(b->url().fragment(), QStringLiteral("part"));
        // Text that makes no address gets a page saying so, and still ends in a completed download.
        done.clear();
        b->Navigate(QString::fromUtf8("\u00AF\u00AF" "END!"));
        QVERIFY(b->Busy());
        QVERIFY(done.wait(15000));
        // Under load the move within the page may still report its end: the page comes after.
        QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Address not valid"), 15000);
        QTRY_VERIFY(!b->Busy());
        done.clear();
        b->Navigate(QString());
        QVERIFY(done.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Address not valid"), 15000);
    }

    void historyBackAndForward()
    {
        auto b = make();
        QCOMPARE(errorOf([&] { b->GoBack(); }), int(WebBrowser::ErrMethodFailed));
        QCOMPARE(errorOf([&] { b->GoForward(); }), int(WebBrowser::ErrMethodFailed));
        QVERIFY(!b->Busy()); // a refused command starts nothing
        QVERIFY(load(b.get(), server.url("/a")));
        QVERIFY(load(b.get(), server.url("/b")));

        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->GoBack();
        QVERIFY(b->Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy() && b->LocationName() == QLatin1String("Page A"), 15000);
        QVERIFY(done.count() >= 1);
        b->GoForward();
        QVERIFY(b->Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy() && b->LocationName() == QLatin1String("Page B"), 15000);
        QCOMPARE(errorOf([&] { b->GoForward(); }), int(WebBrowser::ErrMethodFailed));
    }

    void refreshLoadsAgain()
    {
        auto b = make();
        b->Refresh(); // nothing shown yet: nothing to do
        QVERIFY(!b->Busy());
        QVERIFY(load(b.get(), server.url("/c")));
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->Refresh();
        QVERIFY(b->Busy());
        QVERIFY(done.wait(15000));
        QTRY_COMPARE(server.hits("/c"), 2);
    }

    void stopEndsASlowLoad()
    {
        auto b = make();
        QVERIFY(load(b.get(), server.url("/a")));
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->Navigate(server.url("/slow"));
        QTRY_COMPARE_WITH_TIMEOUT(server.held(), 1, 15000);
        QVERIFY(b->Busy());
        // Still waiting for the rest of the page: watched for a while, the load does not end.
        QVERIFY(!QTest::qWaitFor([&] { return !b->Busy() || !done.isEmpty(); }, 200));
        QVERIFY(b->Busy());
        b->Stop();
        QVERIFY(!b->Busy());
        QVERIFY(done.wait(15000) || done.count() > 0);
        QVERIFY(!b->Busy());
        // Stopping while idle changes nothing.
        const QString name = b->LocationName();
        b->Stop();
        QVERIFY(!b->Busy());
        QCOMPARE(b->LocationName(), name);
    }

    void anAddressEnteredDuringALoadTakesOver()
    {
        auto b = make();
        b->Navigate(server.url("/slow"));
        QTRY_COMPARE_WITH_TIMEOUT(server.held(), 1, 15000);
        b->Navigate(server.url("/b"));
        QVERIFY(b->Busy());
        // Idle once the new page is in, well before the guard against loads that never start.
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy(), 5000);
        QCOMPARE(b->LocationName(), QStringLiteral("Page B"));
    }

    void homeAndSearchPagesComeFromTheSettings()
    {
        auto b = make();
        writeRegistry(server.url("/a"), server.url("/b"));
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->GoHome();
        QVERIFY(b->Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy() && b->LocationName() == QLatin1String("Page A"), 15000);
        b->GoSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy() && b->LocationName() == QLatin1String("Page B"), 15000);

        // Unset: about:blank.
        writeRegistry(QString(), QString());
        QCOMPARE(WebBrowser::homePage(), QUrl("about:blank"));
        QCOMPARE(WebBrowser::searchPage(), QUrl("about:blank"));
        b->GoHome();
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy() && b->url() == QUrl("about:blank"), 15000);
        registry::setRegistryFile(regDir.filePath("none.reg"));
    }

    void aKilledPageProcessEndsTheLoadAndTheControlGoesOn()
    {
        auto b = make();
        QVERIFY(load(b.get(), server.url("/a")));
        QSignalSpy done(b.get(), &WebBrowser::DownloadComplete);
        b->Navigate(QStringLiteral("chrome://kill"));
        // Well before the guard against loads that never start would give up.
        QTRY_VERIFY_WITH_TIMEOUT(!b->Busy(), 5000);
        QVERIFY(done.count() >= 1);
        QVERIFY(load(b.get(), server.url("/b")));
        QCOMPARE(b->LocationName(), QStringLiteral("Page B"));
    }

    void sizesAreTwips()
    {
        WebBrowser b;
        b.setWidth(1500);
        b.setHeight(750);
        QCOMPARE(b.Width(), 1500.0f);
        QCOMPARE(b.size(), QSize(100, 50));
        QCOMPARE(errorOf([&] { b.setWidth(-15); }), int(vb::ErrInvalidPropertyValue));
        QCOMPARE(errorOf([&] { b.setHeight(-0.5f); }), int(vb::ErrInvalidPropertyValue));
        QCOMPARE(b.size(), QSize(100, 50)); // a refused size leaves the old one
        QCOMPARE(b.Height(), 750.0f);
    }

    void engineThatCannotStartShowsAMessage()
    {
        WebBrowser::canStartEngine = [](QString *why) {
            *why = QStringLiteral("no engine here");
            return false;
        };
        const int hitsBefore = server.hits("/a");
        WebBrowser b;
        b.show();
        QVERIFY(!b.engineStarted());
        QCOMPARE(b.engineMessage(), QStringLiteral("no engine here"));
        auto *message = b.findChild<QLabel *>("engineMessage");
        QVERIFY(message && message->isVisible());
        QCOMPARE(errorOf([&] { b.Navigate(server.url("/a")); }), int(WebBrowser::ErrEngineUnavailable));
        QCOMPARE(errorOf([&] { b.GoHome(); }), int(WebBrowser::ErrEngineUnavailable));
        QVERIFY(!b.Busy());
        b.Stop();
        QCOMPARE(b.LocationName(), QStringLiteral("about:blank"));
        QCOMPARE(server.hits("/a"), hitsBefore);
    }

    void rootWithoutTheSandboxSwitchIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("only a root run can be refused");
        const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const QByteArray savedFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        QString why;
        const bool allowed = WebBrowser::defaultEngineCheck(&why);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
        const bool allowedWithFlag = WebBrowser::defaultEngineCheck(nullptr);
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", savedFlags);
        QVERIFY(!allowed);
        QVERIFY2(why.contains(QStringLiteral("root")), qPrintable(why));
        QVERIFY(allowedWithFlag);
        QVERIFY(WebBrowser::defaultEngineCheck(nullptr));
    }
};

WRENPAD_TEST_MAIN(tst_WebBrowser)
#include "tst_WebBrowser.moc"
