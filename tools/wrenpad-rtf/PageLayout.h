#pragma once
// The page a PDF is laid out on.
#include <QPageLayout>

class QTextDocument;

namespace converter {

// The document's own page size and margins when its file gives them, else pageLayoutForLocale().
QPageLayout pageLayoutFor(const QTextDocument &doc);

// A4, or Letter where the paper locale uses it; one-inch margins.
QPageLayout pageLayoutForLocale();

} // namespace converter
