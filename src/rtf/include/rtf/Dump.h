#pragma once
// A readable dump of a document, for the codec's tests and the converter's dump format: one line
// per paragraph, with its runs and the attributes that differ from plain 12-point text.
#include <QString>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;

namespace rtf {

// A run's attributes, comma-separated; fonts: name the font family.
QString dumpRun(const QTextCharFormat &f, bool fonts = true);
// One paragraph: its table cell, alignment, indents and list, then its runs.
QString dumpBlock(const QTextBlock &b, bool fonts = true);
QString dump(const QTextDocument &doc, bool fonts = true);

} // namespace rtf
