/*
 * Takes a QTextDocument apart into a flat list of items and builds it again from that list.
 * extract() walks the frames depth first and writes blocks, text fragments and table markers in
 * document order, with the formats held once in a side list and named by index. build() replays
 * the items through one cursor, so it depends on that order and on each table's begin, cells and
 * end being properly nested. save() and load() carry the same data through a QDataStream, with tab
 * stops recoded on the way out and back.
 */
#include "Runs.h"

#include <QDataStream>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTextOption>

namespace bench {
namespace {

// Lives for one extract() call: it appends to the caller's Runs by reference and remembers which
// document format index went to which place in Runs::formats.
class Extractor {
public:
    explicit Extractor(Runs &runs) : m_runs(runs)
    {
    }

    // The document's format collection already shares equal formats: key on its indexes.
    int formatIndex(int docIndex, const QTextFormat &f)
    {
        // Places are given out in order of first use: if document index 12 turns up first it
        // becomes 0, and later lookups of 12 return 0 without storing the format again.
        auto it = m_index.constFind(docIndex);
        if (it != m_index.constEnd())
            return *it;
        const int i = int(m_runs.formats.size());
        m_runs.formats.append(f);
        m_index.insert(docIndex, i);
        return i;
    }

    void frame(QTextFrame::iterator it)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                // A table gets items of its own so that build() can recreate it. Another kind of
                // child frame leaves no marker, and its blocks join the flow around it.
                if (auto *table = qobject_cast<QTextTable *>(child))
                    tableItems(table);
                else
                    frame(child->begin());
            } else {
                block(it.currentBlock());
            }
        }
    }

    void block(const QTextBlock &b)
    {
        // The Block item always comes before its text, and an empty paragraph is a Block with no
        // Text after it.
        Item head;
        head.kind = Item::Block;
        head.format = formatIndex(b.blockFormatIndex(), b.blockFormat());
        head.charFormat = formatIndex(b.charFormatIndex(), b.charFormat());
        m_runs.items.append(head);
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment frag = f.fragment();
            if (!frag.isValid())
                continue;
            Item t;
            t.kind = Item::Text;
            t.text = frag.text();
            t.format = formatIndex(frag.charFormatIndex(), frag.charFormat());
            m_runs.items.append(t);
        }
    }

    void tableItems(QTextTable *table)
    {
        Item begin;
        begin.kind = Item::TableBegin;
        begin.a = table->rows();
        begin.b = table->columns();
        begin.format = formatIndex(table->formatIndex(), table->format());
        m_runs.items.append(begin);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // For a covered position cellAt() returns the merged cell, which reports its own
                // origin. With a cell at (0,0) spanning two rows, asking for (1,0) gives row 0, so
                // the cell is written once only.
                if (cell.row() != r || cell.column() != c)
                    continue; // covered by a merged cell
                Item ci;
                ci.kind = Item::Cell;
                ci.a = r;
                ci.b = c;
                ci.rowSpan = cell.rowSpan();
                ci.colSpan = cell.columnSpan();
                ci.format = formatIndex(cell.tableCellFormatIndex(), cell.format());
                m_runs.items.append(ci);
                // The cell's content goes through the same walk, so a nested table's items lie
                // between this Cell and the outer TableEnd.
                frame(cell.begin());
            }
        }
        Item end;
        end.kind = Item::TableEnd;
        m_runs.items.append(end);
    }

private:
    Runs &m_runs;
    QHash<int, int> m_index;
};

} // namespace

Runs extract(const QTextDocument *doc)
{
    Runs runs;
    Extractor(runs).frame(doc->rootFrame()->begin());
    return runs;
}

void build(const Runs &runs, QTextDocument *doc)
{
    QTextCursor cursor(doc);
    // One edit block round the whole build holds back the document's change handling until the
    // end, rather than running it for each insertion.
    cursor.beginEditBlock();
    // Each frame, cell, and the spot after a table starts with an empty block to fill rather
    // than a new one to insert.
    bool reuseBlock = true;
    struct Open {
        QTextTable *table;
    };
    // Innermost table last: a Cell belongs to the last entry, and TableEnd takes that entry off so
    // that the outer table's cells go on.
    QList<Open> tables;
    for (const Item &item : runs.items) {
        switch (item.kind) {
        case Item::Block: {
            const QTextBlockFormat bf = runs.formats.at(item.format).toBlockFormat();
            const QTextCharFormat cf = runs.formats.at(item.charFormat).toCharFormat();
            if (reuseBlock) {
                cursor.setBlockFormat(bf);
                cursor.setBlockCharFormat(cf);
                reuseBlock = false;
            } else {
                cursor.insertBlock(bf, cf);
            }
            break;
        }
        case Item::Text:
            cursor.insertText(item.text, runs.formats.at(item.format).toCharFormat());
            break;
        case Item::TableBegin:
            tables.append(Open{cursor.insertTable(item.a, item.b, runs.formats.at(item.format).toTableFormat())});
            break;
        case Item::Cell: {
            QTextTable *table = tables.last().table;
            // Merged while still empty, so that no covered cell leaves a block behind.
            if (item.rowSpan > 1 || item.colSpan > 1)
                table->mergeCells(item.a, item.b, item.rowSpan, item.colSpan);
            // Fetched after the merge, so that the handle describes the merged cell.
            QTextTableCell cell = table->cellAt(item.a, item.b);
            cell.setFormat(runs.formats.at(item.format).toTableCellFormat());
            cursor = cell.firstCursorPosition();
            reuseBlock = true;
            break;
        }
        case Item::TableEnd: {
            Open open = tables.takeLast();
            // The last position in the table is inside its last cell, so one step to the next
            // block leaves the table for the paragraph behind it, which the next Block item then
            // fills.
            cursor = open.table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
            reuseBlock = true;
            break;
        }
        }
    }
    cursor.endEditBlock();
}

// Tab stops are stored as QTextOption::Tab values, which QDataStream cannot write: they travel
// as plain lists and are turned back on reading.
static QList<QTextFormat> encodeTabs(QList<QTextFormat> formats)
{
    for (QTextFormat &f : formats) {
        // A value with no stream form (a handle to a kept field) cannot travel: it is left out,
        // and the floor's format is one property lighter.
        const QMap<int, QVariant> properties = f.properties();
        // Walks the copy taken above, because clearing a property changes the format's own map.
        for (auto it = properties.begin(); it != properties.end(); ++it)
            if (!it.value().metaType().hasRegisteredDataStreamOperators())
                f.clearProperty(it.key());
        if (!f.hasProperty(QTextFormat::TabPositions))
            continue;
        QVariantList plain;
        // Each stop becomes a list of position, type and delimiter. The inner list is wrapped in a
        // QVariant because appending a bare list would join its three values to the outer one. Two
        // stops must give two entries, not six.
        for (const QTextOption::Tab &t : f.toBlockFormat().tabPositions())
            plain.append(QVariant(QVariantList{t.position, int(t.type), QString(t.delimiter)}));
        f.setProperty(QTextFormat::TabPositions, plain);
    }
    return formats;
}

// Reverses encodeTabs() in place; an entry that does not hold exactly three values is dropped.
static void decodeTabs(QList<QTextFormat> &formats)
{
    for (QTextFormat &f : formats) {
        if (!f.hasProperty(QTextFormat::TabPositions))
            continue;
        QList<QVariant> tabs;
        for (const QVariant &v : f.property(QTextFormat::TabPositions).toList()) {
            const QVariantList t = v.toList();
            if (t.size() != 3)
                continue;
            const QString delimiter = t[2].toString();
            tabs.append(QVariant::fromValue(QTextOption::Tab(t[0].toReal(), QTextOption::TabType(t[1].toInt()),
                                                             delimiter.isEmpty() ? QChar() : delimiter.at(0))));
        }
        f.setProperty(QTextFormat::TabPositions, tabs);
    }
}

bool save(const Runs &runs, QIODevice *out)
{
    QDataStream s(out);
    // The marker, the formats, the item count and then the items form the layout that load() reads
    // back, so the order and the integer widths must change in both functions together.
    s << quint32(0x52554e53) << encodeTabs(runs.formats) << qint64(runs.items.size());
    for (const Item &i : runs.items)
        s << quint8(i.kind) << qint32(i.format) << qint32(i.charFormat) << qint32(i.a) << qint32(i.b)
          << qint32(i.rowSpan) << qint32(i.colSpan) << i.text;
    return s.status() == QDataStream::Ok;
}

bool load(Runs *runs, QIODevice *in)
{
    // Format properties of list types are stored under their type names; make them known.
    qRegisterMetaType<QList<int>>();
    qRegisterMetaType<QList<QTextLength>>();
    QDataStream s(in);
    quint32 magic = 0;
    qint64 n = 0;
    s >> magic;
    // A wrong marker returns before *runs is touched. A stream that fails further on also gives
    // false, but may leave *runs partly filled.
    if (magic != 0x52554e53)
        return false;
    s >> runs->formats >> n;
    decodeTabs(runs->formats);
    runs->items.reserve(n);
    for (qint64 k = 0; k < n && s.status() == QDataStream::Ok; ++k) {
        Item i;
        quint8 kind;
        qint32 f, cf, a, b, rs, cs;
        s >> kind >> f >> cf >> a >> b >> rs >> cs >> i.text;
        i.kind = Item::Kind(kind);
        i.format = f;
        i.charFormat = cf;
        i.a = a;
        i.b = b;
        i.rowSpan = rs;
        i.colSpan = cs;
        runs->items.append(std::move(i));
    }
    return s.status() == QDataStream::Ok;
}

} // namespace bench
