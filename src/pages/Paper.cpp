// Pages are cut from the body laid out as one long page: each page (or column) takes the lines
// that fit above its footnotes, breaking before a line, a table row or a forced page break. Qt's
// own pagination cannot give pages of different heights, which footnotes need. A section whose
// column is of another width has a long page of its own, laid out at that width.
#include "pages/Paper.h"
#include "rtf/DocumentCache.h"
#include "rtf/ParagraphWords.h"
#include "rtf/PictureDrawing.h"
#include "rtf/Sections.h"
#include "rtf/ShownLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>

namespace pages {
namespace {

// A place the body may move on to the next page, in pixels of the long page.
struct Cut {
    qreal y = 0;
    bool forced = false;  // a page break: the page ends here
    // Inside a paragraph that keeps its lines, or after one that keeps with the next: taken
    // only when no other cut fits.
    bool kept = false;
    // The space above the paragraph that begins here, kept at the top of a page it begins
    // after a page break, as word processors do; Qt's layout leaves it at a page's foot.
    qreal space = 0;
};

// Qt draws a bullet in the palette's text colour, whatever its paragraph's, and a number in it
// when the paragraph's mark has no colour of its own; word processors give a label the colour of
// its paragraph's text (white bullets on white paper show nothing). The labels Qt draws in
// another colour than that: where they are, and in which colour they belong.
struct Relabel {
    QRect place;
    QColor colour;
};

// The paragraphs of a list whose marker Qt draws, each with its list style, found in one walk
// over a document and kept on it until it changes: pages are drawn one after another.
const std::vector<std::pair<int, int>> &qtLabelledBlocks(const QTextDocument *doc)
{
    using Labelled = std::vector<std::pair<int, int>>;
    return rtf::cachedOn<Labelled>(doc, "wrenpad.qtLabelled", [](const QTextDocument *d, Labelled &out) {
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            const QTextList *list = b.textList();
            const QTextBlockFormat bf = b.blockFormat();
            if (!list || bf.marker() != QTextBlockFormat::MarkerType::NoMarker)
                continue;
            // Labels the reader draws itself hide Qt's: their paragraphs say no list style.
            const int style = bf.hasProperty(QTextFormat::ListStyle) ? bf.intProperty(QTextFormat::ListStyle)
                                                                     : list->format().style();
            if (style != QTextListFormat::ListStyleUndefined)
                out.emplace_back(b.blockNumber(), style);
        }
    });
}

std::vector<Relabel> labelsOfOtherColour(const QTextDocument *doc, const QRectF &clip, const QColor &text)
{
    std::vector<Relabel> out;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPaintDevice *device = layout->paintDevice();
    for (const auto &[blockNumber, style] : qtLabelledBlocks(doc)) {
        const QTextBlock b = doc->findBlockByNumber(blockNumber);
        const QTextList *list = b.textList();
        const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
            || style == QTextListFormat::ListSquare;
        const bool number = style <= QTextListFormat::ListDecimal && style >= QTextListFormat::ListUpperRoman;
        QTextLayout *tl = b.layout();
        if ((!bullet && !number) || !tl || tl->lineCount() == 0)
            continue;
        const QRectF box = layout->blockBoundingRect(b);
        if (!clip.isNull() && !box.intersects(clip))
            continue;
        // Qt takes the label's look from the paragraph's mark (6.4) or, in later versions, from
        // its first character; word processors give it the colour of the paragraph's text.
        const QTextCharFormat mark = b.charFormat(), first = QTextCursor(b).charFormat();
        QBrush wanted = mark.foreground();
        if (wanted.style() == Qt::NoBrush && b.begin() != b.end())
            wanted = b.begin().fragment().charFormat().foreground();
        const QColor colour = wanted.style() != Qt::NoBrush ? wanted.color() : text;
        const QColor drawn = !bullet && mark.foreground().style() != Qt::NoBrush ? mark.foreground().color() : text;
        if (colour == drawn)
            continue;
        // Where Qt puts it: a space before the first line's text, as wide as a bullet or the number.
        qreal width = 0, space = 0, height = 0;
        for (const QTextCharFormat &cf : {mark, first}) {
            const QFontMetricsF fm(device ? QFont(cf.font(), const_cast<QPaintDevice *>(device)) : cf.font());
            width = std::max(width, bullet ? fm.lineSpacing() / 3 : fm.horizontalAdvance(list->itemText(b)));
            space = std::max(space, fm.horizontalAdvance(QLatin1Char(' ')));
            height = std::max(height, fm.height());
        }
        const QTextLine line = tl->lineAt(0);
        const QRectF words = line.naturalTextRect().translated(tl->position());
        // Qt rounds the label's place to whole pixels: half a space to spare each side.
        const qreal x = b.textDirection() == Qt::RightToLeft ? words.right() + space / 2 : words.left() - 1.5 * space - width;
        const QRectF place(x, words.top() - space / 2, width + space, std::max(height, words.height()) + space);
        out.push_back(Relabel{place.toAlignedRect(), colour});
    }
    return out;
}

// A copy to lay out and draw, with what the original's file gives beside its text.
std::unique_ptr<QTextDocument> copyOf(const QTextDocument &doc)
{
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Qt's copy leaves its first paragraph's mark format behind, which an empty one is as tall as.
    const QTextBlock first = doc.begin(), copied = copy->begin();
    if (first.isValid() && copied.isValid()
        && (!(copied.blockFormat() == first.blockFormat()) || !(copied.charFormat() == first.charFormat()))) {
        const bool undo = copy->isUndoRedoEnabled();
        copy->setUndoRedoEnabled(false);
        QTextCursor c(copy.get());
        c.setBlockFormat(first.blockFormat());
        c.setBlockCharFormat(first.charFormat());
        copy->setUndoRedoEnabled(undo);
    }
    rtf::keepColourTable(doc, copy.get());
    return copy;
}

// Puts a note's number in place of its mark, in the look of the mark's first character.
void replaceMark(QTextDocument *doc, int position, int length, const QString &text)
{
    QTextCursor c(doc);
    c.setPosition(position + 1);
    const QTextCharFormat look = c.charFormat();
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    c.insertText(text, look);
}

// A number in the form a \* switch asks for.
QString numberText(int n, const QString &instruction)
{
    static const QRegularExpression format(QStringLiteral("\\\\\\*\\s*(\\w+)"));
    for (auto it = format.globalMatch(instruction); it.hasNext();) {
        const QString kind = it.next().captured(1);
        if (kind == QLatin1String("roman") || kind == QLatin1String("ROMAN"))
            return rtf::romanNumeral(n, kind.at(0).isUpper());
        if (kind == QLatin1String("alphabetic") || kind == QLatin1String("ALPHABETIC"))
            return rtf::letterNumeral(n, kind.at(0).isUpper());
    }
    return QString::number(n);
}

// A date-time picture (\@ "...") in Qt's terms: the letters mostly mean the same; AM/PM differs.
QString dateTimeText(const QString &instruction, const QDateTime &now, bool time)
{
    static const QRegularExpression picture(QStringLiteral("\\\\@\\s*(?:\"([^\"]*)\"|(\\S+))"));
    const QRegularExpressionMatch m = picture.match(instruction);
    if (!m.hasMatch())
        return time ? QLocale().toString(now.time(), QLocale::ShortFormat)
                    : QLocale().toString(now.date(), QLocale::ShortFormat);
    QString p = m.captured(1).isNull() ? m.captured(2) : m.captured(1);
    p.replace(QLatin1String("AM/PM"), QLatin1String("AP")).replace(QLatin1String("am/pm"), QLatin1String("ap"));
    return QLocale().toString(now, p);
}

// Pixels of the device per point.
qreal pixelsPerPoint(const QPaintDevice *device) { return device->logicalDpiY() / 72.0; }

} // namespace

QString fieldValue(const QString &instruction, int page, int pages, const QDateTime &now, int sectionPages)
{
    const QString name = instruction.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (name == QLatin1String("PAGE"))
        return numberText(page, instruction);
    if (name == QLatin1String("NUMPAGES"))
        return numberText(pages, instruction);
    if (name == QLatin1String("SECTIONPAGES"))
        return numberText(sectionPages < 0 ? pages : sectionPages, instruction);
    if (name == QLatin1String("DATE"))
        return dateTimeText(instruction, now, false);
    if (name == QLatin1String("TIME"))
        return dateTimeText(instruction, now, true);
    return QString();
}

QString noteNumberText(int number, NoteNumbering::Style style)
{
    switch (style) {
    case NoteNumbering::LowerLetters: return rtf::letterNumeral(number, false);
    case NoteNumbering::UpperLetters: return rtf::letterNumeral(number, true);
    case NoteNumbering::LowerRoman: return rtf::romanNumeral(number, false);
    case NoteNumbering::UpperRoman: return rtf::romanNumeral(number, true);
    case NoteNumbering::Symbols: {
        // *, dagger, double dagger, section sign; then each twice, three times...
        if (number <= 0)
            return QString::number(number);
        static const char16_t symbols[] = {u'*', u'\u2020', u'\u2021', u'\u00a7'};
        return QString((number - 1) / 4 + 1, QChar(symbols[(number - 1) % 4]));
    }
    case NoteNumbering::Arabic: break;
    }
    return QString::number(number);
}

struct PaperLayout::Private {
    Paper paper;
    QPagedPaintDevice *device = nullptr;
    qreal ppp = 1;   // pixels per point
    qreal gap = 0;   // above the separator and the notes

    // A table whose first rows go again at the top of each page it continues onto.
    struct HeaderRows {
        qreal top = 0, headerBottom = 0, bottom = 0;
    };
    // A text box taken out of the flow, drawn over the text where its shape's words place it.
    struct Box {
        std::unique_ptr<QTextDocument> text;  // laid out for the device, inside the box's insets
        rtf::TextBox words;
        qreal anchorY = 0;  // the top of the paragraph it stands in, on the flow's long page
    };
    // The body laid out at one width as one long page, and where it may be cut.
    struct Flow {
        std::unique_ptr<QTextDocument> doc;
        qreal width = 0;
        std::vector<Cut> cuts;
        std::vector<HeaderRows> headers;
        std::vector<Box> boxes;
    };
    struct Sect {
        Section s;
        QSizeF paperSize;           // pixels
        QRectF bodyRect;            // on the paper, pixels
        qreal columnWidth = 0, columnGap = 0;
        int flow = 0;
        qreal top = 0, bottom = 0;  // its part of the flow's long page
        int end = INT_MAX;          // where the next section begins
        qreal space = 0;            // above its first paragraph
    };
    struct Slice {
        int flow = 0;
        qreal top = 0, bottom = 0;  // of the flow's long page
        QPointF at;                 // its top-left on the paper
        qreal width = 0;
        qreal headerTop = 0, headerBottom = 0;  // table rows repeated above it
    };
    struct Page {
        int section = 0;
        int number = 1;
        bool firstOfSection = false;
        QList<Slice> slices;
        QList<int> notes;
        qreal notesHeight = 0;
    };
    std::vector<Flow> flows;
    std::vector<Sect> sects;
    std::vector<Page> pages;
    std::vector<int> sectionPages;  // pages begun by each section
    std::vector<std::unique_ptr<QTextDocument>> notes;  // laid out for the device
    std::vector<int> noteSection;
    std::vector<qreal> noteY;       // where each footnote's mark lies on its section's long page
    QSet<int> keepWithNext, keepTogether, widowControl;
    std::unique_ptr<QTextDocument> separator;  // the file's own, laid out for the device

    void build(const QTextDocument &body);
    std::unique_ptr<QTextDocument> numberNotes(const QTextDocument &body, const std::vector<int> &numbers);
    // The body given to lay out in place of a copy; a flow that holds it does not own it.
    QTextDocument *given = nullptr;
    // Readies a copy of a text (or the given body) for the device, laid out at the width.
    std::unique_ptr<QTextDocument> prepare(std::unique_ptr<QTextDocument> doc, qreal width) const;
    std::unique_ptr<QTextDocument> prepare(const QTextDocument &text, qreal width) const { return prepare(copyOf(text), width); }
    std::unique_ptr<QTextDocument> bodyAt(std::unique_ptr<QTextDocument> doc, qreal width) const;
    void addCuts(Flow &flow, QTextFrame *frame) const;
    void takeOutBoxes(Flow &flow) const;
    void paintBoxes(QPainter *painter, const Flow &flow, const Slice &slice, const Sect &sect,
                    const std::function<void(QTextDocument *, QPointF, QRectF)> &draw) const;
    static qreal lineY(QTextDocument *doc, int position);
    static qreal startY(QTextDocument *doc, int position);
    void layOut();
    // Qt lays out space above and below paragraphs in pixels of 96 to the inch, scaled to the device.
    qreal spaceScale() const { return device->logicalDpiY() / 96.0; }
    qreal noteHeight(int i) const { return notes[i]->documentLayout()->documentSize().height(); }
    const Band *band(int page, bool footer) const;
    std::unique_ptr<QTextDocument> bandFor(int page, bool footer) const;
};

std::unique_ptr<QTextDocument> PaperLayout::Private::prepare(std::unique_ptr<QTextDocument> doc, qreal width) const
{
    doc->setUndoRedoEnabled(false);  // what follows changes it for paper alone
    // No layout until it is ready and has its width: Qt lays out what each change touches.
    doc->setPageSize(QSizeF(0, 0));
    rtf::drawPictures(doc.get()); // metafile pictures as vectors
    doc->documentLayout()->setPaintDevice(device);
    rtf::fitIndentsToDevice(doc.get());
    rtf::leaveOutContextualSpacing(doc.get());
    rtf::makeRoomForParagraphBorders(doc.get());
    rtf::leaveOutTableGrids(doc.get());
    rtf::keepSpaceBelowInCells(doc.get());
    rtf::spellOutSmallCapitals(doc.get());
    // Laid out once and drawn once: Qt would otherwise drop each paragraph's shaped glyphs after
    // its layout and shape them again to draw them.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(width, -1));
    return doc;
}

std::unique_ptr<QTextDocument> PaperLayout::Private::bodyAt(std::unique_ptr<QTextDocument> body, qreal width) const
{
    // Laid out without pages, where Qt's layout leaves page breaks aside: they are cut here.
    std::unique_ptr<QTextDocument> doc = prepare(std::move(body), width);
    if (!paper.endnotes.empty()) {
        // The copy takes the endnotes after its text, a blank line above them.
        QTextCursor end(doc.get());
        end.movePosition(QTextCursor::End);
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
        for (const auto &note : paper.endnotes) {
            if (!note)
                continue;
            end.insertBlock(QTextBlockFormat(), QTextCharFormat());
            end.insertFragment(QTextDocumentFragment(note.get()));
        }
    }
    return doc;
}

// The text Word and LibreOffice keep inside a box's line: a tenth of an inch at the sides, half
// that above and below (dxTextLeft, dyTextTop...), in twips.
constexpr int BoxInsetX = 144, BoxInsetY = 72;

void PaperLayout::Private::takeOutBoxes(Flow &flow) const
{
    QTextDocument *doc = flow.doc.get();
    const qreal pixelsPerTwip = ppp / 20;
    for (const rtf::TextBox &words : rtf::textBoxes(*doc)) {
        const int end = words.position + words.length;
        // Only a box whose text stands in paragraphs of its own: text around it would go too.
        const QTextBlock first = doc->findBlock(words.position), last = doc->findBlock(std::max(words.position, end - 1));
        if (!first.isValid() || first.position() != words.position || last.position() + last.length() - 1 > end
            || words.right <= words.left)
            continue;
        QTextCursor range(doc);
        range.setPosition(words.position);
        range.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        QTextDocument text;
        text.setDefaultFont(doc->defaultFont());
        rtf::keepColourTable(*doc, &text);
        QTextCursor(&text).insertFragment(range.selection());
        Box box;
        box.words = words;
        box.text = prepare(text, std::max<qreal>(1, (words.right - words.left - 2 * BoxInsetX) * pixelsPerTwip));
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            b.setVisible(false);
            if (b == last)
                break;
        }
        doc->markContentsDirty(first.position(), last.position() + last.length() - first.position());
        flow.boxes.push_back(std::move(box));
    }
    for (Box &box : flow.boxes) {
        const QTextBlock anchor = doc->findBlock(box.words.position + box.words.length);
        box.anchorY = anchor.isValid() ? doc->documentLayout()->blockBoundingRect(anchor).top() : 0;
    }
}

void PaperLayout::Private::paintBoxes(QPainter *painter, const Flow &flow, const Slice &slice, const Sect &sect,
                                      const std::function<void(QTextDocument *, QPointF, QRectF)> &draw) const
{
    const qreal pixelsPerTwip = ppp / 20;
    for (const Box &box : flow.boxes) {
        if (box.anchorY < slice.top || box.anchorY >= slice.bottom)
            continue;
        const rtf::TextBox &w = box.words;
        const qreal x = w.across == rtf::TextBox::Page ? 0 : w.across == rtf::TextBox::Margin ? sect.bodyRect.left() : slice.at.x();
        const qreal y = w.down == rtf::TextBox::PageTop ? 0
            : w.down == rtf::TextBox::MarginTop ? sect.bodyRect.top()
            : slice.at.y() + (slice.headerBottom - slice.headerTop) + box.anchorY - slice.top;
        const QSizeF text = box.text->documentLayout()->documentSize();
        qreal height = (w.bottom - w.top) * pixelsPerTwip;
        if (w.fitToText)
            height = std::max(height, text.height() + 2 * BoxInsetY * pixelsPerTwip);
        const QRectF place(x + w.left * pixelsPerTwip, y + w.top * pixelsPerTwip, (w.right - w.left) * pixelsPerTwip, height);
        painter->save();
        if (w.filled)
            painter->fillRect(place, Qt::white);
        if (w.line) {
            painter->setPen(QPen(Qt::black, 0.75 * ppp));
            painter->drawRect(place);
        }
        painter->restore();
        draw(box.text.get(), place.topLeft() + QPointF(BoxInsetX, BoxInsetY) * pixelsPerTwip, QRectF(QPointF(), text));
    }
}

qreal PaperLayout::Private::lineY(QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid() || !block.layout())
        return 0;
    const QRectF r = doc->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return r.top() + (line.isValid() ? line.y() : 0);
}

qreal PaperLayout::Private::startY(QTextDocument *doc, int position)
{
    // A section that begins with a table begins at the table's top.
    QTextCursor c(doc);
    c.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
    QTextFrame *root = doc->rootFrame();
    QTextFrame *frame = c.currentFrame();
    while (frame && frame != root && frame->parentFrame() != root)
        frame = frame->parentFrame();
    if (frame && frame != root)
        return doc->documentLayout()->frameBoundingRect(frame).top();
    return doc->documentLayout()->blockBoundingRect(c.block()).top();
}

void PaperLayout::Private::addCuts(Flow &flow, QTextFrame *frame) const
{
    QAbstractTextDocumentLayout *layout = flow.doc->documentLayout();
    std::vector<Cut> &out = flow.cuts;
    const qreal scale = spaceScale();
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            const QRectF r = layout->frameBoundingRect(child);
            const bool breakBefore = (child->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                || paper.breaksBefore.contains(child->firstPosition());
            out.push_back({r.top(), breakBefore});
            if (QTextTable *table = qobject_cast<QTextTable *>(child)) {
                const auto rows = std::find_if(paper.tables.begin(), paper.tables.end(),
                                               [&](const TableRows &t) { return t.position == table->firstPosition(); });
                const int headerRows = rows == paper.tables.end() ? 0 : std::min(rows->headerRows, table->rows() - 1);
                // Between rows, never inside one; not under a header row, nor under a row kept
                // with the next.
                for (int row = 1; row < table->rows(); ++row) {
                    qreal top = r.bottom();
                    for (int col = 0; col < table->columns(); ++col) {
                        const QTextTableCell cell = table->cellAt(row, col);
                        if (cell.row() != row)
                            continue;  // spanned from above
                        // A cell's own padding, else its table's; Qt scales both to the device.
                        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                        const qreal padding = (cf.hasProperty(QTextFormat::TableCellTopPadding)
                                                   ? cf.topPadding() : table->format().cellPadding())
                            + table->format().border();
                        const QTextBlock first = cell.firstCursorPosition().block();
                        top = std::min(top, layout->blockBoundingRect(first).top() - padding * scale);
                    }
                    top = std::max(top, r.top());
                    const bool kept = row <= headerRows
                        || (rows != paper.tables.end() && rows->keepWithNext.contains(row - 1));
                    out.push_back({top, false, kept});
                    if (row == headerRows)
                        flow.headers.push_back({r.top(), top, r.bottom()});
                }
            }
            if (child->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) {
                const QTextBlock after = flow.doc->findBlock(child->lastPosition() + 1);
                out.push_back({r.bottom(), true, false, after.isValid() ? after.blockFormat().topMargin() * scale : 0});
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *tl = block.layout();
        if (!tl || !block.isVisible())
            continue;
        const QRectF r = layout->blockBoundingRect(block);
        const QTextBlockFormat bf = block.blockFormat();
        const bool breakBefore = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            || paper.breaksBefore.contains(block.position());
        const bool together = keepTogether.contains(block.position());
        // Widows and orphans: no cut leaves the first or the last line alone.
        const int lines = tl->lineCount();
        const bool widows = lines > 1 && widowControl.contains(block.position());
        const QTextBlock previous = block.previous();
        const bool afterKept = previous.isValid() && keepWithNext.contains(previous.position());
        for (int i = 0; i < lines; ++i) {
            const bool kept = i == 0 ? afterKept && !breakBefore : together || (widows && (i == 1 || i == lines - 1));
            out.push_back({r.top() + tl->lineAt(i).y(), i == 0 && breakBefore, kept, i == 0 ? bf.topMargin() * scale : 0});
        }
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) {
            const QTextBlock after = block.next();
            out.push_back({r.bottom() + bf.bottomMargin() * scale, true, false, after.isValid() ? after.blockFormat().topMargin() * scale : 0});
        }
    }
}

void PaperLayout::Private::layOut()
{
    // Notes by section, then by the place of their marks.
    std::vector<int> order(notes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return noteSection[a] != noteSection[b] ? noteSection[a] < noteSection[b] : noteY[a] < noteY[b];
    });
    size_t nextNote = 0;

    int col = 0;
    qreal regionTop = 0, regionBottom = 0;  // of the text on the current page, from its body's top
    qreal balanced = -1;                     // the columns' height on this page when balanced
    const auto newPage = [&](int section, int number, bool first) {
        Page p;
        p.section = section;
        p.number = number;
        p.firstOfSection = first;
        pages.push_back(p);
        col = 0;
        regionTop = regionBottom = 0;
        balanced = -1;
    };

    for (size_t si = 0; si < sects.size(); ++si) {
        const Sect &sect = sects[si];
        const Flow &flow = flows[size_t(sect.flow)];
        std::vector<Cut> cuts;
        for (const Cut &c : flow.cuts)
            if (c.y > sect.top + 0.5 && c.y < sect.bottom - 0.5)
                cuts.push_back(c);
        cuts.push_back({sect.bottom, false});

        // Where it begins: on a new page, below the text before it, or in the next column.
        bool fresh = pages.empty();
        if (!fresh) {
            const Sect &before = sects[si - 1];
            const bool samePaper = before.paperSize == sect.paperSize && before.bodyRect == sect.bodyRect;
            switch (sect.s.breakKind) {
            case SectionBreak::None: {
                // A page break that opens the section ("\page\sect") still breaks the page.
                const bool broken = std::any_of(flow.cuts.begin(), flow.cuts.end(), [&](const Cut &c) {
                    return c.forced && std::abs(c.y - sect.top) <= 0.5;
                });
                fresh = broken || !samePaper || regionBottom >= sect.bodyRect.height() - 0.5;
                if (!fresh) {
                    regionTop = regionBottom;
                    col = 0;
                    balanced = -1;
                }
                break;
            }
            case SectionBreak::Column:
                fresh = !samePaper || col + 1 >= before.s.columns;
                if (!fresh)
                    ++col;
                break;
            default:
                fresh = true;
            }
        }
        if (fresh) {
            int number = sect.s.restartNumber > 0 ? sect.s.restartNumber
                         : pages.empty()          ? paper.firstNumber
                                                  : pages.back().number + 1;
            // A section on an odd (or even) page leaves the page before it blank when it must.
            const bool odd = number % 2 != 0;
            if (!pages.empty() && ((sect.s.breakKind == SectionBreak::OddPage && !odd)
                                   || (sect.s.breakKind == SectionBreak::EvenPage && odd)))
                newPage(int(si), number++, false);
            newPage(int(si), number, true);
        }

        const qreal pageHeight = sect.bodyRect.height();
        const size_t none = cuts.size();
        // The cut that ends a column of `height` from `top`: the last one that leaves room for the
        // notes of the lines above it and is not kept; a kept one when no other fits, and past
        // the column when not even that fits (`over`).
        struct Choice {
            size_t cut;
            size_t notesTo;
            qreal need;
            bool over;
        };
        const auto choose = [&](size_t next, qreal top, qreal height, size_t noteFrom, bool withNotes, bool pageHasNotes) {
            size_t best = none, fallback = none, bestNotes = noteFrom, fallbackNotes = noteFrom;
            qreal bestNeed = 0, fallbackNeed = 0, need = 0;
            bool over = false;
            size_t n = noteFrom;
            for (size_t c = next; c < cuts.size(); ++c) {
                if (withNotes)
                    while (n < order.size() && noteSection[order[n]] == int(si) && noteY[order[n]] < cuts[c].y)
                        need += noteHeight(order[n++]);
                const qreal used = cuts[c].y - top + (n > noteFrom ? need + (pageHasNotes ? 0 : gap) : 0);
                if (used > height + 0.5) {
                    if (fallback == none) {
                        fallback = c;  // one line taller than the column goes alone
                        fallbackNotes = n;
                        fallbackNeed = need;
                        over = true;
                    }
                    break;
                }
                fallback = c;
                fallbackNotes = n;
                fallbackNeed = need;
                if (!cuts[c].kept || cuts[c].forced) {
                    best = c;
                    bestNotes = n;
                    bestNeed = need;
                }
                if (cuts[c].forced)
                    break;
            }
            if (best == none)
                return Choice{fallback, fallbackNotes, fallbackNeed, over};
            return Choice{best, bestNotes, bestNeed, false};
        };
        const auto headerAt = [&](qreal top) -> const HeaderRows * {
            for (const HeaderRows &h : flow.headers)
                if (h.headerBottom <= top + 0.5 && top < h.bottom - 0.5)
                    return &h;
            return nullptr;
        };
        // Columns the rest of the section takes from `top` at `height`, up to `most` + 1.
        const auto columnsFor = [&](size_t next, qreal top, qreal height, int most) {
            int used = 0;
            while (used <= most) {
                while (next < cuts.size() && cuts[next].y <= top + 0.5)
                    ++next;
                if (next >= cuts.size() || top >= sect.bottom - 0.5)
                    break;
                const HeaderRows *h = headerAt(top);
                const Choice c = choose(next, top, height - (h ? h->headerBottom - h->top : 0), nextNote, false, false);
                if (c.over || cuts[c.cut].forced)
                    return most + 1;
                ++used;
                top = cuts[c.cut].y;
                next = c.cut + 1;
            }
            return used;
        };
        // Columns before a section that goes on below them end level.
        const bool balance = sect.s.columns > 1 && si + 1 < sects.size()
            && sects[si + 1].s.breakKind == SectionBreak::None;

        qreal top = sect.top;
        size_t next = 0;
        qreal lead = fresh ? sect.space : 0;  // space kept above the next slice
        while (true) {
            while (next < cuts.size() && cuts[next].y <= top + 0.5)
                ++next;
            if (next >= cuts.size() || top >= sect.bottom - 0.5)
                break;
            Page &page = pages.back();
            const HeaderRows *header = headerAt(top);
            const qreal headerHeight = header ? header->headerBottom - header->top : 0;
            qreal room = pageHeight - regionTop - (page.notes.isEmpty() ? 0 : page.notesHeight + gap);
            if (balance && balanced < 0 && page.notes.isEmpty()) {
                const int left = sect.s.columns - col;
                if (columnsFor(next, top, room, left) <= left) {
                    // The least height at which the rest still takes no more columns.
                    qreal lo = (sect.bottom - top) / left, hi = room;
                    for (int i = 0; i < 16 && hi - lo > 1; ++i) {
                        const qreal mid = (lo + hi) / 2;
                        (columnsFor(next, top, mid, left) <= left ? hi : lo) = mid;
                    }
                    balanced = hi;
                }
            }
            if (balanced >= 0)
                room = std::min(room, balanced);
            lead = std::min(lead, std::max<qreal>(0, room / 4));
            const Choice choice = choose(next, top, room - headerHeight - lead, nextNote, true, !page.notes.isEmpty());
            if (choice.over && (regionTop > 0 || !page.slices.isEmpty()) && (col + 1 < sect.s.columns || regionTop > 0)) {
                // Not a line fits below the text above: on in the next column, or page.
                if (++col >= sect.s.columns)
                    newPage(int(si), page.number + 1, false);
                lead = 0;
                continue;
            }
            Slice slice;
            slice.flow = sect.flow;
            slice.top = top;
            slice.bottom = cuts[choice.cut].y;
            slice.width = sect.columnWidth;
            slice.at = QPointF(sect.bodyRect.left() + col * (sect.columnWidth + sect.columnGap),
                               sect.bodyRect.top() + regionTop + lead);
            if (header) {
                slice.headerTop = header->top;
                slice.headerBottom = header->headerBottom;
            }
            page.slices.append(slice);
            for (size_t i = nextNote; i < choice.notesTo; ++i)
                page.notes.append(order[i]);
            if (choice.notesTo > nextNote)
                page.notesHeight += choice.need;
            nextNote = choice.notesTo;
            regionBottom = std::max(regionBottom, regionTop + lead + headerHeight + slice.bottom - slice.top);
            top = slice.bottom;
            next = choice.cut + 1;
            lead = cuts[choice.cut].forced ? cuts[choice.cut].space : 0;
            if (top >= sect.bottom - 0.5)
                break;
            if (cuts[choice.cut].forced || ++col >= sect.s.columns)
                newPage(int(si), page.number + 1, false);
        }
    }
    if (pages.empty())
        pages.push_back(Page{});
    // Notes whose marks lie below the last cut (none should) go on the last page.
    for (size_t i = nextNote; i < order.size(); ++i)
        pages.back().notes.append(order[i]);
    sectionPages.assign(sects.size(), 0);
    for (const Page &p : pages)
        ++sectionPages[size_t(p.section)];
}

const Band *PaperLayout::Private::band(int page, bool footer) const
{
    const Page &p = pages[size_t(page)];
    const Sect &sect = sects[size_t(p.section)];
    // A page with an odd number is a right page.
    Pages want = Pages::All;
    if (sect.s.titlePage && p.firstOfSection)
        want = Pages::First;
    else if (paper.facingPages)
        want = p.number % 2 == 0 ? Pages::Left : Pages::Right;
    const Band *all = nullptr, *right = nullptr;
    for (const Band &b : sect.s.bandsGiven ? sect.s.bands : paper.bands) {
        if (b.footer != footer || !b.text)
            continue;
        if (b.pages == want)
            return &b;
        if (b.pages == Pages::All)
            all = &b;
        if (b.pages == Pages::Right)
            right = &b;
    }
    // The first page has only its own; a left or right page without one takes the common one.
    // Without facing pages, Word writes the common one as the right pages' (\headerr).
    if (want == Pages::First)
        return nullptr;
    return all || paper.facingPages ? all : right;
}

std::unique_ptr<QTextDocument> PaperLayout::Private::bandFor(int page, bool footer) const
{
    const Band *b = band(page, footer);
    if (!b)
        return nullptr;
    const Page &p = pages[size_t(page)];
    std::unique_ptr<QTextDocument> doc = copyOf(*b->text);
    doc->setPageSize(QSizeF(0, 0));  // no layout until it has its width
    rtf::drawPictures(doc.get());
    // From the last, so that the earlier places stay where they were.
    QList<Field> fields = b->fields;
    std::sort(fields.begin(), fields.end(), [](const Field &x, const Field &y) { return x.position > y.position; });
    const int total = int(pages.size());
    for (const Field &f : fields) {
        const QString value = fieldValue(f.instruction, p.number, total, paper.now, sectionPages[size_t(p.section)]);
        if (value.isNull() || f.position < 0 || f.position + f.length >= doc->characterCount())
            continue;
        QTextCursor c(doc.get());
        c.setPosition(f.position + (f.length > 0 ? 1 : 0));
        const QTextCharFormat format = c.charFormat();
        c.setPosition(f.position);
        c.setPosition(f.position + f.length, QTextCursor::KeepAnchor);
        c.insertText(value, format);
    }
    doc->documentLayout()->setPaintDevice(device);
    rtf::fitIndentsToDevice(doc.get());
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(sects[size_t(p.section)].bodyRect.width(), -1));
    return doc;
}

PaperLayout::PaperLayout(QTextDocument *body, Paper paper, QPagedPaintDevice *device)
    : PaperLayout(*body, std::move(paper), device, body)
{
}

PaperLayout::PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device)
    : PaperLayout(body, std::move(paper), device, nullptr)
{
}

PaperLayout::PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device, QTextDocument *given)
    : d(new Private)
{
    d->paper = std::move(paper);
    d->device = device;
    // A device that cannot take the paper (a printer without that size) prints on its own.
    if (!device->setPageLayout(d->paper.page))
        d->paper.page = device->pageLayout();
    d->ppp = pixelsPerPoint(device);
    d->gap = 12 * d->ppp;

    const NoteNumbering &numbering = d->paper.noteNumbering;
    const bool renumber = (numbering.style != NoteNumbering::Arabic || numbering.start != 1 || numbering.restartEachPage)
        && std::any_of(d->paper.footnotes.begin(), d->paper.footnotes.end(), [](const Footnote &f) { return f.markLength > 0; });
    if (!renumber) {
        d->given = given;
        d->build(body);
        return;
    }
    // Footnotes numbered otherwise than the body shows them: a copy shows their numbers on
    // paper. Numbers that start again on each page need the pages first.
    std::vector<int> numbers(d->paper.footnotes.size());
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = numbering.start + int(i);
    if (numbering.restartEachPage) {
        const Paper given = d->paper;
        d->build(body);
        for (const Private::Page &p : d->pages) {
            QList<int> on = p.notes;
            std::sort(on.begin(), on.end());
            for (int k = 0; k < on.size(); ++k)
                numbers[size_t(on[k])] = numbering.start + k;
        }
        *d = Private();
        d->paper = given;
        d->device = device;
        d->ppp = pixelsPerPoint(device);
        d->gap = 12 * d->ppp;
    }
    const std::unique_ptr<QTextDocument> numbered = d->numberNotes(body, numbers);
    d->build(*numbered);
}

std::unique_ptr<QTextDocument> PaperLayout::Private::numberNotes(const QTextDocument &body, const std::vector<int> &numbers)
{
    std::unique_ptr<QTextDocument> copy = copyOf(body);
    // Marks by place, the last first, so that the earlier places stay where they were.
    std::vector<size_t> order(paper.footnotes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return paper.footnotes[a].position > paper.footnotes[b].position; });
    std::vector<std::pair<int, int>> shifts;  // where a mark ends in the body, and how much longer it became
    for (size_t i : order) {
        Footnote &f = paper.footnotes[i];
        const QString text = noteNumberText(numbers[i], paper.noteNumbering.style);
        if (f.markLength > 0 && f.position + f.markLength < copy->characterCount()) {
            replaceMark(copy.get(), f.position, f.markLength, text);
            shifts.emplace_back(f.position + f.markLength, int(text.size()) - f.markLength);
        }
        if (f.text && f.noteMark >= 0 && f.noteMark + f.noteMarkLength < f.text->characterCount()) {
            std::shared_ptr<QTextDocument> note = copyOf(*f.text);
            replaceMark(note.get(), f.noteMark, f.noteMarkLength, text);
            f.text = note;
        }
    }
    // Places after a mark move with its new length.
    const auto moved = [&](int position) {
        int out = position;
        for (const auto &[end, delta] : shifts)
            if (end <= position)
                out += delta;
        return out;
    };
    for (Footnote &f : paper.footnotes)
        f.position = moved(f.position);
    for (QList<int> *list : {&paper.breaksBefore, &paper.keepWithNext, &paper.keepTogether, &paper.widowControl})
        for (int &p : *list)
            p = moved(p);
    for (Section &s : paper.sections)
        s.position = moved(s.position);
    for (TableRows &t : paper.tables)
        t.position = moved(t.position);
    return copy;
}

void PaperLayout::Private::build(const QTextDocument &body)
{
    keepWithNext = QSet<int>(paper.keepWithNext.cbegin(), paper.keepWithNext.cend());
    keepTogether = QSet<int>(paper.keepTogether.cbegin(), paper.keepTogether.cend());
    widowControl = QSet<int>(paper.widowControl.cbegin(), paper.widowControl.cend());

    // The sections, the first at the body's start with the paper's own words.
    std::vector<Section> list = paper.sections;
    if (list.empty() || list.front().position > 0)
        list.insert(list.begin(), Section{});
    list.front().position = 0;
    list.front().titlePage = list.front().titlePage || paper.titlePage;
    if (list.front().restartNumber <= 0)
        list.front().restartNumber = paper.firstNumber;
    for (size_t i = 0; i < list.size(); ++i) {
        Private::Sect sect;
        sect.s = list[i];
        if (i > 0 && sect.s.position <= list[i - 1].position)
            continue;  // out of order: the one before goes on
        QPageLayout page = sect.s.page.isValid() ? sect.s.page : paper.page;
        if (i > 0 && !device->setPageLayout(page))
            page = paper.page;
        sect.s.page = page;
        if (sect.s.headerY < 0)
            sect.s.headerY = paper.headerY;
        if (sect.s.footerY < 0)
            sect.s.footerY = paper.footerY;
        const QRectF full = page.fullRectPoints();
        const QMarginsF m = page.marginsPoints();
        sect.paperSize = full.size() * ppp;
        sect.bodyRect = QRectF(m.left() * ppp, m.top() * ppp, (full.width() - m.left() - m.right()) * ppp,
                               (full.height() - m.top() - m.bottom()) * ppp);
        sect.columnGap = std::max<qreal>(0, sect.s.columnGap) * ppp;
        sect.s.columns = std::max(1, sect.s.columns);
        sect.columnWidth = (sect.bodyRect.width() - (sect.s.columns - 1) * sect.columnGap) / sect.s.columns;
        if (sect.s.columns > 1 && sect.columnWidth < 36 * ppp) {
            sect.s.columns = 1;  // columns narrower than half an inch: one
            sect.columnWidth = sect.bodyRect.width();
        }
        if (!sects.empty())
            sects.back().end = sect.s.position;
        sects.push_back(sect);
    }
    device->setPageLayout(sects.front().s.page);

    // One long page for each width of column. The given body serves when one is all it takes.
    const bool oneWidth = std::all_of(sects.begin(), sects.end(), [&](const Sect &s) {
        return std::abs(s.columnWidth - sects.front().columnWidth) < 0.5;
    });
    const bool inPlace = given == &body && oneWidth;
    for (Private::Sect &sect : sects) {
        auto same = std::find_if(flows.begin(), flows.end(),
                                 [&](const Private::Flow &f) { return std::abs(f.width - sect.columnWidth) < 0.5; });
        if (same == flows.end()) {
            Private::Flow flow;
            flow.width = sect.columnWidth;
            flow.doc = bodyAt(inPlace ? std::unique_ptr<QTextDocument>(given) : copyOf(body), flow.width);
            takeOutBoxes(flow);
            addCuts(flow, flow.doc->rootFrame());
            flow.cuts.push_back({flow.doc->documentLayout()->documentSize().height(), false});
            std::stable_sort(flow.cuts.begin(), flow.cuts.end(), [](const Cut &a, const Cut &b) { return a.y < b.y; });
            flows.push_back(std::move(flow));
            same = flows.end() - 1;
        }
        sect.flow = int(same - flows.begin());
    }
    for (size_t i = 0; i < sects.size(); ++i) {
        Private::Sect &sect = sects[i];
        QTextDocument *doc = flows[size_t(sect.flow)].doc.get();
        sect.top = i == 0 ? 0 : Private::startY(doc, sect.s.position);
        sect.bottom = i + 1 < sects.size() ? Private::startY(doc, sects[i + 1].s.position)
                                              : doc->documentLayout()->documentSize().height();
        sect.bottom = std::max(sect.bottom, sect.top);
        // Qt's layout leaves out the space above a frame's first paragraph, and a section's
        // own begins at the top of its long page: kept when the section begins a page.
        QTextCursor c(doc);
        c.setPosition(std::clamp(sect.s.position, 0, doc->characterCount() - 1));
        if (c.currentFrame() == doc->rootFrame())
            sect.space = c.block().blockFormat().topMargin() * spaceScale();
    }

    if (paper.noteSeparator && !paper.footnotes.empty()) {
        separator = prepare(*paper.noteSeparator, sects.front().bodyRect.width());
        gap = separator->documentLayout()->documentSize().height() + 6 * ppp;
    }
    notes.reserve(paper.footnotes.size());
    for (const Footnote &f : paper.footnotes) {
        size_t s = 0;
        while (s + 1 < sects.size() && sects[s + 1].s.position <= f.position)
            ++s;
        const Private::Sect &sect = sects[s];
        notes.push_back(f.text ? prepare(*f.text, sect.bodyRect.width()) : std::make_unique<QTextDocument>());
        noteSection.push_back(int(s));
        noteY.push_back(Private::lineY(flows[size_t(sect.flow)].doc.get(), f.position));
    }
    layOut();
}

PaperLayout::~PaperLayout()
{
    // The given body stays its owner's.
    for (Private::Flow &f : d->flows)
        if (d->given && f.doc.get() == d->given)
            (void)f.doc.release();
}

int PaperLayout::pageCount() const { return int(d->pages.size()); }

QList<std::pair<qreal, qreal>> PaperLayout::pageSlices() const
{
    QList<std::pair<qreal, qreal>> out;
    for (const auto &p : d->pages) {
        if (p.slices.isEmpty()) {
            const qreal at = out.isEmpty() ? 0 : out.last().second;
            out.append({at, at});
        } else {
            out.append({p.slices.first().top, p.slices.first().bottom});
        }
    }
    return out;
}

QPageLayout PaperLayout::pageLayout(int page) const
{
    return page >= 0 && page < pageCount() ? d->sects[size_t(d->pages[size_t(page)].section)].s.page : QPageLayout();
}

int PaperLayout::pageNumber(int page) const
{
    return page >= 0 && page < pageCount() ? d->pages[size_t(page)].number : 0;
}

QList<qreal> PaperLayout::columnsOn(int page) const
{
    QList<qreal> out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const Private::Slice &s : d->pages[size_t(page)].slices)
        if (!out.contains(s.at.x()))
            out.append(s.at.x());
    return out;
}

QList<int> PaperLayout::footnotesOn(int page) const
{
    return page >= 0 && page < pageCount() ? d->pages[size_t(page)].notes : QList<int>();
}

QString PaperLayout::bandText(int page, bool footer) const
{
    if (page < 0 || page >= pageCount())
        return QString();
    const std::unique_ptr<QTextDocument> doc = d->bandFor(page, footer);
    return doc ? doc->toPlainText() : QString();
}

void PaperLayout::paintPage(QPainter *painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Private::Page &p = d->pages[size_t(page)];
    const Private::Sect &sect = d->sects[size_t(p.section)];
    QAbstractTextDocumentLayout::PaintContext context;
    // Black text on white paper, whatever the screen's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    const auto draw = [&](QTextDocument *doc, QPointF at, QRectF clip) {
        painter->save();
        painter->translate(at);
        painter->setClipRect(clip);
        context.clip = clip;
        const std::vector<Relabel> relabel = labelsOfOtherColour(doc, clip, Qt::black);
        if (relabel.empty()) {
            doc->documentLayout()->draw(painter, context);
        } else {
            // All but those labels, then each label again in its own colour.
            QRegion rest(clip.toAlignedRect());
            for (const Relabel &r : relabel)
                rest -= r.place;
            painter->setClipRegion(rest);
            doc->documentLayout()->draw(painter, context);
            for (const Relabel &r : relabel) {
                painter->setClipRect(QRectF(r.place) & clip);
                context.clip = QRectF(r.place) & clip;
                context.palette.setColor(QPalette::Text, r.colour);
                doc->documentLayout()->draw(painter, context);
            }
            context.palette.setColor(QPalette::Text, Qt::black);
            painter->setClipRect(clip);
            context.clip = clip;
        }
        rtf::drawListLabels(painter, doc, clip, Qt::black);
        rtf::drawParagraphBorders(painter, doc, clip, Qt::black);
        painter->restore();
    };
    for (const Private::Slice &s : p.slices) {
        QTextDocument *doc = d->flows[size_t(s.flow)].doc.get();
        const qreal header = s.headerBottom - s.headerTop;
        // Cut above and below; at the sides the paper's edges, where a table wider than the
        // text or set out left of it (\trleft) still shows.
        const qreal left = -s.at.x(), width = sect.paperSize.width();
        if (header > 0)
            draw(doc, s.at - QPointF(0, s.headerTop), QRectF(left, s.headerTop, width, header));
        // Under the flow's end, what its last paragraph draws below its text (a border line):
        // Qt's layout leaves the last paragraph's space below out of the flow's height.
        const Private::Flow &flow = d->flows[size_t(s.flow)];
        const qreal below = !flow.cuts.empty() && s.bottom >= flow.cuts.back().y
            ? std::max<qreal>(0, sect.bodyRect.bottom() - (s.at.y() + header + s.bottom - s.top)) : 0;
        draw(doc, s.at + QPointF(0, header - s.top), QRectF(left, s.top, width, s.bottom - s.top + below));
        d->paintBoxes(painter, flow, s, sect, draw);
    }

    const qreal ppp = d->ppp;
    const QRectF &body = sect.bodyRect;
    if (auto header = d->bandFor(page, false)) {
        const QSizeF size = header->documentLayout()->documentSize();
        draw(header.get(), QPointF(body.left(), sect.s.headerY * ppp), QRectF(QPointF(), size));
    }
    if (auto footer = d->bandFor(page, true)) {
        const QSizeF size = footer->documentLayout()->documentSize();
        draw(footer.get(), QPointF(body.left(), sect.paperSize.height() - sect.s.footerY * ppp - size.height()),
             QRectF(QPointF(), size));
    }
    if (!p.notes.isEmpty()) {
        qreal height = 0;
        for (int i : p.notes)
            height += d->noteHeight(i);
        qreal y = body.bottom() - height;
        if (d->separator) {
            // The file's own separator, in the gap above the notes.
            const QSizeF size = d->separator->documentLayout()->documentSize();
            draw(d->separator.get(), QPointF(body.left(), y - d->gap), QRectF(QPointF(), size));
        } else {
            // The separator: a short rule halfway into the gap above the notes.
            painter->save();
            painter->setPen(QPen(Qt::black, 0.5 * ppp));
            const qreal ruleY = y - d->gap / 2;
            painter->drawLine(QPointF(body.left(), ruleY), QPointF(body.left() + std::min(144 * ppp, body.width()), ruleY));
            painter->restore();
        }
        for (int i : p.notes) {
            QTextDocument *note = d->notes[size_t(i)].get();
            const QSizeF size = note->documentLayout()->documentSize();
            draw(note, QPointF(body.left(), y), QRectF(QPointF(), size));
            y += size.height();
        }
    }
}

bool PaperLayout::print()
{
    QPagedPaintDevice *device = d->device;
    QPainter painter;
    device->setPageLayout(pageLayout(0));
    if (!painter.begin(device))
        return false;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0) {
            // A section's own paper from its first page on.
            const QPageLayout layout = pageLayout(i);
            if (!layout.isEquivalentTo(device->pageLayout()))
                device->setPageLayout(layout);
            if (!device->newPage())
                return false;
        }
        // The painter's origin is where the device's printable area begins: moved to the paper's corner.
        const QRectF paint = device->pageLayout().paintRectPixels(device->logicalDpiX()).toRectF();
        painter.save();
        painter.translate(-paint.topLeft());
        paintPage(&painter, i);
        painter.restore();
    }
    return painter.end();
}

} // namespace pages
