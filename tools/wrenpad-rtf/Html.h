#pragma once
// HTML that stands alone: Qt's HTML of the document, its pictures carried inside as data URIs.
#include <QString>

class QTextDocument;

namespace converter {

// Fonts, colours, borders and list types as Qt writes them; each picture as a PNG data URI
// instead of the document's own name for it, which nothing outside the document resolves.
QString toHtml(const QTextDocument &doc);

} // namespace converter
