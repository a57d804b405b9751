#include "pages/RtfPaper.h"

#include "rtf/PageSetup.h"
#include "rtf/Sections.h"
#include "rtf/Units.h"

#include <QTextDocument>

namespace pages {

QPageLayout documentPage(const QTextDocument &doc, const QPageLayout &fallback)
{
    rtf::PageSetup s;
    if (!rtf::documentPageSetup(doc, &s))
        return fallback;
    using rtf::units::points;
    QSizeF size(points(s.paperWidth), points(s.paperHeight));
    // Landscape pages often give their paper as portrait: the longer side goes across.
    if (s.landscape && size.width() < size.height())
        size.transpose();
    return QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(points(s.left), points(s.top), points(s.right), points(s.bottom)),
                       QPageLayout::Point);
}

Paper paperOf(const QTextDocument &doc, const QPageLayout &fallback)
{
    Paper paper;
    paper.page = documentPage(doc, fallback);
    const rtf::PageBands bands = rtf::pageBands(doc);
    using rtf::units::points;
    paper.headerY = points(bands.headerY);
    paper.footerY = points(bands.footerY);
    paper.titlePage = bands.titlePage;
    paper.facingPages = bands.facingPages;
    paper.firstNumber = bands.firstPageNumber;
    for (const rtf::HeaderFooter &b : bands.bands) {
        QList<Field> fields;
        for (const rtf::FieldResult &f : b.fields)
            fields.append(Field{f.position, f.length, f.instruction});
        static const Pages kinds[] = {Pages::All, Pages::First, Pages::Left, Pages::Right};
        paper.bands.push_back(Band{b.footer, kinds[b.pages], b.text, fields});
    }
    paper.breaksBefore = rtf::sectionPageBreaks(doc);
    const rtf::Keeping keeping = rtf::paragraphKeeping(doc);
    paper.keepWithNext = keeping.withNext;
    paper.keepTogether = keeping.together;
    for (const rtf::Note &n : rtf::notes(doc)) {
        if (n.endnote)
            paper.endnotes.push_back(n.text);
        else
            paper.footnotes.push_back(Footnote{n.position, n.text});
    }
    return paper;
}

} // namespace pages
