#pragma once
// Reading an input: its bytes from a file or standard input, and a document from them by kind.
#include "Options.h"
#include "rtf/Codec.h"

#include <QByteArray>

class QTextDocument;

namespace converter {

// By the file's extension: .html .htm .xhtml, .md .markdown, .txt; anything else is RTF.
InputKind inputKindForPath(const QString &path);

// "-" reads standard input. Returns an error text, empty on success.
QString readInput(const QString &path, QByteArray *bytes);

// Fills an empty document, read for the purpose given. Returns an error text, empty on success.
QString loadDocument(const QByteArray &bytes, InputKind kind, QTextDocument *doc, rtf::ReadFor purpose);

} // namespace converter
