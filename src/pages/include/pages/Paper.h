#pragma once
// A text document on paper: its body cut into pages of one size and margins, each page with
// its header and footer (fields such as the page number worked out for that page) and the
// footnotes whose marks fall on it, painted onto a PDF writer or a printer. QtCore and QtGui only.
#include <QDateTime>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace pages {

// A field's result in a header, footer or footnote: replaced on each page by what the
// instruction gives there (PAGE, NUMPAGES, SECTIONPAGES, DATE, TIME; others stay as they are).
struct Field {
    int position = 0;
    int length = 0;
    QString instruction;
};

// Which pages a header or footer is for.
enum class Pages { All, First, Left, Right };

struct Band {
    bool footer = false;
    Pages pages = Pages::All;
    std::shared_ptr<const QTextDocument> text;
    QList<Field> fields;
};

struct Footnote {
    int position = 0;  // of its mark in the body
    std::shared_ptr<const QTextDocument> text;
    // The mark's length in the body, and where the note's text shows it: the layout numbers
    // them as NoteNumbering asks. A length of 0 leaves the mark as it is.
    int markLength = 0;
    int noteMark = -1, noteMarkLength = 0;
};

// How footnotes are numbered on paper.
struct NoteNumbering {
    enum Style { Arabic, LowerLetters, UpperLetters, LowerRoman, UpperRoman, Symbols } style = Arabic;
    int start = 1;
    bool restartEachPage = false;
};

// How a section begins after the one before.
enum class SectionBreak { Page, None, Column, OddPage, EvenPage };

// A part of the body with a page of its own.
struct Section {
    int position = 0;             // where it begins in the body
    QPageLayout page;             // its paper and margins; an invalid one: Paper::page
    int columns = 1;
    qreal columnGap = 36;         // points
    SectionBreak breakKind = SectionBreak::Page;
    int restartNumber = 0;        // > 0: its first page has this number
    bool titlePage = false;       // its first page has the first-page header and footer
    qreal headerY = -1, footerY = -1;  // points; < 0: Paper's
    // Its headers and footers; without them (bandsGiven false), Paper::bands.
    std::vector<Band> bands;
    bool bandsGiven = false;
};

// A table's rows repeated at the top of each page it continues onto, and rows kept with the next.
struct TableRows {
    int position = 0;  // the table's first position in the body
    int headerRows = 0;
    QList<int> keepWithNext;
};

// What goes on paper besides the body.
struct Paper {
    QPageLayout page;         // paper size and margins of the body
    qreal headerY = 36;       // points from the top edge to the header's top
    qreal footerY = 36;       // points from the bottom edge to the footer's foot
    bool titlePage = false;   // the first page has its own header and footer
    bool facingPages = false; // left (even) and right (odd) pages have their own
    int firstNumber = 1;      // the first page's number
    std::vector<Band> bands;
    std::vector<Footnote> footnotes;
    NoteNumbering noteNumbering;
    // Drawn above the footnotes instead of the short rule, when given.
    std::shared_ptr<const QTextDocument> noteSeparator;
    // Endnotes, printed in this order after the body.
    std::vector<std::shared_ptr<const QTextDocument>> endnotes;
    QList<int> breaksBefore;  // body positions that begin a page (a section's first paragraph)
    // Paragraphs, by position, that stay on the page of the next one, or keep their lines on one
    // page, unless the page cannot hold them.
    QList<int> keepWithNext, keepTogether;
    // Paragraphs whose first or last line does not stand alone on a page.
    QList<int> widowControl;
    std::vector<TableRows> tables;
    // In body order, the first at 0; none: the whole body is one section on `page`. The first
    // section's header and footer words are the ones above.
    std::vector<Section> sections;
    QDateTime now = QDateTime::currentDateTime();  // for DATE and TIME
};

// A footnote's number as text in a numbering style: "1", "a", "iv", "*", "††"...
QString noteNumberText(int number, NoteNumbering::Style style);

// The value of a field instruction on a page; a null string for one that is not the page's.
// SECTIONPAGES counts `sectionPages`, or `pages` when that is < 0.
QString fieldValue(const QString &instruction, int page, int pages, const QDateTime &now, int sectionPages = -1);

// The body laid out on pages. The body is copied: the document given is left as it was.
class PaperLayout {
public:
    // Laid out for the device's resolution and fonts.
    PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device);
    // Lays out the body itself where it can, which saves a copy: for a caller with no further use
    // for it but to destroy it, after the layout. It is changed for paper.
    PaperLayout(QTextDocument *body, Paper paper, QPagedPaintDevice *device);
    ~PaperLayout();
    PaperLayout(const PaperLayout &) = delete;
    PaperLayout &operator=(const PaperLayout &) = delete;

    int pageCount() const;
    // Where each page's body begins and ends in the body laid out as one long page (pixels);
    // of its first column when it has several.
    QList<std::pair<qreal, qreal>> pageSlices() const;
    // The page's paper and margins, and its number.
    QPageLayout pageLayout(int page) const;
    int pageNumber(int page) const;
    // The columns of body on a page: their left edges on the paper (pixels).
    QList<qreal> columnsOn(int page) const;
    // The footnotes on a page, by their index in Paper::footnotes.
    QList<int> footnotesOn(int page) const;
    // The text of a page's header or footer with its fields worked out (empty when it has none).
    QString bandText(int page, bool footer) const;

    // Paints one page (0-based) with the painter's origin at the paper's top-left corner.
    void paintPage(QPainter *painter, int page) const;
    // Paints every page onto the device it was laid out for; false when it cannot be painted on.
    bool print();

private:
    PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device, QTextDocument *given);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pages
