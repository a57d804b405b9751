/*
 * Turns what the RTF reader recorded about a document into a Paper, the description that
 * PaperLayout lays out and paints. paperOf queries the document through the rtf functions,
 * converts lengths to points and copies the results. It settles the document's page, bands and
 * first page number before the sections, because a section may fall back on that page and the
 * first section takes its header and footer settings from them.
 */
#include "pages/RtfPaper.h"

#include "rtf/PageSetup.h"
#include "rtf/Sections.h"
#include "rtf/Units.h"

#include <QTextDocument>

namespace pages {

namespace {

QPageLayout layoutOf(const rtf::PageSetup &s)
{
    using rtf::units::points;
    QSizeF size(points(s.paperWidth), points(s.paperHeight));
    // Landscape pages often give their paper as portrait: the longer side goes across.
    if (s.landscape && size.width() < size.height())
        size.transpose();
    // The size is already turned, so the layout is marked Portrait; with Landscape, Qt would swap
    // the sides again. A landscape page given as 612 by 792 points becomes 792 by 612, and one
    // given as 792 by 612 stays so.
    return QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(points(s.left), points(s.top), points(s.right), points(s.bottom)),
                       QPageLayout::Point);
}

} // namespace

QPageLayout documentPage(const QTextDocument &doc, const QPageLayout &fallback)
{
    rtf::PageSetup s;
    if (!rtf::documentPageSetup(doc, &s))
        return fallback;
    return layoutOf(s);
}

Paper paperOf(const QTextDocument &doc, const QPageLayout &fallback)
{
    // The time for DATE and TIME fields is set here, by Paper's default for now.
    Paper paper;
    paper.page = documentPage(doc, fallback);
    const rtf::PageBands bands = rtf::pageBands(doc);
    using rtf::units::points;
    paper.headerY = points(bands.headerY);
    paper.footerY = points(bands.footerY);
    paper.titlePage = bands.titlePage;
    paper.facingPages = bands.facingPages;
    paper.firstNumber = bands.firstPageNumber;
    const auto bandsOf = [](const std::vector<rtf::HeaderFooter> &from) {
        std::vector<Band> out;
        for (const rtf::HeaderFooter &b : from) {
            QList<Field> fields;
            for (const rtf::FieldResult &f : b.fields)
                fields.append(Field{f.position, f.length, f.instruction});
            // Indexed by b.pages, so the order must follow its values: 0 is All, 1 First, 2 Left,
            // 3 Right.
            static const Pages kinds[] = {Pages::All, Pages::First, Pages::Left, Pages::Right};
            out.push_back(Band{b.footer, kinds[b.pages], b.text, fields});
        }
        return out;
    };
    paper.bands = bandsOf(bands.bands);
    const std::vector<rtf::SectionSetup> sections = rtf::sectionSetups(doc);
    // A later section's headers and footers: its own, and the ones before it carries on.
    const std::vector<std::vector<rtf::HeaderFooter>> sectionBands =
        sections.size() > 1 ? rtf::sectionBands(doc) : std::vector<std::vector<rtf::HeaderFooter>>();
    // Also indexed by value: a breakKind of 0 starts a new page, 3 an odd one.
    static const SectionBreak breaks[] = {SectionBreak::Page, SectionBreak::None, SectionBreak::Column,
                                          SectionBreak::OddPage, SectionBreak::EvenPage};
    for (const rtf::SectionSetup &s : sections) {
        Section section;
        section.position = s.position;
        // A section without a page of its own has the document's.
        section.page = s.pageGiven ? layoutOf(s.page) : paper.page;
        section.columns = s.columns;
        section.columnGap = points(s.columnGap);
        section.breakKind = breaks[s.breakKind];
        section.restartNumber = s.restartNumber;
        section.titlePage = s.titlePage;
        section.headerY = points(s.headerY);
        section.footerY = points(s.footerY);
        // The count before push_back is this section's index. Section 0 is skipped because its
        // bands are already in Paper::bands. A later section with no entry in sectionBands keeps
        // bandsGiven false and so uses Paper::bands too, while an empty entry sets it and means no
        // header or footer.
        const size_t i = paper.sections.size();
        if (i > 0 && i < sectionBands.size()) {
            section.bands = bandsOf(sectionBands[i]);
            section.bandsGiven = true;
        }
        paper.sections.push_back(section);
    }
    if (!paper.sections.empty()) {
        // The first section's words are the ones above.
        paper.sections.front().titlePage = paper.titlePage;
        paper.sections.front().headerY = paper.headerY;
        paper.sections.front().footerY = paper.footerY;
        // Replaces the number copied in the loop, so the first section starts from the document's
        // first page number.
        paper.sections.front().restartNumber = paper.firstNumber;
    }
    for (const rtf::TableRows &t : rtf::tableRows(doc))
        paper.tables.push_back(TableRows{t.position, t.headerRows, t.keepWithNext});
    const rtf::Keeping keeping = rtf::paragraphKeeping(doc);
    paper.keepWithNext = keeping.withNext;
    paper.keepTogether = keeping.together;
    paper.widowControl = keeping.widowControl;
    // Both lists keep the order of rtf::notes: endnotes print in it, and footnotesOn identifies
    // footnotes by their index.
    for (const rtf::Note &n : rtf::notes(doc)) {
        if (n.endnote)
            paper.endnotes.push_back(n.text);
        else
            paper.footnotes.push_back(Footnote{n.position, n.text, n.markLength, n.noteMark, n.noteMarkLength});
    }
    const rtf::NoteNumbering numbering = rtf::noteNumbering(doc);
    // Indexed by numbering.style, from 0 for Arabic to 5 for Symbols.
    static const NoteNumbering::Style styles[] = {NoteNumbering::Arabic, NoteNumbering::LowerLetters,
        NoteNumbering::UpperLetters, NoteNumbering::LowerRoman, NoteNumbering::UpperRoman, NoteNumbering::Symbols};
    paper.noteNumbering.style = styles[numbering.style];
    paper.noteNumbering.start = numbering.start;
    paper.noteNumbering.restartEachPage = numbering.restartEachPage;
    paper.noteSeparator = numbering.separator;
    return paper;
}

} // namespace pages
