// The registry stand-in: the registry editor's export format read through the three calls.
#include "Registry.h"
#include "TestSupport.h"

#include <QtTest>

using namespace registry;

// Each test goes through the registry calls as a client would: open a key, query it, close it. The
// rules they pin down are the byte counts, the error codes and the two records of the last open,
// its access mask and its key path.
class tst_Registry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so a test that switches to
    // another file leaves nothing behind for the next one.
    void init() { setRegistryFile(QStringLiteral(WRENPAD_TEST_DATA "/parser.reg")); }

    void valuesComeBackAsStored_data();
    void valuesComeBackAsStored();
    void utf16FileWithBom();
    void missingKeysAndValues();
    void missingFileIsAnEmptyRegistry();
    void tooSmallBufferReportsTheSize();
    void accessMaskIsRemembered();
    void closedHandlesAreInvalid();
    void readStringGivesTextWithoutTerminator_data();
    void readStringGivesTextWithoutTerminator();
};

// The expected bytes are the raw stored form, so every text row counts its terminator. "the
// default" has 11 characters and is expected as 12 bytes. QByteArray takes the length explicitly
// because it would otherwise stop at the first NUL.
void tst_Registry::valuesComeBackAsStored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");

    const QString k = QStringLiteral("SOFTWARE\\Wrenpad Parse");
    QTest::newRow("default value") << k << "" << quint32(REG_SZ) << QByteArray("the default", 12);
    QTest::newRow("escapes, NUL counted") << k << "Text" << quint32(REG_SZ)
                                          << QByteArray("a \"quoted\" C:\\path", 19);
    // The lowest byte comes first: 40 e2 01 00 is 0x0001e240, which is 123456.
    QTest::newRow("dword little-endian") << k << "Number" << quint32(REG_DWORD)
                                         << QByteArray("\x40\xe2\x01\x00", 4);
    QTest::newRow("expandable text from UTF-16") << k << "Expand" << quint32(REG_EXPAND_SZ)
                                                 << QByteArray("%TEMP%", 7);
    QTest::newRow("binary over a continued line") << k << "Binary" << quint32(REG_BINARY)
                                                  << QByteArray("\xde\xad\xbe\xef\x00\x01", 6);
    // The literal gives a, NUL, b, NUL, and the fifth byte is the literal's own terminator. That
    // makes the second NUL which ends the whole list.
    QTest::newRow("multi-string") << k << "Multi" << quint32(REG_MULTI_SZ) << QByteArray("a\0b\0", 5);
    // The b in hex(b) is the type number in hexadecimal, hence 11. The type has to come back
    // unchanged along with its eight bytes.
    QTest::newRow("hex(b) keeps its type") << k << "Qword" << 11u << QByteArray("\x01\0\0\0\0\0\0\0", 8);
    QTest::newRow("empty text is its NUL") << k << "Empty" << quint32(REG_SZ) << QByteArray("", 1);
    QTest::newRow("value names ignore case") << k << "tEXT" << quint32(REG_SZ)
                                             << QByteArray("a \"quoted\" C:\\path", 19);
    QTest::newRow("second section adds to the key") << k << "Later" << quint32(REG_SZ)
                                                    << QByteArray("added by a second section", 26);
    // The path differs in letter case at every level, so this row also covers key names that
    // ignore case.
    QTest::newRow("deeper key") << QStringLiteral("software\\wrenpad parse\\deeper\\STILL") << "Here"
                                << quint32(REG_SZ) << QByteArray("yes", 4);
}

void tst_Registry::valuesComeBackAsStored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);

    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.toLocal8Bit(), 0, KEY_READ, &h), ERROR_SUCCESS);
    QVERIFY(h != 0);
    char buf[64];
    // The filler makes a write past the reported size visible. The check on buf[size] further down
    // needs a size below 64; the longest row is 26 bytes.
    std::memset(buf, '#', sizeof buf);
    quint32 size = sizeof buf;
    // No row expects type 99, so a call that forgets to set the type fails the comparison.
    quint32 got = 99;
    QCOMPARE(RegQueryValueExA(h, value.toLocal8Bit(), nullptr, &got, buf, &size), ERROR_SUCCESS);
    QCOMPARE(got, type);
    // Building the array from the returned size compares embedded and final NULs too, which a
    // plain C string comparison would miss.
    QCOMPARE(QByteArray(buf, int(size)), data);
    QCOMPARE(buf[size], '#'); // nothing written past the data
    QCOMPARE(RegCloseKey(h), ERROR_SUCCESS);
}

// The key name goes in as local 8-bit text, while the value's bytes are expected as UTF-8 with one
// NUL added, whatever encoding the file itself uses.
void tst_Registry::utf16FileWithBom()
{
    setRegistryFile(QStringLiteral(WRENPAD_TEST_DATA "/utf16.reg"));
    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Wrenpad Ünicöde").toLocal8Bit(), 0,
                           KEY_READ, &h),
             ERROR_SUCCESS);
    char buf[64];
    quint32 size = sizeof buf, type = 0;
    QCOMPARE(RegQueryValueExA(h, "Name", nullptr, &type, buf, &size), ERROR_SUCCESS);
    QCOMPARE(type, quint32(REG_SZ));
    QCOMPARE(QByteArray(buf, int(size)), QStringLiteral("Grüße 日本").toUtf8() + QByteArray(1, '\0'));
    // The size is both input and output. After the first query it holds the length of the name, so
    // it must be set to the full buffer again before the next one.
    size = sizeof buf;
    QCOMPARE(RegQueryValueExA(h, "Bytes", nullptr, &type, buf, &size), ERROR_SUCCESS);
    QCOMPARE(QByteArray(buf, int(size)), QByteArray("\x01\x02"));
    RegCloseKey(h);
}

void tst_Registry::missingKeysAndValues()
{
    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\No Such Key", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // A failed open must leave the handle at zero, so that callers can't mistake it for an open
    // key.
    QCOMPARE(h, HKEY(0));
    // The same path under another root is another key.
    QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wrenpad Parse", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);

    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", 0, KEY_READ, &h), ERROR_SUCCESS);
    char buf[8];
    quint32 size = sizeof buf, type = 0;
    // A name that was never stored, "Gone" and "Broken" all have to give the same answer. A caller
    // can't tell from the code why there is no value.
    QCOMPARE(RegQueryValueExA(h, "Nothing", nullptr, &type, buf, &size), ERROR_FILE_NOT_FOUND);
    QCOMPARE(RegQueryValueExA(h, "Gone", nullptr, &type, buf, &size), ERROR_FILE_NOT_FOUND);
    QCOMPARE(RegQueryValueExA(h, "Broken", nullptr, &type, buf, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);

    // Keys above a section exist, without values of their own.
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse\\Deeper", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
}

// An unreadable path is not an error of its own: opens report a key not found and readString gives
// no value.
void tst_Registry::missingFileIsAnEmptyRegistry()
{
    setRegistryFile(QStringLiteral(WRENPAD_TEST_DATA "/no-such-file.reg"));
    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    QCOMPARE(readString(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page"),
             std::nullopt);
    // The predefined roots are there even so.
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
}

void tst_Registry::tooSmallBufferReportsTheSize()
{
    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", 0, KEY_READ, &h), ERROR_SUCCESS);
    char buf[4] = {'#', '#', '#', '#'};
    // The size passed in is one less than the real buffer. The value needs 19 bytes, so the call
    // must refuse it, put 19 into size and copy nothing, not even the part that would fit.
    quint32 size = 3, type = 0;
    QCOMPARE(RegQueryValueExA(h, "Text", nullptr, &type, buf, &size), ERROR_MORE_DATA);
    QCOMPARE(size, 19u);
    QCOMPARE(buf[0], '#');
    // Without a buffer the call only gives type and size.
    size = 0;
    QCOMPARE(RegQueryValueExA(h, "Binary", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, 6u);
    QCOMPARE(type, quint32(REG_BINARY));
    RegCloseKey(h);
}

void tst_Registry::accessMaskIsRemembered()
{
    HKEY h = 0;
    // This mask differs from KEY_READ, so the two opens in this test can be told apart and the
    // later one is seen to replace the earlier.
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", 0, 0x2003Fu, &h), ERROR_SUCCESS);
    QCOMPARE(lastOpenAccessMask(), 0x2003Fu);
    HKEY sub = 0;
    // Keys open relative to an open key, too.
    QCOMPARE(RegOpenKeyExA(h, "Deeper\\Still", 0, KEY_READ, &sub), ERROR_SUCCESS);
    QCOMPARE(lastOpenAccessMask(), KEY_READ);
    // The recorded path is the full one from the root, although the second open was given only the
    // part below h.
    QCOMPARE(lastOpenedKey(), QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Wrenpad Parse\\Deeper\\Still"));
    RegCloseKey(sub);
    RegCloseKey(h);
}

void tst_Registry::closedHandlesAreInvalid()
{
    HKEY h = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", 0, KEY_READ, &h), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(h), ERROR_SUCCESS);
    // With no buffer and no type wanted, the bad handle is the only thing left for the query to
    // object to.
    quint32 size = 0;
    QCOMPARE(RegQueryValueExA(h, "Text", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    QCOMPARE(RegCloseKey(h), ERROR_INVALID_HANDLE);
    // This number is neither a predefined root nor a handle that an open returned, so it can't
    // serve as a parent key.
    QCOMPARE(RegOpenKeyExA(0x1234u, "x", 0, KEY_READ, &h), ERROR_INVALID_HANDLE);
}

void tst_Registry::readStringGivesTextWithoutTerminator_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("expected"); // null: no text

    QTest::newRow("text") << "Start Page" << QVariant(QStringLiteral("http://127.0.0.1:8080/home"));
    QTest::newRow("expandable text") << "Search Page" << QVariant(QStringLiteral("http://s"));
    QTest::newRow("missing") << "Other Page" << QVariant();
}

void tst_Registry::readStringGivesTextWithoutTerminator()
{
    QFETCH(QString, value);
    QFETCH(QVariant, expected);
    // Two of the three rows hold text, one of them expandable. Both have to come back without the
    // NUL that the raw query counts.
    const auto got = readString(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\Main", value);
    QCOMPARE(got.has_value(), expected.isValid());
    // The missing row has no value to dereference; the has_value check above has already covered
    // it.
    if (got)
        QCOMPARE(*got, expected.toString());
    // This has to stand before the next readString, because the mask recorded is that of the
    // latest open.
    QCOMPARE(lastOpenAccessMask(), KEY_READ);
    // A number is not text.
    QCOMPARE(readString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Wrenpad Parse", "Number"), std::nullopt);
}

// The include after this line is needed because the Q_OBJECT class is declared in a source file,
// so its moc output must be compiled in here.
WRENPAD_TEST_MAIN(tst_Registry)
#include "tst_Registry.moc"
