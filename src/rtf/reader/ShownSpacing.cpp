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

// The font of the block's tallest text: the one its lines are mostly as tall as.
QFont tallestFont(const QTextBlock &b)
{
    QTextCharFormat tallest = b.charFormat();
    qreal size = -1;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat())
            continue;
        const qreal s = f.fontPointSize();
        if (s > size) {
            size = s;
            tallest = f;
        }
    }
    return tallest.font();
}

// The cell a block is in, so that spacing adds up only between paragraphs that follow each
// other in one flow.
QPair<const QTextFrame *, int> flowOf(const QTextBlock &b)
{
    QTextCursor c(b);
    const QTextFrame *frame = c.currentFrame();
    int cell = -1;
    if (const QTextTable *t = c.currentTable()) {
        const QTextTableCell tc = t->cellAt(b.position());
        cell = tc.row() * 1024 + tc.column();
    }
    return {frame, cell};
}

} // namespace

void showSpacing(QTextDocument *doc)
{
    QTextCursor cursor(doc);
    QTextBlock previous;
    QPair<const QTextFrame *, int> previousFlow{nullptr, -1};
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const QPair<const QTextFrame *, int> flow = flowOf(b);
        // Qt lays out the larger of the two; word processors both.
        qreal before = f.topMargin();
        if (previous.isValid() && previous.next() == b && flow == previousFlow)
            before += previous.blockFormat().bottomMargin();
        const int type = f.hasProperty(QTextFormat::LineHeightType) ? f.lineHeightType() : -1;
        qreal height = f.lineHeight();
        int shownType = type;
        if (type <= QTextBlockFormat::ProportionalHeight) {
            const qreal ratio = singleLineRatio(tallestFont(b));
            if (std::abs(ratio - 1) > 0.005) {
                const qreal percent = type == QTextBlockFormat::ProportionalHeight && height > 0 ? height : 100;
                height = percent * ratio;
                shownType = QTextBlockFormat::ProportionalHeight;
            }
        }
        previous = b;
        previousFlow = flow;
        if (before == f.topMargin() && shownType == type && height == f.lineHeight())
            continue;
        QTextBlockFormat shown = f;
        shown.setProperty(FileSpacingProperty,
                          QVariant::fromValue(QList<qreal>{f.topMargin(), qreal(type), f.lineHeight()}));
        shown.setTopMargin(before);
        if (shownType >= 0)
            shown.setLineHeight(height, shownType);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(shown);
    }
}

} // namespace rtf::reader
