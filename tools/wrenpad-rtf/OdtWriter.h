#pragma once
// A document as an OpenDocument text file written by us: Qt's own ODF writer drops the font of
// every run and the rules of every table.
#include <QByteArray>

class QTextDocument;

namespace converter {

// The whole package: mimetype, content.xml, styles.xml, meta.xml, the manifest and the pictures.
QByteArray odtPackage(const QTextDocument &doc);

} // namespace converter
