#include "PageLayout.h"

#include "pages/RtfPaper.h"

#include <QTextDocument>

namespace converter {

QPageLayout pageLayoutFor(const QTextDocument &doc)
{
    return pages::documentPage(doc, rtfPage());
}

QPageLayout rtfPage()
{
    // RTF's paper when \paperw and \paperh are left out; the locale's paper is a printer's, not
    // the file's.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                       QPageLayout::Point);
}

} // namespace converter
