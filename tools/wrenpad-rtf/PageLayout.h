#pragma once
// The page a PDF or ODT is laid out on.
#include <QPageLayout>

class QTextDocument;

namespace converter {

// The document's own page size and margins when its file gives them, else rtfPage().
QPageLayout pageLayoutFor(const QTextDocument &doc);

// The page of an RTF file that gives none, as word processors open it: Letter, one-inch margins.
QPageLayout rtfPage();

} // namespace converter
