// Metafile pictures in the rich text box: drawn on screen, kept through copy and paste and
// saving, and drawn as vectors on a printer.
#include "RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

QString fixture() { return QStringLiteral(WRENPAD_METAFILE_DATA "/rtf/metafiles_all_kinds.rtf"); }

// Joins the picture groups in document order, so comparing two results checks their bytes, number
// and order at once. A group is taken to end at the first line that starts with a brace; the 2
// includes that line break and brace.
QByteArray pictGroups(const QByteArray &rtf)
{
    QByteArray all;
    for (qsizetype at = rtf.indexOf("{\\pict"); at >= 0; at = rtf.indexOf("{\\pict", at + 1))
        all += rtf.mid(at, rtf.indexOf("\n}", at) + 2 - at);
    return all;
}

} // namespace

class tst_metafile_editor : public QObject {
    Q_OBJECT
private slots:
    void picturesShowInTheBox();
    void copyPasteAndSaveKeepTheBytes();
    void printingDrawsVectors();
};

void tst_metafile_editor::picturesShowInTheBox()
{
    RichTextBox box;
    // Tall enough to hold the pictures without scrolling, since the grab below sees just the
    // viewport.
    box.resize(900, 2400);
    box.LoadFile(fixture());
    const QImage shot = box.viewport()->grab().toImage();
    int grey = 0, coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            grey += p == qRgb(200, 200, 200);
            // Saturation runs from 0 to 255 and is 0 for black, white and grey, so plain text adds
            // nothing here.
            coloured += QColor(p).hsvSaturation() > 100;
        }
    QVERIFY2(grey < 1000, qPrintable(QString::number(grey))); // the grey box covers thousands
    QVERIFY(coloured > 5000); // the chart's bars and the shapes
}

void tst_metafile_editor::copyPasteAndSaveKeepTheBytes()
{
    QFile f(fixture());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pictures = pictGroups(f.readAll());
    // Two boxes, so the pictures have to pass through the clipboard to reach the saved file.
    RichTextBox from, to;
    from.LoadFile(fixture());
    from.selectAll();
    from.copy();
    to.paste();
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.rtf"));
    to.SaveFile(saved);
    QFile out(saved);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(pictGroups(out.readAll()), pictures);
}

void tst_metafile_editor::printingDrawsVectors()
{
    RichTextBox box;
    box.LoadFile(fixture());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    box.SelPrint(&printer);
    QProcess text;
    // The dash sends the extracted text to standard output. The PDF must be complete by now, so
    // this comes after SelPrint().
    text.start(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    // Also false when the program cannot be started, so the test needs pdftotext installed.
    QVERIFY(text.waitForFinished(60000));
    const QByteArray out = text.readAllStandardOutput();
    QVERIFY(out.contains("Wren 42"));  // text inside a metafile stays text: vectors
}

QTEST_MAIN(tst_metafile_editor)
#include "tst_metafile_editor.moc"
