/*
 * Measures how a font's Windows line height compares with Qt's, and builds paragraph formats that
 * show this height and the summed spacing. Ratios are cached behind a mutex for the whole process;
 * the format function holds no state and takes the ratio as an argument.
 */
#include "ShownSpacing.h"

#include "core/Kept.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace rtf::reader {

qreal singleLineRatio(const QFont &font)
{
    // Documents are also read on a worker thread, beside the one the editor shows first.
    static QMutex lock;
    static QHash<QString, qreal> ratios;
    // Size is left out of the key because the ratio is always measured at 1000 pixels.
    const QString key = font.family() + QLatin1Char(font.bold() ? 'b' : '-') + QLatin1Char(font.italic() ? 'i' : '-');
    const QMutexLocker locked(&lock);
    const auto found = ratios.constFind(key);
    if (found != ratios.constEnd())
        return *found;
    QFont sized(font);
    sized.setPixelSize(1000);
    // The font's own tables are all that is read: no fallback fonts are looked for.
    sized.setStyleStrategy(QFont::StyleStrategy(sized.styleStrategy() | QFont::NoFontMerging));
    qreal ratio = 1;
    const QRawFont raw = QRawFont::fromFont(sized);
    const QByteArray os2 = raw.fontTable("OS/2"), head = raw.fontTable("head");
    // The last fields read end at bytes 78 and 20; with shorter or absent tables the ratio stays
    // 1.
    if (os2.size() >= 78 && head.size() >= 20) {
        const int unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
        const int win = qFromBigEndian<quint16>(os2.constData() + 74) + qFromBigEndian<quint16>(os2.constData() + 76);
        const QFontMetricsF m(sized);
        const qreal qt = m.ascent() + m.descent() + m.leading();
        // With 1000 units per em, win 1200 and qt 1250, this gives 0.96.
        if (unitsPerEm > 0 && win > 0 && qt > 0)
            ratio = win * 1000.0 / unitsPerEm / qt;
    }
    ratios.insert(key, ratio);
    return ratio;
}

QTextBlockFormat shownFormat(const QTextBlockFormat &given, qreal after, qreal ratio)
{
    // Starting from the file's values keeps repeated calls from adding `after` twice.
    const QTextBlockFormat f = internal::fileFormat(given);
    // Qt lays out the larger of the two; word processors both.
    const qreal before = f.topMargin() + after;
    const int type = f.hasProperty(QTextFormat::LineHeightType) ? f.lineHeightType() : -1;
    qreal height = f.lineHeight();
    int shownType = type;
    // Unset (-1), single and proportional heights are scaled, 150 percent at 0.96 becoming 144;
    // fixed and minimum heights stay as given.
    if (type <= QTextBlockFormat::ProportionalHeight && std::abs(ratio - 1) > 0.005) {
        const qreal percent = type == QTextBlockFormat::ProportionalHeight && height > 0 ? height : 100;
        height = percent * ratio;
        shownType = QTextBlockFormat::ProportionalHeight;
    }
    if (before == f.topMargin() && shownType == type && height == f.lineHeight())
        return f;
    QTextBlockFormat shown = f;
    // Must come before the setters, while `shown` still holds the file's spacing.
    internal::keepFileSpacing(shown);
    shown.setTopMargin(before);
    if (shownType >= 0)
        shown.setLineHeight(height, shownType);
    return shown;
}

} // namespace rtf::reader
