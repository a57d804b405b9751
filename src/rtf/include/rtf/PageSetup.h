#pragma once
// The page a document asks for. QtCore and QtGui only.

class QTextDocument;

namespace rtf {

// The page size and margins the document gives, if it gives them.
struct PageSetup {
    int paperWidth = 12240, paperHeight = 15840;  // twips
    int left = 1800, right = 1800, top = 1440, bottom = 1440;
    bool landscape = false;
};
bool documentPageSetup(const QTextDocument &doc, PageSetup *setup);

// The distance between the default tab stops (\deftab), in twips: 720 when the document gives none.
int defaultTabStop(const QTextDocument &doc);

} // namespace rtf
