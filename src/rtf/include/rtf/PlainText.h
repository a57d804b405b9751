#pragma once
// A document as the text a reader sees on the page. QtCore and QtGui only.
#include <QString>

class QTextDocument;

namespace rtf {

// Paragraphs one a line; list items with their numbers or bullets, indented four spaces a level;
// table rows one a line with their cells separated by tabs, a merged cell's text once. Hidden
// text and pictures are left out.
QString plainText(const QTextDocument &doc);

} // namespace rtf
