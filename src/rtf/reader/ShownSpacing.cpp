#include "ShownSpacing.h"

#include "core/Kept.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtEndian>

#include <cmath>

namespace rtf::reader {
namespace {

// A single line of the font as Windows and LibreOffice lay it out (usWinAscent + usWinDescent)
// over the line Qt lays out (ascent + descent + leading); 1 when the font does not say.
qreal singleLineRatio(const QFont &font)
{
    // Documents are also read on a worker thread, beside the one the editor shows first.
    static QMutex lock;
    static QHash<QString, qreal> ratios;
    const QString key = font.family() + QLatin1Char(font.bold() ? 'b' : '-') + QLatin1Char(font.italic() ? 'i' : '-');
    const QMutexLocker locked(&lock);
    const auto found = ratios.constFind(key);
    if (found != ratios.constEnd())
        return *found;
    QFont sized(font);
    sized.setPixelSize(1000);
    qreal ratio = 1;
    const QRawFont raw = QRawFont::fromFont(sized);
    const QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
    if (os2.size() >= 78 && head.size() >= 20) {
        const int unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
        const int win = qFromBigEndian<quint16>(os2.constData() + 74) + qFromBigEndian<quint16>(os2.constData() + 76);
        const QFontMetricsF m(sized);
        const qreal qt = m.ascent() + m.descent() + m.leading();
        if (unitsPerEm > 0 && win > 0 && qt > 0)
            ratio = win * 1000.0 / unitsPerEm / qt;
    }
    ratios.insert(key, ratio);
    return ratio;
}

// The ratio for the block's tallest text, the one its lines are mostly as tall as; formats are
// looked at once each.
qreal blockRatio(const QTextBlock &b, QHash<int, std::pair<qreal, qreal>> &byFormat)
{
    const auto of = [&](int index, const QTextCharFormat &f) {
        auto it = byFormat.constFind(index);
        if (it == byFormat.constEnd())
            it = byFormat.insert(index, {f.fontPointSize(), singleLineRatio(f.font())});
        return *it;
    };
    std::pair<qreal, qreal> tallest{-1, 1};
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat f = fragment.charFormat();
        if (f.isImageFormat())
            continue;
        const std::pair<qreal, qreal> sr = of(fragment.charFormatIndex(), f);
        if (sr.first > tallest.first)
            tallest = sr;
    }
    if (tallest.first < 0)
        tallest = of(b.charFormatIndex(), b.charFormat());
    return tallest.second;
}

// The flow a block is in (its frame, and its cell in a table), so that spacing adds up only
// between paragraphs that follow each other in one flow.
std::pair<const QTextFrame *, int> flowOf(const QTextDocument *doc, const QTextBlock &b)
{
    const QTextFrame *frame = doc->frameAt(b.position());
    int cell = -1;
    if (const auto *t = qobject_cast<const QTextTable *>(frame)) {
        const QTextTableCell tc = t->cellAt(b.position());
        cell = tc.row() * 1024 + tc.column();
    }
    return {frame, cell};
}

} // namespace

void showSpacing(QTextDocument *doc)
{
    QHash<int, std::pair<qreal, qreal>> byFormat;
    QTextCursor cursor(doc);
    // Paragraphs one after another that take the same shown format from the same one are set
    // together: setting a format costs a change of the document.
    int runStart = -1, runEnd = -1, runFrom = -1;
    QTextBlockFormat runShown;
    const auto flush = [&] {
        if (runStart < 0)
            return;
        cursor.setPosition(runStart);
        cursor.setPosition(runEnd, QTextCursor::KeepAnchor);
        cursor.setBlockFormat(runShown);
        runStart = -1;
    };
    QTextBlock previous;
    std::pair<const QTextFrame *, int> previousFlow{nullptr, -1};
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const std::pair<const QTextFrame *, int> flow = flowOf(doc, b);
        // Qt lays out the larger of the two; word processors both.
        qreal before = f.topMargin();
        if (previous.isValid() && flow == previousFlow)
            before += previous.blockFormat().bottomMargin();
        const int type = f.hasProperty(QTextFormat::LineHeightType) ? f.lineHeightType() : -1;
        qreal height = f.lineHeight();
        int shownType = type;
        if (type <= QTextBlockFormat::ProportionalHeight) {
            const qreal ratio = blockRatio(b, byFormat);
            if (std::abs(ratio - 1) > 0.005) {
                const qreal percent = type == QTextBlockFormat::ProportionalHeight && height > 0 ? height : 100;
                height = percent * ratio;
                shownType = QTextBlockFormat::ProportionalHeight;
            }
        }
        previous = b;
        previousFlow = flow;
        if (before == f.topMargin() && shownType == type && height == f.lineHeight()) {
            flush();
            continue;
        }
        QTextBlockFormat shown = f;
        shown.setProperty(FileSpacingProperty,
                          QVariant::fromValue(QList<qreal>{f.topMargin(), qreal(type), f.lineHeight()}));
        shown.setTopMargin(before);
        if (shownType >= 0)
            shown.setLineHeight(height, shownType);
        if (runStart >= 0 && runFrom == b.blockFormatIndex() && shown == runShown && runEnd + 1 == b.position()) {
            runEnd = b.position() + b.length() - 1;
            continue;
        }
        flush();
        runStart = b.position();
        runEnd = b.position() + b.length() - 1;
        runFrom = b.blockFormatIndex();
        runShown = shown;
    }
    flush();
}

} // namespace rtf::reader
