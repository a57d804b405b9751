// Hostile pictures: each is refused quickly, with no crash and no hang, and the caller shows its
// placeholder.
#include "MetafileWriter.h"
#include "metafile/Player.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

using namespace mfwrite;
using metafile::BitmapShape;
using metafile::Format;
using metafile::Player;

// QFETCH and addColumn carry Format through QMetaType, so it has to be known there before a data
// table can hold it.
Q_DECLARE_METATYPE(Format)

class tst_metafile_limits : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs a slot with its _data namesake by name and runs it once for each row; renaming
    // one without the other leaves the test with no rows to fetch.
    void refusesBombs_data();
    void refusesBombs();
    void oddButHarmlessRecordsAreSkipped();
    void fuzzFindingsDrawSafely_data();
    void fuzzFindingsDrawSafely();
};

void tst_metafile_limits::refusesBombs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Format>("format");
    {
        // 32768 x 32768 at 32 bits: 4 GB declared, a few bytes present.
        QByteArray b;
        // 32768 x 32768 x 4 bytes is exactly 2^32, a size that wraps to 0 in 32 bits. The fields
        // here take 16 bytes, so of the zeros appended next 24 complete the 40-byte header and 64
        // stand for pixels.
        put32(b, 40), put32(b, 32768), put32(b, 32768), put16(b, 1), put16(b, 32);
        b.append(QByteArray(24 + 64, 0));
        QTest::newRow("dib declaring 4 GB") << b << Format::Dib;
        // A line of 64 pixels at 24 bits takes 192 bytes, so 64 lines need 12288; 200 bytes cannot
        // hold even two.
        QTest::newRow("dib bits short of its lines") << dib(64, 64, 24, {}).left(200) << Format::Dib;
    }
    {
        Wmf w;
        w.windowExt(100, 100).rectangle(0, 0, 10, 10);
        QByteArray bytes = w.bytes();
        // Read low byte first this is 0x7fffffff. WMF sizes count 16-bit words, so turning it into
        // bytes also overflows a signed 32-bit integer.
        bytes.replace(18, 4, QByteArray::fromHex("ffffff7f")); // the first record's size
        QTest::newRow("wmf record longer than the file") << bytes << Format::Wmf;
        Emf e;
        e.rectangle(0, 0, 10, 10);
        QByteArray emf = e.bytes(QRect(0, 0, 1000, 1000));
        // Skips the 108 header bytes and the record's type to reach its size, which becomes
        // 0x10000000, or 268435456 bytes.
        emf.replace(108 + 4, 4, QByteArray::fromHex("00000010"));
        QTest::newRow("emf record longer than the file") << emf << Format::Emf;
    }
    {
        Wmf w;
        w.windowExt(100, 100);
        QByteArray one;
        // Well formed by itself: a size of 4 words, the function and one argument, 8 bytes
        // together. Repeated a million times it makes 8 MB, and it is the amount that must be
        // refused.
        put32(one, 4), put16(one, 0x0102), put16(one, 1); // SetBkMode
        w.records.append(one.repeated(1000000));
        QTest::newRow("a million tiny records") << w.bytes() << Format::Wmf;
    }
    {
        Wmf w;
        w.rectangle(0, 0, 10, 10);
        QTest::newRow("wmf zero extents") << w.bytes(true, QRect(0, 0, 0, 0)) << Format::Wmf;
        // A width of -50 from 100 puts the right edge left of the left one, so a scale taken from
        // these bounds would be negative.
        QTest::newRow("wmf negative extents") << w.bytes(true, QRect(100, 100, -50, -50)) << Format::Wmf;
        Emf e;
        e.rectangle(0, 0, 10, 10);
        QTest::newRow("emf zero extents") << e.bytes(QRect(0, 0, 0, 0)) << Format::Emf;
        QTest::newRow("emf negative extents") << e.bytes(QRect(0, 0, -100, -100)) << Format::Emf;
    }
    {
        Emf e;
        // The height still fits a signed 32-bit integer, whose limit is 2147483647, but merely
        // doubling it does not.
        e.font(1, 2000000000, QStringLiteral("Arial")).select(1).textOut(0, 0, QStringLiteral("big"));
        QTest::newRow("font two billion high") << e.bytes(QRect(0, 0, 1000, 1000)) << Format::Emf;
    }
    QTest::newRow("not a metafile") << QByteArray("{\\rtf1 hello}") << Format::Wmf;
    QTest::newRow("empty emf") << QByteArray() << Format::Emf;
}

void tst_metafile_limits::refusesBombs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Format, format);
    // The refusal must already stand after construction. Drawing is tried all the same, since a
    // caller may skip isValid(): draw() has to return false and toImage() a null image.
    const Player player(bytes, format);
    QVERIFY(!player.isValid());
    QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QVERIFY(!player.draw(p, QRectF(0, 0, 50, 50)));
    QVERIFY(player.toImage(QSize(50, 50)).isNull());
}

void tst_metafile_limits::oddButHarmlessRecordsAreSkipped()
{
    // Unknown records, an escape, objects that were never made, a restore without a save and
    // a path that never ends: the rectangle after them still shows.
    Wmf w;
    w.windowExt(100, 100).rec(0x0626, {15, 4, 1, 2}).rec(0x7777, {1, 2, 3}).select(40).deleteObject(300);
    w.restoreDc(-5).rec(0x0127, {7});
    // The brush is the first object really made, so it must land in slot 0: the stray select and
    // delete above may not use up a slot.
    w.brush(Qt::red).select(0).rectangle(0, 0, 100, 100);
    const QImage wmf = Player(w.bytes(), Format::Wmf).toImage(QSize(20, 20));
    QCOMPARE(wmf.pixel(10, 10), qRgb(255, 0, 0));

    Emf e;
    e.rec(9999, Emf::ints({1, 2})).select(77).select(0x800000ff).rec(59, {}).moveTo(0, 0).lineTo(5, 5);
    // EMF create records name their own handle, so 300 works without 299 others before it.
    e.rec(60, {}).rec(34, Emf::ints({-9})).brush(300, Qt::blue).select(300).rectangle(0, 0, 100, 100);
    const QImage emf = Player(e.bytes(QRect(0, 0, 2646, 2646)), Format::Emf).toImage(QSize(20, 20));
    QCOMPARE(emf.pixel(10, 10), qRgb(0, 0, 255));
}

// Every input the fuzzer ever broke the player with, drawn as the fuzz target draws it.
void tst_metafile_limits::fuzzFindingsDrawSafely_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(WRENPAD_METAFILE_DATA "/fuzz"));
    // Each file in the folder becomes a row under its own name, so a new finding is covered by
    // adding the file.
    for (const QString &name : dir.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void tst_metafile_limits::fuzzFindingsDrawSafely()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The name's ending is ignored and the bytes go through all three readers. Refusing them is a
    // pass; accepting them obliges toImage() to deliver a picture.
    for (Format format : {Format::Wmf, Format::Emf, Format::Dib}) {
        const Player player(bytes, format);
        if (player.isValid())
            QVERIFY(!player.toImage(QSize(40, 30)).isNull());
    }
}

QTEST_MAIN(tst_metafile_limits)
#include "tst_metafile_limits.moc"
