#pragma once
// Markdown that a CommonMark reader (with GitHub's tables) reads back as the document's
// structure: headings, lists nested as they are, tables, emphasis and links.
#include <QString>

class QTextDocument;

namespace converter {

// Headings from outline levels and heading styles; lists indented to their parent item's text,
// never by a tab; pipe tables when every cell is one line, HTML tables otherwise. Nothing but
// code would start a line with four spaces, and nothing is written as code.
QString toMarkdown(const QTextDocument &doc);

} // namespace converter
