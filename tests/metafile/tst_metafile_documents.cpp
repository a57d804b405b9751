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
#include <QPicture>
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
    void emfPlusShowsTheOtherForm_data();
    void emfPlusShowsTheOtherForm();
    void croppingShowsPartOfThePicture_data();
    void croppingShowsPartOfThePicture();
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
    // A linked document's preview at four times an A4 page's goal is still within the largest
    // page; one past it shrinks to that page, keeping its shape.
    QTest::newRow("a page-high preview") << QByteArray("\\emfblip\\picwgoal42336\\pichgoal61760") << QSizeF(2822.5, 4117.5);
    QTest::newRow("past the largest page") << QByteArray("\\emfblip\\picwgoal126720\\pichgoal63360") << QSizeF(4224, 2112);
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

void tst_metafile_documents::emfPlusShowsTheOtherForm_data()
{
    // Word keeps a picture twice: the form a shape shows, and one for readers without shapes.
    QTest::addColumn<QByteArray>("between");  // what stands between the two
    QTest::addColumn<bool>("drawable");       // the first is an EMF the player draws
    QTest::addColumn<QRgb>("shown");
    const QRgb grey = qRgb(200, 200, 200);
    QTest::newRow("EMF+ alone: the other form") << QByteArray() << false << qRgb(255, 0, 0);
    QTest::newRow("EMF+ alone, no other form after it") << QByteArray("x") << false << grey;
    QTest::newRow("an EMF drawn by its own records") << QByteArray() << true << qRgb(0, 0, 255);
}

void tst_metafile_documents::emfPlusShowsTheOtherForm()
{
    QFETCH(QByteArray, between);
    QFETCH(bool, drawable);
    QFETCH(QRgb, shown);
    mfwrite::Emf e;
    e.comment(QByteArray("EMF+") + QByteArray(12, '\0'));
    if (drawable)
        e.brush(1, Qt::blue).select(1).rectangle(-10, -10, 200, 100);
    mfwrite::Wmf w;
    w.brush(Qt::red).select(0).rectangle(0, 0, 2880, 1440);
    const QByteArray first = "{\\pict\\emfblip\\picwgoal1440\\pichgoal720 " + hex(e.bytes(QRect(0, 0, 5000, 2500))) + "}";
    const QByteArray other = "{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + hex(w.bytes(true, QRect(0, 0, 2880, 1440)).mid(22)) + "}";
    const QByteArray rtf = "{\\rtf1 a{\\*\\shppict" + first + "}" + between + "{\\nonshppict" + other + "}b}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("a\ufffc") + QString::fromLatin1(between) + QStringLiteral("b"));
    const QList<QTextImageFormat> all = pictures(doc);
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].width(), 96.0);
    const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(all[0].name())).value<QImage>();
    QCOMPARE(img.pixel(img.width() / 2, img.height() / 2), shown);
    // The other form is what paper and ODF draw, and the first is what is saved, as it came.
    QCOMPARE(all[0].property(rtf::MetafileProperty).toByteArray() == w.bytes(true, QRect(0, 0, 2880, 1440)).mid(22),
             shown == qRgb(255, 0, 0));
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY(saved.contains(first));
    QVERIFY(!saved.contains(other));
}

void tst_metafile_documents::croppingShowsPartOfThePicture_data()
{
    // A 2 x 1 inch picture, red on its left half, blue on its right, shown at its goal.
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPoint>("redAt");  // a pixel of the shown box that is red; (-1, -1): none
    QTest::addColumn<QPoint>("blueAt");
    QTest::addColumn<QPoint>("emptyAt");  // room a negative crop adds; (-1, -1): none
    QTest::addColumn<bool>("cropped");
    const QPoint none(-1, -1);
    QTest::newRow("not cropped") << QByteArray("\\piccropl0\\piccropr0") << QSizeF(96, 48) << QPoint(20, 24) << QPoint(76, 24) << none << false;
    QTest::newRow("right half cropped off") << QByteArray("\\piccropr720") << QSizeF(48, 48) << QPoint(44, 24) << none << none << true;
    QTest::newRow("left half cropped off") << QByteArray("\\piccropl720") << QSizeF(48, 48) << none << QPoint(4, 24) << none << true;
    QTest::newRow("top and bottom cropped") << QByteArray("\\piccropt180\\piccropb180") << QSizeF(96, 24) << QPoint(20, 2) << QPoint(76, 21) << none << true;
    QTest::newRow("a negative crop adds room") << QByteArray("\\piccropt-360") << QSizeF(96, 72) << QPoint(20, 40) << QPoint(76, 40) << QPoint(48, 10) << true;
    QTest::newRow("cropped, then scaled") << QByteArray("\\piccropl720\\picscalex200") << QSizeF(96, 48) << none << QPoint(8, 24) << none << true;
    QTest::newRow("a crop that leaves nothing is not honoured") << QByteArray("\\piccropl1000\\piccropr1000") << QSizeF(96, 48) << QPoint(20, 24) << QPoint(76, 24) << none << false;
}

void tst_metafile_documents::croppingShowsPartOfThePicture()
{
    QFETCH(QByteArray, words);
    QFETCH(QSizeF, size);
    QFETCH(QPoint, redAt);
    QFETCH(QPoint, blueAt);
    QFETCH(QPoint, emptyAt);
    QFETCH(bool, cropped);
    mfwrite::Wmf w;
    w.pen(Qt::red, 0, 5).brush(Qt::red).select(0).select(1).rectangle(0, 0, 1440, 1440);
    w.brush(Qt::blue).select(2).rectangle(1440, 0, 2880, 1440);
    const QByteArray pict = "{\\pict\\wmetafile8\\picw5080\\pich2540\\picwgoal1440\\pichgoal720" + words + " "
        + hex(w.bytes(true, QRect(0, 0, 2880, 1440)).mid(22)) + "}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1 " + pict + "}", &doc).ok());
    const QList<QTextImageFormat> all = pictures(doc);
    QCOMPARE(all.size(), 1);
    QCOMPARE(QSizeF(all[0].width(), all[0].height()), size);
    QVERIFY(rtf::writeDocument(&doc).contains(pict));
    // ODF readers would show a metafile whole: a cropped one goes there as the image shown.
    {
        QTextDocument odf;
        QVERIFY(rtf::readDocument("{\\rtf1 " + pict + "}", &odf).ok());
        rtf::keepMetafileBytes(&odf);
        const QVariant stored = odf.resource(QTextDocument::ImageResource, QUrl(all[0].name()));
        QCOMPARE(stored.typeId() == QMetaType::QByteArray, !cropped);
    }
    // On the screen (the image drawn once), and on paper (vectors, here into a recording
    // replayed onto an image).
    const QImage screen = doc.resource(QTextDocument::ImageResource, QUrl(all[0].name())).value<QImage>();
    QPicture recording;
    {
        QPainter p(&recording);
        doc.documentLayout()->handlerForObject(QTextFormat::ImageObject)
            ->drawObject(&p, QRectF(QPointF(0, 0), size), &doc, 0, all[0]);
    }
    QImage paper(size.toSize(), QImage::Format_ARGB32);
    paper.fill(Qt::transparent);
    {
        QPainter p(&paper);
        recording.play(&p);
    }
    for (const QImage &img : {screen, paper}) {
        const bool isPaper = &img == &paper;
        QCOMPARE(img.size(), size.toSize());
        const auto near = [&img](QPoint at, QRgb want) {
            const QRgb got = img.pixel(at);
            return std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) + std::abs(qBlue(got) - qBlue(want)) < 60
                && qAlpha(got) > 200;
        };
        if (redAt != QPoint(-1, -1))
            QVERIFY2(near(redAt, qRgb(255, 0, 0)), isPaper ? "paper" : "screen");
        if (blueAt != QPoint(-1, -1))
            QVERIFY2(near(blueAt, qRgb(0, 0, 255)), isPaper ? "paper" : "screen");
        if (emptyAt != QPoint(-1, -1))
            QCOMPARE(qAlpha(img.pixel(emptyAt)), 0);
        // What is cropped off does not show.
        int red = 0, blue = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                red += near(QPoint(x, y), qRgb(255, 0, 0)), blue += near(QPoint(x, y), qRgb(0, 0, 255));
        QCOMPARE(red > 0, redAt != QPoint(-1, -1));
        QCOMPARE(blue > 0, blueAt != QPoint(-1, -1));
    }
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
