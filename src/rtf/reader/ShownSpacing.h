#pragma once
// Spacing as word processors show it, where Qt's layout differs: space after a paragraph and
// space before the next one add up (Qt takes the larger), and a single line is as tall as the
// font's Windows ascent and descent (Qt adds the line gap and rounds up). Shown only: each
// paragraph changed keeps the file's own values for the writer (FileSpacingProperty).
#include <QTextBlockFormat>

class QFont;

namespace rtf::reader {

// A single line of the font as Windows and LibreOffice lay it out (usWinAscent + usWinDescent)
// over the line Qt lays out (ascent + descent + leading); 1 when the font does not say.
qreal singleLineRatio(const QFont &font);

// The paragraph format `f` (or the file's one kept in it) as shown after a paragraph of the
// same flow with `after` space after it (0 where none comes before), when its tallest text's single
// line has the ratio `ratio`.
QTextBlockFormat shownFormat(const QTextBlockFormat &f, qreal after, qreal ratio);

} // namespace rtf::reader
