#pragma once
// Spacing as word processors show it, where Qt's layout differs: space after a paragraph and
// space before the next one add up (Qt takes the larger), and a single line is as tall as the
// font's Windows ascent and descent (Qt adds the line gap and rounds up). Shown only: each
// paragraph changed keeps the file's own values for the writer (FileSpacingProperty).
class QTextDocument;

namespace rtf::reader {

// Over a whole document just read.
void showSpacing(QTextDocument *doc);

} // namespace rtf::reader
