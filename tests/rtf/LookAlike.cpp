/*
 * Scores how alike two PDFs look by rendering them with outside programs and comparing where the
 * dark pixels lie. comparePdfs drives it: pdfinfo supplies page counts, pdftoppm writes grey
 * images to a temporary folder, and each image is reduced to a grid of summed ink. The two grids
 * of a page pair are matched against each other, and matched ink over total ink is the score.
 * Failures travel as text in an error string, which must be empty at the start because later steps
 * take text in it as a failure.
 */
#include "LookAlike.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace lookalike {
namespace {

// Ink per block: 0 for white, 1 per fully black pixel.
struct InkMap {
    int cols = 0, rows = 0;
    std::vector<double> ink;
    // Blocks off the grid read as blank, so matched can look past the page edges without checks of
    // its own.
    double at(int c, int r) const
    {
        return c < 0 || r < 0 || c >= cols || r >= rows ? 0.0 : ink[size_t(r) * cols + c];
    }
};

// cols and rows must cover the whole page, rounded up, since the pixel loops index the grid
// unchecked. A null image has no pixels and gives a blank map.
InkMap inkMap(const QImage &page, int cols, int rows)
{
    InkMap m;
    m.cols = cols;
    m.rows = rows;
    m.ink.assign(size_t(cols) * rows, 0.0);
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        double *row = &m.ink[size_t(y / kBlockPx) * cols];
        for (int x = 0; x < grey.width(); ++x)
            row[x / kBlockPx] += (255 - line[x]) / 255.0;
    }
    return m;
}

// Ink of `from` that `to` has within reach: each block counts up to the densest block around
// the same place on the other page.
double matched(const InkMap &from, const InkMap &to)
{
    double sum = 0;
    for (int r = 0; r < from.rows; ++r)
        for (int c = 0; c < from.cols; ++c) {
            const double ink = from.at(c, r);
            if (ink <= 0)
                continue;
            double near = 0;
            for (int dr = -kReachBlocks; dr <= kReachBlocks; ++dr)
                for (int dc = -kReachBlocks; dc <= kReachBlocks; ++dc)
                    near = std::max(near, to.at(c + dc, r + dr));
            // Ink found is not used up, so several blocks may match the same dense neighbour. A
            // block of 4 whose densest neighbour holds 2.5 adds 2.5; with 6 there it adds 4.
            sum += std::min(ink, near);
        }
    return sum;
}

// Integer division rounding up, so a partial block at the edge gets a cell: 200 px gives 202 / 3 =
// 67.
double blocks(int px) { return (px + kBlockPx - 1) / kBlockPx; }

// Success leaves *error untouched; failure, including a program that cannot start, sets it and
// returns an empty string.
QString run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, args.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        p.kill();
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

Ink pageInk(const QImage &a, const QImage &b)
{
    const int cols = int(blocks(std::max(a.width(), b.width())));
    const int rows = int(blocks(std::max(a.height(), b.height())));
    const InkMap ma = inkMap(a, cols, rows), mb = inkMap(b, cols, rows);
    Ink ink;
    for (double v : ma.ink)
        ink.total += v;
    for (double v : mb.ink)
        ink.total += v;
    // Matching is one-sided, so it runs both ways to be comparable with a total that holds both
    // pages' ink.
    ink.matched = matched(ma, mb) + matched(mb, ma);
    return ink;
}

double pageScore(const QImage &a, const QImage &b)
{
    const Ink ink = pageInk(a, b);
    return ink.total > 0 ? ink.matched / ink.total : 1.0;
}

double documentScore(const QList<QImage> &a, const QList<QImage> &b)
{
    Ink sum;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Past the end of the shorter list value() gives a null image, so the extra page meets a
        // blank one.
        const Ink ink = pageInk(a.value(i), b.value(i));
        sum.matched += ink.matched;
        sum.total += ink.total;
    }
    return sum.total > 0 ? sum.matched / sum.total : 1.0;
}

int pdfPageCount(const QString &pdf, QString *error)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf}, error);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    if (!m.hasMatch()) {
        // If run failed, its own message is kept.
        if (error->isEmpty())
            *error = QStringLiteral("pdfinfo gave no page count for %1").arg(pdf);
        return -1;
    }
    return m.captured(1).toInt();
}

QList<QImage> renderPdf(const QString &pdf, QString *error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder for pdftoppm");
        return {};
    }
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"), pdf, dir.filePath(QStringLiteral("p"))},
        error);
    if (!error->isEmpty())
        return {};
    // pdftoppm pads page numbers to a common width, so the names sort in page order.
    QList<QImage> pages;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("p-*.pgm")}, QDir::Files, QDir::Name)) {
        QImage page(dir.filePath(name));
        if (page.isNull()) {
            *error = QStringLiteral("unreadable page image %1 of %2").arg(name, pdf);
            return {};
        }
        pages.append(page);
    }
    return pages;
}

Comparison comparePdfs(const QString &before, const QString &after)
{
    Comparison c;
    c.pagesBefore = pdfPageCount(before, &c.error);
    // The first failure skips the remaining steps, leaving the score at 0.
    if (c.error.isEmpty())
        c.pagesAfter = pdfPageCount(after, &c.error);
    QList<QImage> a, b;
    if (c.error.isEmpty())
        a = renderPdf(before, &c.error);
    if (c.error.isEmpty())
        b = renderPdf(after, &c.error);
    if (c.error.isEmpty())
        c.score = documentScore(a, b);
    return c;
}

} // namespace lookalike
