#pragma once
// Metafile and old bitmap pictures in a document: drawn by the document's layout through the
// metafile player. A screen gets an image drawn once at the shown size and device pixel ratio;
// printers and PDF get vectors. Every other picture is drawn as before.
class QTextDocument;

namespace rtf {

// readDocument() and insertRtf() set this up for the pictures they read; a copy of a document
// (QTextDocument::clone) has a layout of its own and needs it again.
void drawPictures(QTextDocument *doc);

// For ODF, whose readers draw metafiles: each WMF and EMF picture's resource becomes its own
// bytes (a WMF given the placeable header it lacks in RTF, from its shown size); a cropped one
// keeps the image of what it shows.
void keepMetafileBytes(QTextDocument *doc);

} // namespace rtf
