#pragma once
// Writes a word-processor-like HTML document from a seed, for LibreOffice to turn into RTF.
#include <QByteArray>

namespace bench {
// Headings, paragraphs of mixed bold/italic/underline/colour/size runs, all four alignments,
// Greek, Cyrillic and CJK text, and a small table every few sections. The same seed and section
// count give the same bytes.
QByteArray generateHtml(int sections, quint32 seed);
// A long manual as Word 97 wrote RTF (\ansicpg1252\uc1, a style sheet of about 60 styles that
// headings and runs refer to, a list table, fields with results, two-column tables of control
// words, bulleted lists), about 1 MB. The same seed gives the same bytes.
QByteArray generateWord97Rtf(quint32 seed);
}
