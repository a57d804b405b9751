#pragma once
// How much two renderings of a document look alike: page counts from pdfinfo, and the pages
// compared as ink at low resolution (pdftoppm), block by block, with a few millimetres of give.
// Used by the look test of the RTF round trip and by the benchmark's lookalike mode.
#include <QImage>
#include <QList>
#include <QString>

namespace lookalike {

// Grey rendering resolution: one pixel is about a millimetre, a page about 200 x 280 pixels.
constexpr int kDpi = 24;
// Ink is summed over square blocks of this many pixels (about 3 mm) ...
constexpr int kBlockPx = 3;
// ... and a block's ink is looked for this many blocks around the same place on the other page,
// so lines that move by a few millimetres (a slightly different leading or indent) still match.
constexpr int kReachBlocks = 1;

// 0..1: the share of both pages' ink that the other page has near the same place (1 when both
// are blank). Pages of different sizes are compared from their top-left corners.
double pageScore(const QImage &a, const QImage &b);

struct Ink {
    double matched = 0; // ink of either page found near the same place on the other
    double total = 0;   // ink of both pages
};
Ink pageInk(const QImage &a, const QImage &b);

// The pages of two documents, paired by number; a page the other lacks has all its ink unmatched.
// Ink-weighted over the whole document, so a nearly blank page weighs little.
double documentScore(const QList<QImage> &a, const QList<QImage> &b);

// Page count from pdfinfo; -1 with *error when it cannot be read.
int pdfPageCount(const QString &pdf, QString *error);
// Every page as an 8-bit grey image at kDpi, from pdftoppm.
QList<QImage> renderPdf(const QString &pdf, QString *error);

struct Comparison {
    int pagesBefore = -1;
    int pagesAfter = -1;
    double score = 0;
    QString error; // empty when both files were read
};
Comparison comparePdfs(const QString &before, const QString &after);

} // namespace lookalike
