#pragma once
// The output formats, one table: name, file extension, and the function that writes a document.
#include "rtf/Codec.h"

#include <QString>

#include <vector>

class QIODevice;
class QTextDocument;

namespace converter {

struct Format {
    QString name;
    QString extension;  // for -d, without the dot
    QString summary;    // for --help
    bool binary;        // not written to standard output unless asked with -o -
    // Writes the document to the open device; returns an error text, empty on success.
    QString (*write)(QTextDocument &doc, QIODevice &out);
    // When outputs go to a folder (-d), a writer that puts files of its own beside the output
    // at the path; none for formats that write one file.
    QString (*writeBeside)(QTextDocument &doc, QIODevice &out, const QString &path) = nullptr;
    // What the document is read for. Laid out as the editor shows it (PDF), it takes the spacing
    // and fallback fonts word processors show; the others write what the file says, and skip that
    // font work; plain text needs no looks at all.
    rtf::ReadFor reading = rtf::ReadFor::Converting;
};

const std::vector<Format> &formats();
const Format *formatNamed(QStringView name);

} // namespace converter
