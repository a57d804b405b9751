#pragma once
// HTML that stands alone: Qt's HTML of the document, its pictures carried inside as data URIs,
// or written as files beside it.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace converter {

// Fonts, colours, borders and list types as Qt writes them; each picture as a PNG data URI
// instead of the document's own name for it, which nothing outside the document resolves.
QString toHtml(const QTextDocument &doc);
// Takes out the text a reader does not see (hidden, or deleted in a tracked change), which Qt's
// HTML would give as see-through text that still takes its room.
void leaveOutUnseenText(QTextDocument *doc);

// The pictures of toHtml's page written as PNG files beside it, the page being at path:
// NAME-1.png, NAME-2.png ... after the page's own name, each referred to by its relative name
// instead of its data URI. Returns an error text, empty on success.
QString writePicturesBeside(QByteArray *html, const QString &path);

} // namespace converter
