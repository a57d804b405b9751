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
    // Endnotes, printed in this order after the body.
    std::vector<std::shared_ptr<const QTextDocument>> endnotes;
    QList<int> breaksBefore;  // body positions that begin a page (a section's first paragraph)
    // Paragraphs, by position, that stay on the page of the next one, or keep their lines on one
    // page, unless the page cannot hold them.
    QList<int> keepWithNext, keepTogether;
    QDateTime now = QDateTime::currentDateTime();  // for DATE and TIME
};

// The value of a field instruction on a page; a null string for one that is not the page's.
QString fieldValue(const QString &instruction, int page, int pages, const QDateTime &now);

// The body laid out on pages. The body is copied: the document given is left as it was.
class PaperLayout {
public:
    // Laid out for the device's resolution and fonts.
    PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device);
    ~PaperLayout();
    PaperLayout(const PaperLayout &) = delete;
    PaperLayout &operator=(const PaperLayout &) = delete;

    int pageCount() const;
    // Where each page's body begins and ends in the body laid out as one long page (pixels).
    QList<std::pair<qreal, qreal>> pageSlices() const;
    // The footnotes on a page, by their index in Paper::footnotes.
    QList<int> footnotesOn(int page) const;
    // The text of a page's header or footer with its fields worked out (empty when it has none).
    QString bandText(int page, bool footer) const;

    // Paints one page (0-based) with the painter's origin at the paper's top-left corner.
    void paintPage(QPainter *painter, int page) const;
    // Paints every page onto the device it was laid out for; false when it cannot be painted on.
    bool print();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pages
