/*
 * Works out and draws list labels and paragraph borders over a laid-out QTextDocument, and edits
 * formats so that spacing, row heights and small capitals come out in its layout. Labels and
 * borders are each gathered in one walk over the document and fetched through cachedOn; the
 * drawing functions then find the paragraphs again by block number and ask the layout for their
 * boxes. Apart from withoutShownLayout, the functions that edit a document do so with undo off.
 * Their order matters: leaveOutContextualSpacing sets margins to zero, makeRoomForParagraphBorders
 * adds to them, and keepSpaceBelowInCells reads what is then there.
 */
#include "rtf/ShownLayout.h"

#include "core/Kept.h"
#include "core/Tokenizer.h"
#include "rtf/DocumentCache.h"
#include "rtf/ParagraphWords.h"
#include "rtf/Units.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTextTableCellFormat>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace rtf {

QString romanNumeral(int n, bool upper)
{
    // Largest value first, with the subtractive pairs as entries of their own, so taking the
    // biggest part that fits is enough: 1994 gives m, cm, xc, iv.
    static const std::pair<int, const char *> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    // Zero, negative numbers and 4000 upwards have no form here and stay digits.
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    QString s;
    for (const auto &[value, text] : parts)
        for (; n >= value; n -= value)
            s += QLatin1String(text);
    return upper ? s.toUpper() : s;
}

QString letterNumeral(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    // The letter repeats rather than carrying into a second place: 26 is z, 27 is aa, 28 is bb and
    // 53 is aaa.
    const QChar c(char16_t((upper ? 'A' : 'a') + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, c);
}

namespace {

QString ordinal(int n)
{
    // The last two digits decide first, since 11, 12 and 13 take th although they end in 1, 2 and
    // 3: 21st and 112th, but 122nd.
    const int tens = n % 100;
    const char *suffix = (tens >= 11 && tens <= 13) ? "th"
        : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

// East Asian numbers as Word counts them; beyond a kind's range, digits.
QString ideographCount(int n, bool byDigit)
{
    // The signs for 0 to 9 in order, so that a digit's value is its index.
    static const char16_t digits[] = u"\u3007\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D";
    if (n <= 0 || n > 99)
        return QString::number(n);
    // Digit by digit, 25 is the sign for two and then the one for five; counted, it is two, ten,
    // five. Below ten both ways give the same single sign.
    if (byDigit || n < 10) {
        QString s;
        for (const QChar c : QString::number(n))
            s += QChar(digits[c.unicode() - '0']);
        return s;
    }
    // A single ten has no multiplier before it: 10 is the ten sign alone, 13 is ten and three, 20
    // is two and ten with nothing after.
    QString s = n >= 20 ? QString(QChar(digits[n / 10])) : QString();
    s += QChar(u'\u5341');  // ten
    if (n % 10)
        s += QChar(digits[n % 10]);
    return s;
}

QString cycled(int n, std::u16string_view signs)
{
    // Counts from one, so n = 1 is the first sign. The test for n >= 1 has to come before the
    // cast, which would turn a negative number into a huge size. Past the last sign the number
    // goes back to digits instead of starting over.
    return n >= 1 && size_t(n) <= signs.size() ? QString(QChar(signs[size_t(n - 1)])) : QString::number(n);
}

// A number in a level's kind (\levelnfc).
QString numberText(int n, int nfc)
{
    switch (nfc) {
    case 10: return ideographCount(n, true);
    case 11: case 33: case 35: case 37: case 39: return ideographCount(n, false);
    case 14: case 19: {
        QString s = QString::number(n);
        // Only digits move to their full-width forms; a minus sign stays as it is.
        for (QChar &c : s)
            if (c.isDigit())
                c = QChar(char16_t(c.unicode() + 0xFEE0));  // full width
        return s;
    }
    // The circled numbers lie in one run of code points from U+2460, for 1 to 20 only.
    case 18: return n >= 1 && n <= 20 ? QString(QChar(char16_t(0x2460 + n - 1))) : QString::number(n);
    // Japanese kana orders, in full-width forms for 20 and 21 as well.
    case 12: case 20: return cycled(n, u"\u30A2\u30A4\u30A6\u30A8\u30AA\u30AB\u30AD\u30AF\u30B1\u30B3\u30B5\u30B7\u30B9\u30BB\u30BD\u30BF\u30C1\u30C4\u30C6\u30C8\u30CA\u30CB\u30CC\u30CD\u30CE\u30CF\u30D2\u30D5\u30D8\u30DB\u30DE\u30DF\u30E0\u30E1\u30E2\u30E4\u30E6\u30E8\u30E9\u30EA\u30EB\u30EC\u30ED\u30EF\u30F2\u30F3");
    case 13: case 21: return cycled(n, u"\u30A4\u30ED\u30CF\u30CB\u30DB\u30D8\u30C8\u30C1\u30EA\u30CC\u30EB\u30F2\u30EF\u30AB\u30E8\u30BF\u30EC\u30BD\u30C4\u30CD\u30CA\u30E9\u30E0\u30A6\u30F0\u30CE\u30AA\u30AF\u30E4\u30DE\u30B1\u30D5\u30B3\u30A8\u30C6\u30A2\u30B5\u30AD\u30E6\u30E1\u30DF\u30B7\u30F1\u30D2\u30E2\u30BB\u30B9");
    case 24: return cycled(n, u"\uAC00\uB098\uB2E4\uB77C\uB9C8\uBC14\uC0AC\uC544\uC790\uCC28\uCE74\uD0C0\uD30C\uD558");
    case 25: return cycled(n, u"\u3131\u3134\u3137\u3139\u3141\u3142\u3145\u3147\u3148\u314A\u314B\u314C\u314D\u314E");
    case 30: return cycled(n, u"\u7532\u4E59\u4E19\u4E01\u620A\u5DF1\u5E9A\u8F9B\u58EC\u7678");
    case 31: return cycled(n, u"\u5B50\u4E11\u5BC5\u536F\u8FB0\u5DF3\u5348\u672A\u7533\u9149\u620C\u4EA5");
    case 1: return romanNumeral(n, true);
    case 2: return romanNumeral(n, false);
    case 3: return letterNumeral(n, true);
    case 4: return letterNumeral(n, false);
    case 5: return ordinal(n);
    // A leading zero for 0 to 9 only: 7 is 07 and 12 stays 12.
    case 22: return n < 10 && n >= 0 ? QLatin1Char('0') + QString::number(n) : QString::number(n);
    // An empty text adds nothing to the label, which may still have other characters from its
    // level's text.
    case 23: case 255: return QString();
    default: return QString::number(n);
    }
}

// Where some of a document's paragraphs lie in a layout for paper. Such a layout is made once
// and its pages drawn one after another: each page takes the paragraphs it may show, found by a
// search, instead of looking up every paragraph of the document again.
class Placed {
public:
    // Boxes for the paragraphs of these block numbers, in document order, unless they are
    // those of this layout as it stands.
    template <typename Items>
    void update(const QTextDocument *doc, const Items &items)
    {
        // The boxes are kept while the layout object, its document size and the number of items
        // are the same; a difference in any of them measures every item again.
        const QAbstractTextDocumentLayout *layout = doc->documentLayout();
        if (layout == m_layout && layout->documentSize() == m_size && m_reach.size() == items.size())
            return;
        m_layout = layout;
        m_size = layout->documentSize();
        const size_t n = items.size();
        // Infinities stand for items without a box, such as hidden paragraphs or ones without
        // lines: they change neither the running maximum nor the running minimum.
        m_reach.assign(n, -std::numeric_limits<qreal>::infinity());
        m_lowest.assign(n, std::numeric_limits<qreal>::infinity());
        for (size_t i = 0; i < n; ++i) {
            const QTextBlock block = doc->findBlockByNumber(items[i].first);
            const QTextLayout *tl = block.isValid() && block.isVisible() ? block.layout() : nullptr;
            if (tl && tl->lineCount() > 0) {
                const QRectF box = layout->blockBoundingRect(block);
                m_reach[i] = box.bottom();
                m_lowest[i] = box.top();
            }
            // A running maximum, which makes the array sorted for the binary search in range:
            // bottoms of 10, 30 and 20 give 10, 30 and 30.
            if (i > 0)
                m_reach[i] = std::max(m_reach[i], m_reach[i - 1]);
        }
        // The running minimum goes from the end: tops of 0, 20 and 5 give 0, 5 and 5. The index is
        // unsigned and is tested before it is lowered, so no items or a single one run no step.
        for (size_t i = n; i-- > 1;)
            m_lowest[i - 1] = std::min(m_lowest[i - 1], m_lowest[i]);
    }
    // The items that may lie in `clip`: none before it reaches down to the clip, none after
    // all lie below it. Cells side by side make the order of boxes not quite that of the text.
    std::pair<size_t, size_t> range(const QRectF &clip) const
    {
        // The first item by which some box has reached the clip's top; a box that just touches it
        // counts.
        const size_t from = size_t(std::lower_bound(m_reach.begin(), m_reach.end(), clip.top()) - m_reach.begin());
        // The first item from which every box starts below the clip's bottom, so it is the end of
        // the range and not part of it.
        const size_t to = size_t(std::upper_bound(m_lowest.begin(), m_lowest.end(), clip.bottom()) - m_lowest.begin());
        // When no item has a box, the searches give the item count and 0; the maximum turns that
        // into an empty range instead of one that runs backwards.
        return {from, std::max(from, to)};
    }

private:
    const QAbstractTextDocumentLayout *m_layout = nullptr;
    QSizeF m_size;
    std::vector<qreal> m_reach;   // the lowest bottom of the boxes up to each
    std::vector<qreal> m_lowest;  // the highest top of the boxes from each on
};

// The labels of one state of a document, worked out in one walk over its paragraphs.
struct Labels {
    // In document order, as the search in Placed needs; byBlock holds the same labels for looking
    // up a single paragraph.
    std::vector<std::pair<int, QString>> items;  // block number, label
    std::unordered_map<int, QString> byBlock;
    // Mutable because labelsOf hands out a const reference, while drawing fills in the boxes
    // later, once there is a layout to measure.
    mutable Placed placed;
};

// Marks a level with no number yet. Zero would not do, as a level may start at 0.
constexpr int Unset = INT_MIN;

// Walks the paragraphs in order, since each number follows from the ones before it. The label text
// is a pattern: characters with codes 0 to 8 stand for the current number of that level, and the
// rest are copied as they are.
void count(const QTextDocument *doc, Labels &out)
{
    std::unordered_map<int, std::array<int, 9>> counters;  // by what they count with, each level's last number
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        // Being in a list is not enough: the paragraph's own format has to carry the list style
        // too. withoutShownLayout clears that property, and such paragraphs then neither count nor
        // get a label.
        if (!list || !b.blockFormat().hasProperty(QTextFormat::ListStyle))
            continue;
        const QTextListFormat lf = list->format();
        const QList<int> place = lf.property(ListLabelPlaceProperty).value<QList<int>>();
        const QList<int> numbers = lf.property(ListLabelNumbersProperty).value<QList<int>>();
        if (place.size() < 5)
            continue;
        // The level indexes arrays of nine, so a value outside 0 to 8 is brought to the nearest
        // end.
        const int level = std::clamp(place[1], 0, 8);
        // The numbers list holds two entries for each level, its kind and then its start: level 2
        // has its kind at index 4 and its start at 5. Levels beyond the list's end start at 1 with
        // kind 0, plain digits.
        const auto start = [&](int k) { return 2 * k + 1 < numbers.size() ? numbers[2 * k + 1] : 1; };
        const auto kind = [&](int k) { return 2 * k < numbers.size() ? numbers[2 * k] : 0; };
        // Lists that name what they count with share one counter through place[6]. Others count by
        // place[0], mapped below zero so that the two sorts of key do not meet: 0 becomes -1 and 3
        // becomes -4.
        const int counting = place.size() >= 7 ? place[6] : -1 - place[0];
        auto found = counters.find(counting);
        if (found == counters.end()) {
            std::array<int, 9> none;
            none.fill(Unset);
            found = counters.emplace(counting, none).first;
        }
        std::array<int, 9> &c = found->second;
        // The first item of a level takes its start value, later ones the last number plus one.
        // With the reset of deeper levels below, items at levels 0, 1, 1, 0, 1 count 1, 1, 2, 2, 1
        // when every level starts at 1.
        c[size_t(level)] = c[size_t(level)] == Unset ? start(level) : c[size_t(level)] + 1;
        // An item starts its sublevels again.
        for (size_t k = size_t(level) + 1; k < 9; ++k)
            c[k] = Unset;
        const QString text = lf.property(ListLabelTextProperty).toString();
        QString label;
        for (const QChar ch : text) {
            if (ch.unicode() < 9) {
                const int k = ch.unicode();
                // An upper level that has had no item shows its start value but stays unset, so
                // its first real item still takes that start and not the number after it.
                label += numberText(c[size_t(k)] == Unset ? start(k) : c[size_t(k)], kind(k));
            } else {
                label += ch;
            }
        }
        // The counter has already moved on here, so an item without a visible label still takes up
        // a number.
        if (label.isEmpty())
            continue;
        out.items.emplace_back(b.blockNumber(), label);
        out.byBlock.emplace(b.blockNumber(), label);
    }
}

const Labels &labelsOf(const QTextDocument *doc)
{
    return cachedOn<Labels>(doc, "wrenpad.listLabels", count);
}

} // namespace

QString listLabel(const QTextBlock &block)
{
    if (!block.isValid() || !block.textList())
        return QString();
    // Goes through the same labels that drawListLabels draws, so text asked for and text painted
    // agree.
    const Labels &labels = labelsOf(block.document());
    const auto it = labels.byBlock.find(block.blockNumber());
    return it == labels.byBlock.end() ? QString() : it->second;
}

namespace {

// The bordered paragraphs of one state of a document, found in one walk.
struct Borders {
    std::vector<std::pair<int, std::array<ParagraphBorder, 4>>> items;  // block number, sides
    mutable Placed placed;
};

const Borders &bordersOf(const QTextDocument *doc)
{
    return cachedOn<Borders>(doc, "wrenpad.paragraphBorders", [](const QTextDocument *d, Borders &out) {
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            const auto sides = paragraphBorders(b.blockFormat(), d);
            // One side with a style is enough; the sides without one are kept in the array and
            // skipped when drawing.
            if (std::any_of(sides.begin(), sides.end(), [](const ParagraphBorder &s) { return s.style != 0; }))
                out.items.emplace_back(b.blockNumber(), sides);
        }
    });
}

// Every table of a document, those inside cells too.
std::vector<QTextTable *> tablesOf(const QTextDocument *doc)
{
    // Walks the frame tree with a stack instead of recursion. A table goes on the stack like any
    // other frame, which is how tables inside its cells are found. The result is not in document
    // order.
    std::vector<QTextTable *> tables;
    std::vector<QTextFrame *> frames{doc->rootFrame()};
    while (!frames.empty()) {
        QTextFrame *frame = frames.back();
        frames.pop_back();
        for (QTextFrame *child : frame->childFrames()) {
            frames.push_back(child);
            if (auto *table = qobject_cast<QTextTable *>(child))
                tables.push_back(table);
        }
    }
    return tables;
}

// Changes to a copy laid out for paper: no undo kept, and one edit, so that a laid-out
// document is laid out again once, not after each change.
class QuietEdit {
public:
    // The undo setting is read before it is switched off, to be put back at the end. Switching
    // undo off also clears the document's undo history, so this does not suit a document someone
    // is editing.
    explicit QuietEdit(QTextDocument *doc) : m_doc(doc), m_undo(doc->isUndoRedoEnabled()), cursor(doc)
    {
        doc->setUndoRedoEnabled(false);
        cursor.beginEditBlock();
    }
    ~QuietEdit()
    {
        // The edit ends while undo is still off; switching undo on first could let the edit into
        // the history.
        cursor.endEditBlock();
        m_doc->setUndoRedoEnabled(m_undo);
    }
    // A copy would end the edit block and restore the undo setting a second time.
    QuietEdit(const QuietEdit &) = delete;
    QuietEdit &operator=(const QuietEdit &) = delete;

private:
    QTextDocument *m_doc;
    bool m_undo;

public:
    QTextCursor cursor;
};

// Twips to the layout's units: document pixels, scaled as Qt scales them for a device.
qreal twipsToLayout(const QAbstractTextDocumentLayout *layout)
{
    const QPaintDevice *device = layout->paintDevice();
    // Without a paint device one document pixel is one layout unit. With one, the factor grows
    // with its resolution: 600 dpi makes each length 6.25 times as long.
    return (device ? device->logicalDpiX() / 96.0 : 1.0) / units::TwipsPerPixel;
}

} // namespace


void drawParagraphBorders(QPainter *painter, const QTextDocument *doc, const QRectF &clip, const QColor &text)
{
    const Borders &borders = bordersOf(doc);
    if (borders.items.empty())
        return;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const qreal scale = twipsToLayout(layout);
    size_t from = 0, to = borders.items.size();
    // Only a layout with a paint device uses the kept boxes; otherwise each bordered paragraph is
    // tested against the clip in the loop. A null clip means that everything is drawn.
    if (layout->paintDevice() && !clip.isNull()) {
        // A border lies beside its paragraph, its space away: paragraphs a little beyond the
        // clip may draw into it.
        constexpr qreal Beside = 1000;
        borders.placed.update(doc, borders.items);
        std::tie(from, to) = borders.placed.range(clip.adjusted(-Beside, -Beside, Beside, Beside));
    }
    painter->save();
    for (size_t i = from; i < to; ++i) {
        const auto &[number, sides] = borders.items[i];
        const QTextBlock block = doc->findBlockByNumber(number);
        const QTextLayout *tl = block.isValid() && block.isVisible() ? block.layout() : nullptr;
        if (!tl || tl->lineCount() == 0)
            continue;
        // The box comes from the layout on each call, not from Placed, which only narrows down
        // which paragraphs to look at.
        const QRectF box = layout->blockBoundingRect(block);
        // The lines' own span: from the left indent to the right one.
        const QTextLine line = tl->lineAt(tl->lineCount() - 1);
        // The left edge comes from the last line, because the first one may be moved by the text
        // indent. In a paragraph of one line they are the same.
        const qreal left = box.left() + line.x(), right = left + line.width();
        const qreal top = box.top() + tl->lineAt(0).y(), bottom = box.top() + line.y() + line.height();
        if (!clip.isNull() && !QRectF(left - 10, top - 10, right - left + 20, bottom - top + 20).intersects(clip))
            continue;
        for (int side = 0; side < 4; ++side) {
            const ParagraphBorder &b = sides[size_t(side)];
            if (!b.style)
                continue;
            // Never thinner than one unit, so a hairline still shows.
            const qreal width = std::max(1.0, b.width * scale);
            QPen pen(b.color.isValid() ? b.color : text, width);
            pen.setStyle(b.style == 6 ? Qt::DotLine : b.style == 7 ? Qt::DashLine : Qt::SolidLine);
            // Flat ends stop exactly at the text's corners; Qt's default square cap would run half
            // a width past them.
            pen.setCapStyle(Qt::FlatCap);
            painter->setPen(pen);
            // To the middle of the line, since a pen paints half its width to each side. With a
            // space of 10 and a width of 2, a single line lies at 11 and covers 10 to 12; the
            // second of a double line lies at 15 and covers 14 to 16.
            const qreal away = b.space * scale + width / 2;
            // A double line: two of the width, a width apart.
            const int count = b.style == 5 ? 2 : 1;
            for (int k = 0; k < count; ++k) {
                const qreal d = away + k * 2 * width;
                switch (side) {
                case BorderTop: painter->drawLine(QLineF(left, top - d, right, top - d)); break;
                case BorderBottom: painter->drawLine(QLineF(left, bottom + d, right, bottom + d)); break;
                case BorderLeft: painter->drawLine(QLineF(left - d, top, left - d, bottom)); break;
                default: painter->drawLine(QLineF(right + d, top, right + d, bottom)); break;
                }
            }
        }
    }
    painter->restore();
}

// Takes out the padding that was added to show a row height, which the property records as the
// added top and bottom amounts. A bottom padding of 12 with 8 recorded gives back 4. The record
// goes as well, so a second call changes nothing.
QTextTableCellFormat fileCellFormat(const QTextTableCellFormat &format)
{
    const QList<qreal> shown = format.property(ShownRowPaddingProperty).value<QList<qreal>>();
    if (shown.size() != 2)
        return format;
    QTextTableCellFormat f = format;
    f.setTopPadding(f.topPadding() - shown[0]);
    f.setBottomPadding(f.bottomPadding() - shown[1]);
    f.clearProperty(ShownRowPaddingProperty);
    return f;
}

int rowHeight(const QTextTable *table, int row)
{
    const QByteArrayList rows = table->format().property(RowWordsProperty).value<QByteArrayList>();
    // A quick search for the bytes spares most rows the tokenizer. It may also hit inside a longer
    // word, so the loop below still compares whole names.
    if (row < 0 || row >= rows.size() || !rows[row].contains("trrh"))
        return 0;
    int height = 0;
    Tokenizer tok(rows[row]);
    // When the word occurs more than once, the last one counts. The sign is passed on as it
    // stands; rowHeightChanges takes the absolute value.
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
        if (t.kind == Token::Word && t.name == "trrh")
            height = t.param;
    return height;
}

// Works out which cells of a row need another padding to reach the row's height, and returns them
// without touching the table. The caller supplies how tall a cell's text is, and gets no changes
// for a row without a height.
std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> rowHeightChanges(
    const QTextTable *table, int row, const std::function<qreal(const QTextTableCell &)> &textHeight)
{
    std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> changes;
    const int height = rowHeight(table, row);
    if (height == 0)
        return changes;
    // The difference as padding under the tallest cell, above it when that cell's text sits at
    // the bottom.
    std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> cells;  // each with its own format
    int tallest = -1;
    qreal tallestHeight = 0;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        // cellAt returns a spanning cell for every place it covers, so each cell is taken only at
        // its own first row and column. Cells spanning several rows are left out, as their height
        // is not this row's alone.
        if (cell.row() != row || cell.column() != c || cell.rowSpan() > 1)
            continue;
        // Measured without padding added by an earlier call, or the row would count that padding
        // as content.
        const QTextTableCellFormat own = fileCellFormat(cell.format().toTableCellFormat());
        const qreal h = textHeight(cell) + own.topPadding() + own.bottomPadding();
        // The first cell is taken whatever its height, so an index exists once there is any cell;
        // of equally tall cells the first stays.
        if (tallest < 0 || h > tallestHeight) {
            tallest = int(cells.size());
            tallestHeight = h;
        }
        cells.emplace_back(cell, own);
    }
    // With a row height of 40 pixels and a tallest cell of 28, 12 are added to that one cell. A
    // row already tall enough gives zero or less, and nothing is added.
    const qreal extra = units::pixels(std::abs(height)) - tallestHeight;
    for (int i = 0; i < int(cells.size()); ++i) {
        auto &[cell, f] = cells[size_t(i)];
        if (i == tallest && extra >= 0.5)
            internal::addShownRowPadding(f, extra);
        // Within half a pixel it shows the same: no edit for it.
        const QTextTableCellFormat now = cell.format().toTableCellFormat();
        // Compares the padding shown now with the one wanted. A cell that is no longer the tallest
        // has a record now and none in its new format; the sizes differ, so it is returned and
        // loses its old padding.
        const QList<qreal> was = now.property(ShownRowPaddingProperty).value<QList<qreal>>();
        const QList<qreal> will = f.property(ShownRowPaddingProperty).value<QList<qreal>>();
        const auto same = [](const QList<qreal> &a, const QList<qreal> &b) {
            if (a.size() != b.size())
                return false;
            for (qsizetype k = 0; k < a.size(); ++k)
                if (std::abs(a[k] - b[k]) >= 0.5)
                    return false;
            return true;
        };
        if (!same(was, will))
            changes.emplace_back(cell, f);
    }
    return changes;
}

std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> rowHeightChanges(const QTextTable *table, int row)
{
    const QAbstractTextDocumentLayout *layout = table->document()->documentLayout();
    return rowHeightChanges(table, row, [layout](const QTextTableCell &cell) {
        const QTextBlock first = cell.firstCursorPosition().block(), last = cell.lastCursorPosition().block();
        // From the top of the cell's first paragraph to the bottom of its last, plus that
        // paragraph's bottom margin, which is added by hand.
        return layout->blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin()
            - layout->blockBoundingRect(first).top();
    });
}

QTextBlockFormat fileBlockFormat(const QTextBlockFormat &format)
{
    return internal::fileFormat(format);
}

// Brings a document back to the formats of its file: list paragraphs lose the style and indents
// set for showing them, spacing returns to what was kept beside it, and row padding goes.
void withoutShownLayout(QTextDocument *doc)
{
    // One edit: a laid-out document is laid out again once, not after each paragraph.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        const bool labelled = f.hasProperty(QTextFormat::ListStyle);
        if (!labelled && !f.hasProperty(FileSpacingProperty) && !f.hasProperty(FileSpaceAfterProperty))
            continue;
        f = internal::fileFormat(f);
        if (labelled)
            for (int p : {int(QTextFormat::ListStyle), int(QTextFormat::BlockIndent),
                          int(QTextFormat::BlockLeftMargin), int(QTextFormat::TextIndent)})
                f.clearProperty(p);
        cursor.setPosition(b.position());
        // Sets the whole format instead of merging, because a merge would leave the properties
        // just cleared in place.
        cursor.setBlockFormat(f);
    }
    // Rows as tall as their file says: the padding that shows it goes.
    for (QTextTable *table : tablesOf(doc)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                // Only the cell at its own place and with a record is set, so a spanning cell is
                // handled once and the others cause no edit.
                if (cell.row() == r && cell.column() == c && f.hasProperty(ShownRowPaddingProperty))
                    cell.setFormat(fileCellFormat(f));
            }
        }
    }
    cursor.endEditBlock();
}

// Multiplies the side margins and text indent by the device's resolution over 96, so a margin of
// 40 becomes 250 at 600 dpi. The layout needs its paint device beforehand. Each call scales again,
// so it may run only once per document.
void fitIndentsToDevice(QTextDocument *doc)
{
    const QPaintDevice *device = doc->documentLayout()->paintDevice();
    const qreal scale = device ? device->logicalDpiX() / 96.0 : 1.0;
    if (qFuzzyCompare(scale, 1.0))
        return;
    QuietEdit edit(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        if (f.leftMargin() == 0 && f.rightMargin() == 0 && f.textIndent() == 0)
            continue;
        f.setLeftMargin(f.leftMargin() * scale);
        f.setRightMargin(f.rightMargin() * scale);
        f.setTextIndent(f.textIndent() * scale);
        edit.cursor.setPosition(b.position());
        edit.cursor.setBlockFormat(f);
    }
}

// Where two neighbouring paragraphs of the same style both ask for it, removes the space between
// them: the bottom margin of the first and the top margin of the second.
void leaveOutContextualSpacing(QTextDocument *doc)
{
    QuietEdit edit(doc);
    // The file's spacing stays beside the shown for the writer.
    const auto set = [&](const QTextBlock &b, bool top) {
        QTextBlockFormat f = b.blockFormat();
        if ((top ? f.topMargin() : f.bottomMargin()) == 0)
            return;
        if (top)
            internal::keepFileSpacing(f);
        // The file's value is kept only when none is there yet, so a value recorded earlier is not
        // replaced by the one shown now.
        if (!top && !f.hasProperty(FileSpaceAfterProperty))
            f.setProperty(FileSpaceAfterProperty, f.bottomMargin());
        top ? f.setTopMargin(0) : f.setBottomMargin(0);
        edit.cursor.setPosition(b.position());
        edit.cursor.setBlockFormat(f);
    };
    QTextBlock before = doc->begin();
    bool beforeSays = contextualSpacing(before.blockFormat());
    for (QTextBlock b = before.next(); b.isValid(); before = b, b = b.next()) {
        const bool says = contextualSpacing(b.blockFormat());
        if (says && beforeSays && paragraphStyle(b.blockFormat()) == paragraphStyle(before.blockFormat())) {
            // Neighbours in one flow only: not a cell's first paragraph after the one before it.
            const QTextCursor at(b), last(before);
            QTextTable *table = at.currentTable();
            // All cells of a table share the table as their frame, so equal frames alone do not
            // prove one flow; inside a table the cell has to be the same too.
            if (at.currentFrame() == last.currentFrame()
                && (!table || table->cellAt(b.position()) == table->cellAt(before.position()))) {
                set(before, false);
                set(b, true);
            }
        }
        beforeSays = says;
    }
}

// Widens the top and bottom margins by what the lines above and below take up. It adds to the
// margins as they are, so a second call would add the room again.
void makeRoomForParagraphBorders(QTextDocument *doc)
{
    // A copy, not a reference into the cached borders: the loop edits the document they were
    // worked out from.
    const std::vector<std::pair<int, std::array<ParagraphBorder, 4>>> items = bordersOf(doc).items;
    if (items.empty())
        return;
    QuietEdit edit(doc);
    // A line's room in twips: its space from the text and its width, three for a double line.
    const auto room = [](const ParagraphBorder &b) {
        // The same reach as in drawParagraphBorders: a double line with a space of 20 and a width
        // of 10 needs 20 + 3 * 10 = 50 twips, being two lines and the gap between them.
        return b.style ? b.space + (b.style == 5 ? 3 : 1) * b.width : 0;
    };
    for (const auto &[number, sides] : items) {
        const QTextBlock block = doc->findBlockByNumber(number);
        const int above = room(sides[BorderTop]), below = room(sides[BorderBottom]);
        if (!block.isValid() || (above == 0 && below == 0))
            continue;
        QTextBlockFormat f = block.blockFormat();
        f.setTopMargin(f.topMargin() + above / units::TwipsPerPixel);
        f.setBottomMargin(f.bottomMargin() + below / units::TwipsPerPixel);
        edit.cursor.setPosition(block.position());
        edit.cursor.setBlockFormat(f);
    }
}

void leaveOutTableGrids(QTextDocument *doc)
{
    std::vector<QTextTable *> grids = tablesOf(doc);
    // Only tables read from a file: Qt's own tables draw their border as a border.
    grids.erase(std::remove_if(grids.begin(), grids.end(), [](const QTextTable *table) {
                    // Having cell edges or row words among its properties marks a table as read
                    // from a file.
                    const QTextTableFormat f = table->format();
                    return f.border() <= 0 || !(f.hasProperty(CellXProperty) || f.hasProperty(RowWordsProperty));
                }), grids.end());
    if (grids.empty())
        return;
    QuietEdit edit(doc);
    for (QTextTable *table : grids) {
        QTextTableFormat f = table->format();
        f.setBorder(0);
        table->setFormat(f);
    }
}

// Adds the bottom margin of each cell's last paragraph to the cell's bottom padding. The margin
// itself stays, so running it twice would add the space twice.
void keepSpaceBelowInCells(QTextDocument *doc)
{
    QuietEdit edit(doc);
    for (QTextTable *table : tablesOf(doc)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                // Without this a spanning cell would get the padding once for each place it
                // covers.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const qreal below = cell.lastCursorPosition().block().blockFormat().bottomMargin();
                if (below <= 0)
                    continue;
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                // A cell's own bottom padding replaces the table's, so a cell without one starts
                // from the table's: cell padding 4 and a margin of 10 give 14, not 10.
                const qreal padding = f.hasProperty(QTextFormat::TableCellBottomPadding) ? f.bottomPadding()
                                                                                        : table->format().cellPadding();
                f.setBottomPadding(padding + below);
                cell.setFormat(f);
            }
        }
    }
}

// Replaces small capitals with real ones: small letters become capitals at a smaller size, and the
// rest keeps its size.
void spellOutSmallCapitals(QTextDocument *doc)
{
    // Where small capitals are, first: changing them splits the fragments being walked.
    std::vector<std::pair<int, int>> runs;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontCapitalization() == QFont::SmallCaps)
                runs.emplace_back(it.fragment().position(), it.fragment().length());
    if (runs.empty())
        return;
    QuietEdit edit(doc);
    QTextCursor &cursor = edit.cursor;
    for (const auto &[start, length] : runs) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        // The run's own format: a cursor takes the one before its place.
        QTextCursor inside(doc);
        inside.setPosition(start + 1);
        QTextCharFormat f = inside.charFormat();
        // Both formats drop the small capitals, or the smaller letters would be treated as such
        // again.
        f.setFontCapitalization(QFont::MixedCase);
        QTextCharFormat small = f;
        // The size word processors give small capitals: four fifths of the capitals'.
        small.setFontPointSize((f.fontPointSize() > 0 ? f.fontPointSize() : doc->defaultFont().pointSizeF()) * 0.8);
        // Each stretch of small letters, and of others, in its own size; one letter for one.
        for (qsizetype i = 0; i < text.size();) {
            const bool lower = text.at(i).isLower();
            qsizetype j = i;
            QString piece;
            // Converts letter by letter, which never changes the length, while converting a whole
            // string can turn one letter into two. Positions later in this run and in the runs
            // still to come depend on that.
            for (; j < text.size() && text.at(j).isLower() == lower; ++j)
                piece += lower ? text.at(j).toUpper() : text.at(j);
            cursor.setPosition(start + int(i));
            cursor.setPosition(start + int(j), QTextCursor::KeepAnchor);
            // Inserting replaces the selected stretch, so the text after it stays where it was.
            cursor.insertText(piece, lower ? small : f);
            i = j;
        }
    }
}

void drawListLabels(QPainter *painter, const QTextDocument *doc, const QRectF &clip, const QColor &text)
{
    const Labels &labels = labelsOf(doc);
    if (labels.items.empty())
        return;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPaintDevice *device = layout->paintDevice();
    const qreal scale = twipsToLayout(layout);
    size_t from = 0, to = labels.items.size();
    // The clip is not widened here as it is for borders: a label is drawn only when its
    // paragraph's own box meets the clip.
    if (device && !clip.isNull()) {
        labels.placed.update(doc, labels.items);
        std::tie(from, to) = labels.placed.range(clip);
    }
    painter->save();
    for (size_t i = from; i < to; ++i) {
        const auto &[number, label] = labels.items[i];
        const QTextBlock block = doc->findBlockByNumber(number);
        QTextLayout *tl = block.isValid() && block.isVisible() ? block.layout() : nullptr;
        if (!tl || tl->lineCount() == 0)
            continue;
        const QRectF box = layout->blockBoundingRect(block);
        if (!clip.isNull() && !box.intersects(clip))
            continue;
        const QTextLine line = tl->lineAt(0);
        // The rectangle starts at the layout's position, where its lines' coordinates start.
        const QPointF origin = box.topLeft();
        const QTextBlockFormat bf = block.blockFormat();
        // The list is there without a test, because count stores labels only for paragraphs in
        // one.
        const QTextListFormat lf = block.textList()->format();
        const auto [li, fi] = internal::labelIndents(bf.property(ListIndentsProperty).value<QList<int>>(),
                                                     lf.property(ListLabelPlaceProperty).value<QList<int>>(),
                                                     lf.indent());
        const QList<int> place = lf.property(ListLabelPlaceProperty).value<QList<int>>();
        const int jc = place.size() >= 5 ? place[4] : 0;

        // The label takes the format of the paragraph's first character, in its level's font.
        QTextCharFormat cf = block.charFormat();
        // An empty paragraph has no first fragment, so its block's character format is used.
        if (block.begin() != block.end())
            cf = block.begin().fragment().charFormat();
        QFont font = cf.font();
        const QString family = lf.property(ListLabelFontProperty).toString();
        if (!family.isEmpty())
            font.setFamilies({family, font.family()});
        font.setUnderline(false);
        font.setStrikeOut(false);
        // Tied to the layout's device, so that the label's size and measured width follow the same
        // resolution as the text.
        painter->setFont(device ? QFont(font, const_cast<QPaintDevice *>(device)) : font);
        const QBrush fg = cf.foreground();
        painter->setPen(fg.style() != Qt::NoBrush ? fg.color() : text);

        // The first line starts at the margin plus the text indent; taking the indent off again
        // leaves the margin, from which the label's own indent is measured.
        const qreal margin = line.x() - internal::labelTextIndent(fi) * scale;
        const qreal width = painter->fontMetrics().horizontalAdvance(label);
        const bool rtl = block.textDirection() == Qt::RightToLeft;
        // Right to left is the mirror image: it starts from the line's right end, and the indents
        // count the other way.
        qreal x = rtl ? origin.x() + line.x() + line.width() + internal::labelTextIndent(fi) * scale - fi * scale
                      : origin.x() + margin + fi * scale;
        // \leveljc: left, centred on or right-aligned to the label's place.
        if (rtl)
            x -= jc == 1 ? width / 2 : jc == 2 ? 0 : width;
        else
            x -= jc == 1 ? width / 2 : jc == 2 ? width : 0;
        Q_UNUSED(li);
        // drawText takes the baseline, so the first line's ascent puts the label on the same
        // baseline as its text, whatever the label's font.
        painter->drawText(QPointF(x, origin.y() + line.y() + line.ascent()), label);
    }
    painter->restore();
}

} // namespace rtf
