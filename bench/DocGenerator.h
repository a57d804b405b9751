#pragma once
// Writes a word-processor-like HTML document from a seed, for LibreOffice to turn into RTF.
#include <QByteArray>

namespace bench {
// Headings, paragraphs of mixed bold/italic/underline/colour/size runs, all four alignments,
// Greek, Cyrillic and CJK text, and a small table every few sections. The same seed and section
// count give the same bytes.
QByteArray generateHtml(int sections, quint32 seed);
}
