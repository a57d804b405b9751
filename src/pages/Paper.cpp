// Pages are cut from the body laid out as one long page: each page takes the lines that fit
// above its footnotes, breaking before a line, a table row or a forced page break. Qt's own
// pagination cannot give pages of different heights, which footnotes need.
#include "pages/Paper.h"
#include "rtf/PictureDrawing.h"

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
#include <QTextTable>

#include <algorithm>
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
};

QString roman(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
        {100, "c"}, {90, "xc"}, {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    QString s;
    for (const auto &[value, text] : parts)
        for (; n >= value; n -= value)
            s += QLatin1String(text);
    return upper ? s.toUpper() : s;
}

QString alphabetic(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    // a..z, then aa..zz, as word processors count.
    const QChar letter(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, letter);
}

// A number in the form a \* switch asks for.
QString numberText(int n, const QString &instruction)
{
    static const QRegularExpression format(QStringLiteral("\\\\\\*\\s*(\\w+)"));
    for (auto it = format.globalMatch(instruction); it.hasNext();) {
        const QString kind = it.next().captured(1);
        if (kind == QLatin1String("roman") || kind == QLatin1String("ROMAN"))
            return roman(n, kind.at(0).isUpper());
        if (kind == QLatin1String("alphabetic") || kind == QLatin1String("ALPHABETIC"))
            return alphabetic(n, kind.at(0).isUpper());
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

QString fieldValue(const QString &instruction, int page, int pages, const QDateTime &now)
{
    const QString name = instruction.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (name == QLatin1String("PAGE"))
        return numberText(page, instruction);
    if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
        return numberText(pages, instruction);
    if (name == QLatin1String("DATE"))
        return dateTimeText(instruction, now, false);
    if (name == QLatin1String("TIME"))
        return dateTimeText(instruction, now, true);
    return QString();
}

struct PaperLayout::Private {
    Paper paper;
    QPagedPaintDevice *device = nullptr;
    std::unique_ptr<QTextDocument> body;
    qreal ppp = 1;              // pixels per point
    QRectF bodyRect;            // on the paper, pixels
    QSizeF paperSize;
    struct Page {
        qreal top = 0, bottom = 0;  // slice of the long page
        QList<int> notes;
    };
    std::vector<Page> pages;
    std::vector<std::unique_ptr<QTextDocument>> notes;  // laid out for the device
    std::vector<qreal> noteY;    // where each footnote's mark lies on the long page
    qreal gap = 0;               // above the separator and the notes
    QSet<int> keepWithNext, keepTogether;

    std::unique_ptr<QTextDocument> prepare(const QTextDocument &text) const;
    void layOut();
    std::vector<Cut> cuts() const;
    void addCuts(QTextFrame *frame, std::vector<Cut> &out) const;
    qreal lineY(int position) const;
    const Band *band(int page, bool footer) const;
    std::unique_ptr<QTextDocument> bandFor(int page, bool footer) const;
};

std::unique_ptr<QTextDocument> PaperLayout::Private::prepare(const QTextDocument &text) const
{
    std::unique_ptr<QTextDocument> doc(text.clone());
    rtf::drawPictures(doc.get()); // metafile pictures as vectors
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(bodyRect.width(), -1));
    return doc;
}

qreal PaperLayout::Private::lineY(int position) const
{
    const QTextBlock block = body->findBlock(position);
    if (!block.isValid() || !block.layout())
        return 0;
    const QRectF r = body->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return r.top() + (line.isValid() ? line.y() : 0);
}

void PaperLayout::Private::addCuts(QTextFrame *frame, std::vector<Cut> &out) const
{
    QAbstractTextDocumentLayout *layout = body->documentLayout();
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            const QRectF r = layout->frameBoundingRect(child);
            const bool breakBefore = (child->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                || paper.breaksBefore.contains(child->firstPosition());
            out.push_back({r.top(), breakBefore});
            if (QTextTable *table = qobject_cast<QTextTable *>(child)) {
                // Between rows; a row taller than a page also between its lines, below.
                const qreal padding = table->format().cellPadding() + table->format().border();
                for (int row = 1; row < table->rows(); ++row) {
                    qreal top = r.bottom();
                    for (int col = 0; col < table->columns(); ++col) {
                        const QTextTableCell cell = table->cellAt(row, col);
                        if (cell.row() != row)
                            continue;  // spanned from above
                        const QTextBlock first = cell.firstCursorPosition().block();
                        top = std::min(top, layout->blockBoundingRect(first).top() - padding);
                    }
                    out.push_back({std::max(top, r.top()), false});
                }
            }
            if (child->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
                out.push_back({r.bottom(), true});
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
        const QTextBlock previous = block.previous();
        const bool afterKept = previous.isValid() && keepWithNext.contains(previous.position());
        for (int i = 0; i < tl->lineCount(); ++i)
            out.push_back({r.top() + tl->lineAt(i).y(), i == 0 && breakBefore, i == 0 ? afterKept && !breakBefore : together});
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
            out.push_back({r.bottom() + bf.bottomMargin(), true});
    }
}

std::vector<Cut> PaperLayout::Private::cuts() const
{
    std::vector<Cut> out;
    addCuts(body->rootFrame(), out);
    out.push_back({body->documentLayout()->documentSize().height(), false});
    std::stable_sort(out.begin(), out.end(), [](const Cut &a, const Cut &b) { return a.y < b.y; });
    return out;
}

void PaperLayout::Private::layOut()
{
    const qreal height = bodyRect.height();
    const std::vector<Cut> all = cuts();
    const qreal end = all.back().y;
    // Notes by the place of their marks.
    std::vector<int> order(notes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return noteY[a] < noteY[b]; });
    const auto noteHeight = [&](int i) { return notes[i]->documentLayout()->documentSize().height(); };

    size_t next = 0, nextNote = 0;
    qreal top = 0;
    while (true) {
        while (next < all.size() && all[next].y <= top + 0.5)
            ++next;
        if (next >= all.size() || top >= end - 0.5)
            break;
        // The last cut that leaves room for the notes of the lines above it and is not kept;
        // a kept one when no other fits, and past the page when not even that fits.
        const size_t none = all.size();
        size_t best = none, fallback = none;
        size_t bestNotes = nextNote, fallbackNotes = nextNote;
        size_t n = nextNote;
        qreal need = 0;
        for (size_t c = next; c < all.size(); ++c) {
            while (n < order.size() && noteY[order[n]] < all[c].y)
                need += noteHeight(order[n++]);
            const qreal used = all[c].y - top + (n > nextNote ? need + gap : 0);
            if (used > height + 0.5) {
                if (fallback == none) {
                    fallback = c;  // one line taller than the page goes alone
                    fallbackNotes = n;
                }
                break;
            }
            fallback = c;
            fallbackNotes = n;
            if (!all[c].kept || all[c].forced) {
                best = c;
                bestNotes = n;
            }
            if (all[c].forced)
                break;
        }
        if (best == none) {
            best = fallback;
            bestNotes = fallbackNotes;
        }
        const size_t notesTaken = bestNotes;
        Page p;
        p.top = top;
        p.bottom = all[best].y;
        for (size_t i = nextNote; i < notesTaken; ++i)
            p.notes.append(order[i]);
        nextNote = notesTaken;
        pages.push_back(p);
        top = p.bottom;
        next = best + 1;
    }
    if (pages.empty())
        pages.push_back(Page{0, 0, {}});
    // Notes whose marks lie below the last cut (none should) go on the last page.
    for (size_t i = nextNote; i < order.size(); ++i)
        pages.back().notes.append(order[i]);
}

const Band *PaperLayout::Private::band(int page, bool footer) const
{
    // Page 0 is the first; its number is odd (a right page) when numbering starts at 1.
    Pages want = Pages::All;
    if (paper.titlePage && page == 0)
        want = Pages::First;
    else if (paper.facingPages)
        want = (paper.firstNumber + page) % 2 == 0 ? Pages::Left : Pages::Right;
    const Band *all = nullptr;
    for (const Band &b : paper.bands) {
        if (b.footer != footer || !b.text)
            continue;
        if (b.pages == want)
            return &b;
        if (b.pages == Pages::All)
            all = &b;
    }
    // The first page has only its own; a left or right page without one takes the common one.
    return want == Pages::First ? nullptr : all;
}

std::unique_ptr<QTextDocument> PaperLayout::Private::bandFor(int page, bool footer) const
{
    const Band *b = band(page, footer);
    if (!b)
        return nullptr;
    std::unique_ptr<QTextDocument> doc(b->text->clone());
    rtf::drawPictures(doc.get());
    // From the last, so that the earlier places stay where they were.
    QList<Field> fields = b->fields;
    std::sort(fields.begin(), fields.end(), [](const Field &x, const Field &y) { return x.position > y.position; });
    const int total = int(pages.size());
    for (const Field &f : fields) {
        const QString value = fieldValue(f.instruction, paper.firstNumber + page, total, paper.now);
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
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(bodyRect.width(), -1));
    return doc;
}

PaperLayout::PaperLayout(const QTextDocument &body, Paper paper, QPagedPaintDevice *device)
    : d(new Private)
{
    d->paper = std::move(paper);
    d->device = device;
    // A device that cannot take the paper (a printer without that size) prints on its own.
    if (!device->setPageLayout(d->paper.page))
        d->paper.page = device->pageLayout();
    const QPageLayout &page = d->paper.page;
    d->ppp = pixelsPerPoint(device);
    const QRectF full = page.fullRectPoints();
    const QMarginsF m = page.marginsPoints();
    d->paperSize = full.size() * d->ppp;
    d->bodyRect = QRectF(m.left() * d->ppp, m.top() * d->ppp, (full.width() - m.left() - m.right()) * d->ppp,
                         (full.height() - m.top() - m.bottom()) * d->ppp);
    d->gap = 12 * d->ppp;
    d->keepWithNext = QSet<int>(d->paper.keepWithNext.cbegin(), d->paper.keepWithNext.cend());
    d->keepTogether = QSet<int>(d->paper.keepTogether.cbegin(), d->paper.keepTogether.cend());
    // Laid out without pages, where Qt's layout leaves page breaks aside: they are cut here.
    d->body = d->prepare(body);
    if (!d->paper.endnotes.empty()) {
        // The copy takes the endnotes after its text, a blank line above them.
        QTextCursor end(d->body.get());
        end.movePosition(QTextCursor::End);
        end.insertBlock(QTextBlockFormat(), QTextCharFormat());
        for (const auto &note : d->paper.endnotes) {
            if (!note)
                continue;
            end.insertBlock(QTextBlockFormat(), QTextCharFormat());
            end.insertFragment(QTextDocumentFragment(note.get()));
        }
    }
    d->notes.reserve(d->paper.footnotes.size());
    for (const Footnote &f : d->paper.footnotes) {
        d->notes.push_back(f.text ? d->prepare(*f.text) : std::make_unique<QTextDocument>());
        d->noteY.push_back(d->lineY(f.position));
    }
    d->layOut();
}

PaperLayout::~PaperLayout() = default;

int PaperLayout::pageCount() const { return int(d->pages.size()); }

QList<std::pair<qreal, qreal>> PaperLayout::pageSlices() const
{
    QList<std::pair<qreal, qreal>> out;
    for (const auto &p : d->pages)
        out.append({p.top, p.bottom});
    return out;
}

QList<int> PaperLayout::footnotesOn(int page) const
{
    return page >= 0 && page < pageCount() ? d->pages[page].notes : QList<int>();
}

QString PaperLayout::bandText(int page, bool footer) const
{
    const std::unique_ptr<QTextDocument> doc = d->bandFor(page, footer);
    return doc ? doc->toPlainText() : QString();
}

void PaperLayout::paintPage(QPainter *painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Private::Page &p = d->pages[page];
    QAbstractTextDocumentLayout::PaintContext context;
    // Black text on white paper, whatever the screen's palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    const auto draw = [&](QTextDocument *doc, QPointF at, QRectF clip) {
        painter->save();
        painter->translate(at);
        painter->setClipRect(clip);
        context.clip = clip;
        doc->documentLayout()->draw(painter, context);
        painter->restore();
    };
    const QRectF &body = d->bodyRect;
    draw(d->body.get(), body.topLeft() - QPointF(0, p.top), QRectF(0, p.top, body.width(), p.bottom - p.top));

    const qreal ppp = d->ppp;
    if (auto header = d->bandFor(page, false)) {
        const QSizeF size = header->documentLayout()->documentSize();
        draw(header.get(), QPointF(body.left(), d->paper.headerY * ppp), QRectF(QPointF(), size));
    }
    if (auto footer = d->bandFor(page, true)) {
        const QSizeF size = footer->documentLayout()->documentSize();
        draw(footer.get(), QPointF(body.left(), d->paperSize.height() - d->paper.footerY * ppp - size.height()),
             QRectF(QPointF(), size));
    }
    if (!p.notes.isEmpty()) {
        qreal height = 0;
        for (int i : p.notes)
            height += d->notes[i]->documentLayout()->documentSize().height();
        qreal y = body.bottom() - height;
        // The separator: a short rule halfway into the gap above the notes.
        painter->save();
        painter->setPen(QPen(Qt::black, 0.5 * ppp));
        const qreal ruleY = y - d->gap / 2;
        painter->drawLine(QPointF(body.left(), ruleY), QPointF(body.left() + std::min(144 * ppp, body.width()), ruleY));
        painter->restore();
        for (int i : p.notes) {
            QTextDocument *note = d->notes[i].get();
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
    if (!painter.begin(device))
        return false;
    // The painter's origin is where the device's printable area begins: moved to the paper's corner.
    const QRectF paint = device->pageLayout().paintRectPixels(device->logicalDpiX()).toRectF();
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device->newPage())
            return false;
        painter.save();
        painter.translate(-paint.topLeft());
        paintPage(&painter, i);
        painter.restore();
    }
    return painter.end();
}

} // namespace pages
