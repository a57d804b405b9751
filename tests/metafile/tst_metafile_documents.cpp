// Metafiles and old bitmaps inside RTF documents: read, shown at their size, drawn as vectors
// on paper, kept byte for byte on saving, and a grey box when broken.
#include "MetafileWriter.h"
#include "core/Kept.h"
#include "rtf/Codec.h"
#include "rtf/PictureDrawing.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextImageFormat>

namespace {

QByteArray readData(const QString &name)
{
    QFile f(QStringLiteral(WRENPAD_METAFILE_DATA "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QTextImageFormat> pictures(const QTextDocument &doc)
{
    QList<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out << it.fragment().charFormat().toImageFormat();
    return out;
}

QByteArray hex(const QByteArray &bytes) { return bytes.toHex(); }

// The document at its own scale into an image, through the editor's drawing.
QImage shown(QTextDocument &doc)
{
    doc.setTextWidth(800);
    QImage img(800, int(doc.size().height()) + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    doc.drawContents(&p);
    return img;
}

} // namespace

class tst_metafile_documents : public QObject {
    Q_OBJECT
private slots:
    void everyPictureOfTheFixturesIsDrawn();
    void sizeFollowsTheWordProcessorsRules_data();
    void sizeFollowsTheWordProcessorsRules();
    void brokenDataKeepsTheGreyBox();
    void paperGetsVectors();
    void odfGetsTheMetafileItself();
};

void tst_metafile_documents::everyPictureOfTheFixturesIsDrawn()
{
    for (const char *name : {"rtf/metafiles_all_kinds.rtf", "rtf/device_dependent_bitmaps.rtf"}) {
        const QByteArray rtf = readData(QLatin1String(name));
        QTextDocument doc;
        QVERIFY(rtf::readDocument(rtf, &doc).ok());
        const QList<QTextImageFormat> all = pictures(doc);
        QVERIFY(all.size() >= 3);
        for (const QTextImageFormat &f : all) {
            QVERIFY2(f.hasProperty(rtf::MetafileProperty), qPrintable(f.name()));
            const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            QVERIFY(img.width() > 1); // drawn, not the grey box's single pixel
        }
        // Saved, each picture goes back as it came.
        const QByteArray saved = rtf::writeDocument(&doc);
        qsizetype from = 0;
        for (int i = 0; i < all.size(); ++i) {
            from = rtf.indexOf("{\\pict", from);
            QVERIFY(from >= 0);
            const qsizetype end = rtf.indexOf("\n}", from) + 2;
            QVERIFY2(saved.contains(rtf.mid(from, end - from)), qPrintable(QString::number(i)));
            from = end;
        }
        // Drawn in the document, no picture is left grey: the smallest grey box would cover
        // thousands of pixels of that one shade, where pictures have a few at their edges.
        const QImage img = shown(doc);
        int grey = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                grey += img.pixel(x, y) == qRgb(200, 200, 200);
        QVERIFY2(grey < 1000, qPrintable(QString::number(grey)));
    }
}

void tst_metafile_documents::sizeFollowsTheWordProcessorsRules_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QSizeF>("size");
    // A 2 x 1 inch placeable WMF is stored without its header, as Word does.
    QTest::newRow("goal size") << QByteArray("\\wmetafile8\\picw5080\\pich2540\\picwgoal720\\pichgoal1440") << QSizeF(48, 96);
    QTest::newRow("goal size, scaled") << QByteArray("\\wmetafile8\\picwgoal1440\\pichgoal1440\\picscalex50\\picscaley200")
                                       << QSizeF(48, 192);
    QTest::newRow("hundredths of a millimetre") << QByteArray("\\wmetafile8\\picw5080\\pich2540") << QSizeF(192, 96);
    QTest::newRow("the picture's own frame") << QByteArray("\\emfblip") << QSizeF(189, 94.5);
}

void tst_metafile_documents::sizeFollowsTheWordProcessorsRules()
{
    QFETCH(QByteArray, words);
    QFETCH(QSizeF, size);
    mfwrite::Wmf w;
    w.brush(Qt::red).select(0).rectangle(0, 0, 2880, 1440);
    mfwrite::Emf e;
    e.brush(1, Qt::red).select(1).rectangle(0, 0, 100, 50);
    const QByteArray bytes = words.contains("emfblip") ? e.bytes(QRect(0, 0, 5000, 2500))
                                                       : w.bytes(true, QRect(0, 0, 2880, 1440)).mid(22);
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\pict" + words + " " + hex(bytes) + "}}", &doc).ok());
    const QList<QTextImageFormat> all = pictures(doc);
    QCOMPARE(all.size(), 1);
    QVERIFY(all[0].hasProperty(rtf::MetafileProperty));
    QCOMPARE(qRound(all[0].width() * 2) / 2.0, size.width());
    QCOMPARE(qRound(all[0].height() * 2) / 2.0, size.height());
}

void tst_metafile_documents::brokenDataKeepsTheGreyBox()
{
    const QByteArray rtf = "{\\rtf1 before{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 0100090000ffff}after"
                           "{\\pict\\emfblip\\picwgoal1440\\pichgoal720 01000000}end}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("beforeafterend"));
    const QList<QTextImageFormat> all = pictures(doc);
    QCOMPARE(all.size(), 2);
    for (const QTextImageFormat &f : all) {
        QVERIFY(!f.hasProperty(rtf::MetafileProperty));
        QCOMPARE(f.width(), 96.0);
        QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().pixel(0, 0),
                 qRgb(200, 200, 200));
    }
    QVERIFY(rtf::writeDocument(&doc).contains("{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 0100090000ffff}"));
}

void tst_metafile_documents::paperGetsVectors()
{
    // Text inside a metafile stays text in a PDF: drawn through QPainter, not as an image.
    QTextDocument doc;
    QVERIFY(rtf::readDocument(readData(QStringLiteral("rtf/metafiles_all_kinds.rtf")), &doc).ok());
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("out.pdf"));
    {
        QPdfWriter pdf(pdfPath);
        doc.documentLayout()->setPaintDevice(&pdf);
        doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        doc.print(&pdf);
        doc.documentLayout()->setPaintDevice(nullptr);
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains(QLatin1String("Wren 42")), qPrintable(out.left(400)));
    QVERIFY(out.contains(QLatin1String("Quarterly notes on the garden")));

    // A copy, as printing makes one, draws the same way once told to.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    rtf::drawPictures(copy.get());
    QImage img = shown(*copy);
    QVERIFY(!img.isNull());
}

void tst_metafile_documents::odfGetsTheMetafileItself()
{
    const QByteArray wmf = readData(QStringLiteral("draw_chart.wmf"));
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\pict\\wmetafile8\\picwgoal2880\\pichgoal1440 " + hex(wmf.mid(22)) + "}}", &doc).ok());
    rtf::keepMetafileBytes(&doc);
    const QByteArray stored = doc.resource(QTextDocument::ImageResource, QUrl(pictures(doc).value(0).name())).toByteArray();
    QVERIFY(stored.startsWith(QByteArray::fromHex("d7cdc69a")));   // given back its placeable header
    QCOMPARE(stored.mid(22), wmf.mid(22));
    QTemporaryDir dir;
    const QString odt = dir.filePath(QStringLiteral("out.odt"));
    QTextDocumentWriter writer(odt, "odf");
    QVERIFY(writer.write(&doc));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), odt, QStringLiteral("Pictures/Picture1")});
    QVERIFY(unzip.waitForFinished(60000));
    QCOMPARE(unzip.readAllStandardOutput(), stored);
}

QTEST_MAIN(tst_metafile_documents)
#include "tst_metafile_documents.moc"
