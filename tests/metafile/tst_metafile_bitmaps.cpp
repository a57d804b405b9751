// Every bitmap kind a word processor writes, decoded pixel for pixel.
#include "MetafileWriter.h"
#include "metafile/Player.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace mfwrite;
using metafile::BitmapShape;
using metafile::Format;
using metafile::Player;

namespace {

// Index 0 is black, 1 red, 2 green and 3 blue; the hex strings in the rows below rely on this
// order.
const QVector<QRgb> Four{0xff000000, 0xffff0000, 0xff00ff00, 0xff0000ff};

// BITMAPINFOHEADER with a compression, a colour table and the given bits.
QByteArray header(int w, int h, int bpp, int compression, const QVector<QRgb> &palette, const QByteArray &bits,
                  const QByteArray &masks = {})
{
    // Unlike dib(), the bits are stored exactly as given. The height is positive, so the caller
    // passes the bottom row first.
    QByteArray b;
    put32(b, 40), put32(b, w), put32(b, h);
    put16(b, 1), put16(b, bpp);
    put32(b, compression), put32(b, bits.size()), put32(b, 0), put32(b, 0);
    put32(b, palette.size()), put32(b, 0);
    // With a 40-byte header the colour masks stand between the header and the colour table.
    b.append(masks);
    for (QRgb c : palette)
        b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    return b + bits;
}

QImage expected(int w, const QVector<QRgb> &topDown)
{
    // The height follows from the number of pixels, which must be a multiple of w: 8 pixels at
    // width 4 make 2 rows.
    QImage img(w, int(topDown.size()) / w, QImage::Format_ARGB32);
    for (int i = 0; i < topDown.size(); ++i)
        img.setPixel(i % w, i / w, topDown[i]);
    return img;
}

} // namespace

// Lets the test table hold these types in its columns; it has to come before the addColumn and
// QFETCH calls that use them.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(BitmapShape)

class tst_metafile_bitmaps : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryKind_data();
    void decodesEveryKind();
};

void tst_metafile_bitmaps::decodesEveryKind_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Format>("format");
    QTest::addColumn<BitmapShape>("shape");
    QTest::addColumn<QImage>("image");
    const QRgb k = 0xff000000, r = 0xffff0000, g = 0xff00ff00, b = 0xff0000ff, w = 0xffffffff;
    // Through the table Four this is red, red, green, blue over black, black, black, red. Most
    // rows encode that one picture, so they share an expected image, and its two unlike rows show
    // up a flipped decoder.
    const QVector<quint32> idx{1, 1, 2, 3, 0, 0, 0, 1};
    const QImage fourColours = expected(4, {r, r, g, b, k, k, k, r});

    QTest::newRow("1 bit") << dib(4, 2, 1, {1, 0, 1, 0, 0, 1, 0, 1}, {k, w}) << Format::Dib << BitmapShape()
                           << expected(4, {w, k, w, k, k, w, k, w});
    QTest::newRow("4 bits") << dib(4, 2, 4, idx, Four) << Format::Dib << BitmapShape() << fourColours;
    QTest::newRow("8 bits") << dib(4, 2, 8, idx, Four) << Format::Dib << BitmapShape() << fourColours;
    QTest::newRow("8 bits, top-down") << dib(4, 2, 8, idx, Four, true) << Format::Dib << BitmapShape() << fourColours;
    const QVector<quint32> rgbs{r, r, g, b, k, k, k, r};
    QTest::newRow("16 bits, 5-5-5") << dib(4, 2, 16, rgbs) << Format::Dib << BitmapShape() << fourColours;
    QTest::newRow("24 bits") << dib(4, 2, 24, rgbs) << Format::Dib << BitmapShape() << fourColours;
    QTest::newRow("32 bits") << dib(4, 2, 32, rgbs) << Format::Dib << BitmapShape() << fourColours;
    {
        // 5-6-5 through BI_BITFIELDS, bottom row first.
        QByteArray bits, masks;
        // The first four values are the bottom row, three black and a red; the rest are the top
        // row.
        for (quint16 v : {0x0000, 0x0000, 0x0000, 0xF800, 0xF800, 0xF800, 0x07E0, 0x001F})
            put16(bits, v);
        put32(masks, 0xF800), put32(masks, 0x07E0), put32(masks, 0x001F);
        QTest::newRow("16 bits, bit fields") << header(4, 2, 16, 3, {}, bits, masks) << Format::Dib << BitmapShape()
                                             << fourColours;
    }
    {
        // Pairs of a count and an index, from the bottom row: three of 0, one of 1, then 0000 ends
        // the line. Two of 1, one of 2 and one of 3 make the top row, and 0001 ends the bitmap.
        const QByteArray rle = QByteArray::fromHex("0300" "0101" "0000" "0201" "0102" "0103" "0001");
        QTest::newRow("RLE8") << header(4, 2, 8, 1, Four, rle) << Format::Dib << BitmapShape() << fourColours;
        // Here 0004 announces four literal indices, 01 01 02 03. Their number is even, so no
        // padding byte follows.
        const QByteArray absolute = QByteArray::fromHex("0300" "0101" "0000" "0004" "01010203" "0001");
        QTest::newRow("RLE8, absolute run") << header(4, 2, 8, 1, Four, absolute) << Format::Dib << BitmapShape()
                                            << fourColours;
    }
    {
        // The count is in pixels and the second byte holds two indices used in turn: 0110 is one
        // pixel of 1, and 0223 is a 2 and then a 3.
        const QByteArray rle = QByteArray::fromHex("0300" "0110" "0000" "0211" "0223" "0001");
        QTest::newRow("RLE4") << header(4, 2, 4, 2, Four, rle) << Format::Dib << BitmapShape()
                              << expected(4, {r, r, g, b, k, k, k, r});
    }
    {
        // The OS/2-era core header: 16-bit sizes, a full table of three-byte colour entries.
        QByteArray core;
        // This header has no field for the number of colours, so 4 bits mean a table of 16.
        // Entries past the fourth come from value() as 0, which is black.
        put32(core, 12), put16(core, 4), put16(core, 2), put16(core, 1), put16(core, 4);
        for (int i = 0; i < 16; ++i) {
            const QRgb c = Four.value(i);
            core.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
        // Two rows of four bytes, the bottom one first: indices 0, 0, 0, 1 and then 1, 1, 2, 3.
        core.append(QByteArray::fromHex("00010000" "11230000"));
        QTest::newRow("core header") << core << Format::Dib << BitmapShape() << fourColours;
    }
    {
        QByteArray file("BM");
        const QByteArray body = dib(4, 2, 24, rgbs);
        // The last field is the offset of the bits from the start of the file: 14 for this header
        // and 40 for the next, with no colour table at 24 bits.
        put32(file, 14 + body.size()), put32(file, 0), put32(file, 14 + 40);
        QTest::newRow("with a file header") << file + body << Format::Dib << BitmapShape() << fourColours;
    }
    {
        // Device-dependent bits have no header, so the shape must supply the layout. Rows run from
        // the top and fill two bytes each: AA is 10101010, where a set bit is white, and the 00
        // after it is padding.
        BitmapShape mono{8, 2, 2, 1, 1};
        QTest::newRow("ddb monochrome") << QByteArray::fromHex("AA00" "0F00") << Format::Ddb << mono
                                        << expected(8, {w, k, w, k, w, k, w, k, k, k, k, k, w, w, w, w});
    }
    {
        // Four planes of one bit each, one after another in every scan line: index 9 is red.
        BitmapShape planar{8, 1, 2, 1, 4};
        // The first pixel is set in the first and the last plane, 1 + 8 = 9; the other pixels are
        // 0 in all four.
        QTest::newRow("ddb 16 colours in planes") << QByteArray::fromHex("8000" "0000" "0000" "8000") << Format::Ddb
                                                  << planar << expected(8, {r, k, k, k, k, k, k, k});
    }
    {
        BitmapShape nibbles{4, 1, 2, 4, 1};
        // Two pixels to a byte, the left one in the high half: 9 is red, C blue, 0 black and F
        // white. There is no colour table, so these are the fixed 16 colours.
        QTest::newRow("ddb 16 colours packed") << QByteArray::fromHex("9C0F") << Format::Ddb << nibbles
                                               << expected(4, {r, b, 0xff000000, w});
    }
}

void tst_metafile_bitmaps::decodesEveryKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Format, format);
    QFETCH(BitmapShape, shape);
    QFETCH(QImage, image);
    // Written out where asked, as the fuzzer's seeds and the RTF fixtures' bitmaps; a
    // device-dependent bitmap's name carries its shape.
    const QString out = qEnvironmentVariable("WRENPAD_WRITE_PICTURES");
    // Nothing is written when the variable is unset or empty. The directory must exist already, or
    // opening the file fails the test.
    if (!out.isEmpty()) {
        // Each run of other characters becomes one underscore: "8 bits, top-down" turns into
        // 8_bits_top_down.
        QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^a-zA-Z0-9]+")), QStringLiteral("_"));
        if (format == Format::Ddb)
            name += QStringLiteral(".w%1.h%2.wb%3.bpp%4.pl%5.ddb")
                        .arg(shape.width).arg(shape.height).arg(shape.widthBytes).arg(shape.bitsPixel).arg(shape.planes);
        else
            name += QStringLiteral(".dib");
        QFile f(out + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const Player player(bytes, format, shape);
    QVERIFY(player.isValid());
    // Checked before the pixels, so that the drawing below is at the picture's own size and each
    // pixel can be compared without scaling.
    QCOMPARE(player.pixelSize(), image.size());
    // Brought to the format of the expected image, so that equal colours compare equal as plain
    // numbers.
    const QImage got = player.toImage(image.size()).convertToFormat(QImage::Format_ARGB32);
    // The first pixel that differs ends the test, with its place and both colours in hex.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (got.pixel(x, y) != image.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1,%2): #%3, expected #%4")
                                     .arg(x).arg(y).arg(got.pixel(x, y), 8, 16).arg(image.pixel(x, y), 8, 16)));
}

QTEST_MAIN(tst_metafile_bitmaps)
#include "tst_metafile_bitmaps.moc"
