#include "Context.h"
#include "ShownSpacing.h"

#include "rtf/Codec.h"
#include "core/Kept.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cstring>

namespace rtf::reader {
namespace {
// Whether the bytes hold a control character other than tab. Eight bytes at a time, or four:
// text rarely has one, and a block with no byte below 0x20 has none. The bytes left after the
// last whole block are looked at as a block that overlaps it: most pieces of text are short.
bool controlIn(const char *p, qsizetype from, qsizetype to)
{
    for (qsizetype j = from; j < to; ++j)
        if (uchar(p[j]) < 0x20 && p[j] != '\t')
            return true;
    return false;
}

template<typename Word>
bool mayHoldControl(const char *p)
{
    Word x;
    std::memcpy(&x, p, sizeof x);
    constexpr Word Ones = Word(0x0101010101010101ull), Highs = Word(0x8080808080808080ull);
    return ((x - Ones * 0x20) & ~x & Highs) != 0;
}

bool hasControl(QByteArrayView bytes)
{
    const char *const p = bytes.data();
    const qsizetype n = bytes.size();
    if (n < 4)
        return controlIn(p, 0, n);
    const qsizetype w = n < 8 ? 4 : 8;
    auto block = [&](qsizetype at) {
        return (w == 8 ? mayHoldControl<uint64_t>(p + at) : mayHoldControl<uint32_t>(p + at))
            && controlIn(p, at, at + w);
    };
    qsizetype i = 0;
    for (; i + w <= n; i += w)
        if (block(i))
            return true;
    return i < n && block(n - w);
}
} // namespace

void RunText::reserve(qsizetype n)
{
    const qsizetype capacity = std::max<qsizetype>(n, std::max<qsizetype>(256, m_capacity * 2));
    std::unique_ptr<char16_t[]> data(new char16_t[size_t(capacity)]);
    std::copy(m_data.get(), m_data.get() + m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
}

bool Body::word(Kw kw, const Token &)
{
    switch (kw) {
    case K_par:
        if (m_ctx.g().dest == Dest::Body)
            endParagraph(false);
        return true;
    case K_sect:
        // A section break ends the paragraph unless a paragraph mark just did. In a text box's
        // text (LibreOffice writes some there) it breaks nothing of the page's: the box keeps it.
        if (!m_pendingBreak)
            endParagraph(false);
        if (m_ctx.g().shapeLevel < 0)
            m_ctx.record.sectionBreak();
        return true;
    case K_page:
        if (m_ctx.g().shapeLevel >= 0) {
            if (!m_pendingBreak)
                endParagraph(false);
            return true;
        }
        if (m_pendingBreak) {
            m_pageBreakNext = true;
            return true;
        }
        endParagraph(true);
        return true;
    default:
        return false;
    }
}

void Body::noteText()
{
    if (!m_sawText) {
        m_sawText = true;
        m_firstTextSized = m_ctx.g().chr().sized != 0;
    }
}

bool Body::appendPlain(int codePage, QByteArrayView bytes)
{
    // Straight into the run when nothing in the bytes needs a look of its own.
    if (!m_inline.isEmpty())
        return false;
    if (hasControl(bytes))
        return false;
    if (!contextReady())
        ensureContext();
    markerPos = -1;
    noteText();
    startRun();
    const qsizetype before = m_run.size();
    if (!CodePageDecoder::widen(codePage, bytes, m_run.grow(bytes.size()))) {
        m_run.truncate(before);
        QString decoded;
        m_ctx.text.decoder().decode(codePage, bytes, decoded);
        m_run.append(decoded);
    }
    m_shown += m_run.size() - before;
    m_blockHasContent = true;
    return true;
}

// Whether ensureContext() has nothing to do: text goes on in the block, the table and the cell
// of the text before it, mostly the text of the same paragraph.
Q_ALWAYS_INLINE bool Body::contextReady() const
{
    if (m_pendingBreak || !m_blockHasContent || !m_listText.empty())
        return false;
    return Tables::level(para()) == m_ctx.tables.depth() && !m_ctx.tables.needsCell();
}

// Text in the current state goes on with the run, or starts one of its own. Inline in both
// callers: each piece of text comes through here.
Q_ALWAYS_INLINE void Body::startRun()
{
    const CharState &chr = m_ctx.g().chr();
    const int id = m_ctx.formats.id(m_ctx.g());
    const int complex = chr.complexLook() ? m_ctx.formats.complexId(chr) : id;
    if (!m_run.isEmpty() && (m_runId != id || m_runComplexId != complex))
        flushRun();
    m_runId = id;
    m_runComplexId = complex;
    m_runCs[0] = chr.csFont;
    m_runCs[1] = chr.csFs;
    m_runCs[2] = chr.csBold;
    m_runCs[3] = chr.csItalic;
    m_runRtl = chr.runType == 2;
}

bool Body::appendFast(char16_t u)
{
    const CharState &chr = m_ctx.g().chr();
    if (m_run.isEmpty() || m_pendingBreak || !m_inline.isEmpty() || !m_listText.empty() || m_ctx.formats.id(m_ctx.g()) != m_runId
        || chr.csFont != m_runCs[0] || chr.csFs != m_runCs[1] || chr.csBold != m_runCs[2] || chr.csItalic != m_runCs[3]
        || m_ctx.tables.needsCell() || Tables::level(m_ctx.g().para()) != m_ctx.tables.depth())
        return false;
    m_run.append(u);
    ++m_shown;
    return true;
}

void Body::text(QStringView s)
{
    m_shown += s.size();
    // Control characters other than tab carry nothing visible.
    QString clean;
    QStringView text = s;
    for (QChar c : s) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            for (QChar d : s)
                if (d.unicode() >= 0x20 || d == QLatin1Char('\t'))
                    clean.append(d);
            text = clean;
            break;
        }
    }
    if (text.isEmpty())
        return;
    if (m_ctx.g().dest == Dest::ListText) {
        const int id = m_ctx.formats.id(m_ctx.g());
        if (!m_listText.empty() && m_listText.back().id == id)
            m_listText.back().text.append(text);
        else
            m_listText.push_back(ListPiece{id, text.toString()});
        return;
    }
    ensureContext();
    markerPos = -1;
    if (!m_inline.isEmpty())
        placeInline(text);
    if (text.isEmpty())
        return;
    noteText();
    startRun();
    m_run.append(text);
    m_blockHasContent = true;
}

// The kept groups go on the first character of the text, which becomes a run of its own.
void Body::placeInline(QStringView &text)
{
    flushRun();
    const qsizetype n = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    QTextCharFormat f = m_ctx.formats.format(m_ctx.g());
    internal::setKeptBytes(f, RawBeforeProperty, m_inline);
    m_inline.clear();
    m_ctx.cur.insertText(text.left(n).toString(), f);
    noteShown(f);
    m_blockHasContent = true;
    text = text.mid(n);
}

// Kept groups with no character after them in the paragraph go after its last one, or, in an
// empty paragraph, on a character of their own that is written as nothing else.
void Body::inlineAtParagraphEnd()
{
    if (m_inline.isEmpty())
        return;
    flushRun();
    QTextCharFormat f;
    const QTextBlock block = m_ctx.cur.block();
    if (m_ctx.cur.position() > block.position()) {
        QTextCursor last(m_ctx.cur);
        last.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        const QByteArray before = last.charFormat().property(RawAfterProperty).toByteArray();
        internal::setKeptBytes(f, RawAfterProperty, before + m_inline);
        last.mergeCharFormat(f);
    } else {
        // A format of its own, the same whatever the state around it, so a save reads back alike.
        internal::setKeptBytes(f, RawRtfProperty, m_inline);
        m_ctx.cur.insertText(QString(QChar(0x200B)), f);
        noteShown(f);
        m_blockHasContent = true;
    }
    m_inline.clear();
}

QTextBlockFormat Body::formatOf(const ParaState &p) const
{
    const std::vector<QColor> &colors = m_ctx.docTables.colors();
    if (colors.size() != m_formatColors) {
        m_looks.fill(BuiltLook());
        m_formatColors = colors.size();
    }
    for (const BuiltLook &look : m_looks)
        if (look.valid && p.sameLook(look.state) && p.listed() == look.state.listed())
            return look.format;
    BuiltLook &look = m_looks[m_nextLook];
    m_nextLook = (m_nextLook + 1) % m_looks.size();
    look.format = blockFormat(p, colors, m_ctx.words);
    look.state = p;
    look.valid = true;
    return look.format;
}

void Body::flushRun()
{
    if (m_run.isEmpty())
        return;
    // Latin text after \ltrch, the common case, is one run whatever its complex-script words.
    if (m_runComplexId == m_runId || (!m_runRtl && !internal::hasComplexScript(m_run.view()))) {
        // Qt copies the characters into the document: a QString over the buffer is enough.
        m_ctx.cur.insertText(m_run.string(), m_ctx.formats.format(m_runId));
        noteShown(m_runId);
        m_run.truncate(0);
        return;
    }
    // Complex-script letters and the others take their own words; digits, spaces and
    // punctuation those of the run type.
    qsizetype start = 0;
    bool complex = m_runRtl;
    auto put = [&](qsizetype end) {
        if (end > start) {
            m_ctx.cur.insertText(m_run.view().mid(start, end - start).toString(),
                                 m_ctx.formats.format(complex ? m_runComplexId : m_runId));
            noteShown(complex ? m_runComplexId : m_runId);
        }
        start = end;
    };
    const QStringView run = m_run.view();
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar ch = run[i];
        const bool isComplex = internal::isComplexScript(ch.unicode()) || (!ch.isLetter() && m_runRtl);
        if (isComplex != complex) {
            put(i);
            complex = isComplex;
        }
    }
    put(m_run.size());
    m_run.truncate(0);
}

void Body::insertSpecial(const QString &text, const QTextCharFormat &fmt)
{
    flushRun();
    ensureContext();
    if (!m_inline.isEmpty()) {
        QTextCharFormat f = fmt;
        internal::setKeptBytes(f, RawBeforeProperty, m_inline);
        m_inline.clear();
        m_ctx.cur.insertText(text, f);
        noteShown(f);
        m_blockHasContent = true;
        return;
    }
    m_ctx.cur.insertText(text, fmt);
    noteShown(fmt);
    m_blockHasContent = true;
}

const ParaState &Body::para() const
{
    const std::vector<Group> &groups = m_ctx.groups;
    for (size_t i = groups.size(); i-- > 1;) {
        if (groups[i].owns & OwnsListText)
            return groups[i - 1].para();
        if (groups[i].dest != Dest::ListText)
            break;
    }
    return groups.back().para();
}

void Body::ensureContext()
{
    const ParaState &para = this->para();
    const int level = Tables::level(para);
    Tables &tables = m_ctx.tables;
    if (level != tables.depth()) {
        flushRun();
        // A table boundary is itself a paragraph boundary, but an empty paragraph ended just
        // before a table is one of its own: where it opens a cell or the document, the block
        // Qt keeps before the table would otherwise take it for the table's place.
        if (m_pendingBreak && level > tables.depth() && m_ctx.cur.block().length() == 1) {
            QTextBlockFormat bf;
            bf.setProperty(EmptyParagraphProperty, true);
            m_ctx.cur.mergeBlockFormat(bf);
        }
        m_pendingBreak = false;
        tables.setLevel(level);
    }
    if (tables.needsCell())
        tables.positionCell();
    if (m_pendingBreak) {
        flushRun();
        m_pendingBreak = false;
        QTextBlockFormat bf = formatOf(para);
        if (m_pageBreakNext)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakNext = false;
        m_blockPageBreak = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        const int markId = m_ctx.formats.id(m_ctx.g());
        m_blockBottom = bf.bottomMargin();
        forgetTallest();
        if (m_ctx.shown) {
            // Shown as its text will most likely be, in the font it starts with.
            m_shownRatio = lineOf(markId).second;
            bf = shown(bf);
        }
        m_ctx.cur.insertBlock(bf, m_ctx.formats.format(markId));
        m_ctx.record.paragraphMade(m_ctx.cur.block());
        m_blockState = para;
        m_blockHasContent = false;
        m_brokeAny = true;
    }
    if (!m_blockHasContent) {
        m_contentSb = para.sb;
        m_contentSa = para.sa;
    }
    if (!m_listText.empty())
        placeListText();
}

void Body::placeListText()
{
    flushRun();
    settleListText(false);  // an earlier paragraph's, had it not been settled
    const bool held = m_ctx.lists.drawsList(endingLook(para()));
    if (!held)
        m_ctx.lists.listTextStarts(m_ctx.cur.position(), m_ctx.cur.blockNumber());
    // A number's text counts for the line only while it stays: a list drawn by Qt drops it.
    const std::pair<qreal, qreal> content{m_tallestSize, m_tallestRatio};
    for (const ListPiece &piece : m_listText) {
        if (!held)
            m_ctx.cur.insertText(piece.text, m_ctx.formats.format(piece.id));
        noteShown(piece.id);
    }
    m_listTallest = {m_tallestSize, m_tallestRatio};
    std::tie(m_tallestSize, m_tallestRatio) = content;
    if (held) {
        m_heldListText = std::move(m_listText);
        m_heldAt = m_ctx.cur.position();
    } else {
        m_ctx.lists.listTextEnds(m_ctx.cur.position());
    }
    m_listText.clear();
    m_blockHasContent = true;
}

void Body::settleListText(bool listDrawn)
{
    if (listDrawn)
        m_ctx.lists.removeListText();  // put in before the paragraph's list was known
    if (m_heldListText.empty())
        return;
    if (!listDrawn) {
        QTextCursor c(m_ctx.cur);
        c.setPosition(std::clamp(m_heldAt, 0, m_ctx.doc->characterCount() - 1));
        for (const ListPiece &piece : m_heldListText)
            c.insertText(piece.text, m_ctx.formats.format(piece.id));
    }
    m_heldListText.clear();
    m_heldAt = -1;
}

// An empty paragraph's height comes from its mark's format, which the writer gives back.
void Body::formatEmptyMark()
{
    // A list item with nothing after its number is empty too: the number goes.
    const bool onlyListText = m_heldListText.empty() ? m_ctx.lists.onlyListText(m_ctx.cur)
                                                     : m_ctx.cur.block().length() == 1;
    if (m_blockHasContent ? !onlyListText : m_ctx.cur.block().length() != 1)
        return;
    const QTextCharFormat mark = m_ctx.formats.format(m_ctx.g());
    // A cell's first paragraph keeps its mark in the cell's own format: only the mark's look
    // goes there, beside the cell's words and borders.
    if (QTextTable *table = m_ctx.tables.innermost()) {
        QTextTableCell cell = table->cellAt(m_ctx.cur.position());
        if (cell.isValid() && m_ctx.doc->findBlock(cell.firstPosition()) == m_ctx.cur.block()) {
            QTextCharFormat f = cell.format();
            internal::setMarkLook(f, mark);
            cell.setFormat(f);
            return;
        }
    }
    m_ctx.cur.setBlockCharFormat(mark);
}

void Body::startBlock()
{
    m_blockHasContent = false;
    m_blockState = ParaState();
    m_blockPageBreak = false;
    m_flowAfter = 0;
    m_blockBottom = -1;
    m_shownRatio = -1;
    forgetTallest();
}

const std::pair<qreal, qreal> &Body::lineOf(int formatId)
{
    if (size_t(formatId) >= m_lineOfId.size())
        m_lineOfId.resize(size_t(formatId) + 1, {-2, 1});
    std::pair<qreal, qreal> &line = m_lineOfId[size_t(formatId)];
    if (line.first < -1) {
        const QTextCharFormat &f = m_ctx.formats.format(formatId);
        line = {f.fontPointSize(), singleLineRatio(f.font())};
    }
    return line;
}

void Body::forgetTallest()
{
    m_tallestSize = -1;
    m_tallestRatio = 1;
    m_listTallest = {-1, 1};
}

void Body::noteShown(int formatId)
{
    if (!m_ctx.shown)
        return;
    const std::pair<qreal, qreal> &line = lineOf(formatId);
    if (line.first > m_tallestSize) {
        m_tallestSize = line.first;
        m_tallestRatio = line.second;
    }
}

void Body::noteShown(const QTextCharFormat &f)
{
    if (!m_ctx.shown || f.isImageFormat() || f.fontPointSize() <= m_tallestSize)
        return;
    m_tallestSize = f.fontPointSize();
    m_tallestRatio = singleLineRatio(f.font());
}

QTextBlockFormat Body::shown(const QTextBlockFormat &bf)
{
    // The same few looks come again and again: one format object each is hashed once by Qt.
    for (const ShownLook &look : m_shownLooks)
        if (look.valid && look.after == m_flowAfter && look.ratio == m_shownRatio && look.file == bf)
            return look.shown;
    ShownLook &look = m_shownLooks[m_nextShown];
    m_nextShown = (m_nextShown + 1) % m_shownLooks.size();
    look = {bf, shownFormat(bf, m_flowAfter, m_shownRatio), m_flowAfter, m_shownRatio, true};
    return look.shown;
}

qreal Body::tallestRatio() const
{
    if (m_listTallest.first >= 0 && m_listTallest.first >= m_tallestSize)
        return m_listTallest.second;
    return m_tallestSize >= 0 ? m_tallestRatio : singleLineRatio(m_ctx.cur.block().charFormat().font());
}

// The paragraph ends: it is shown with the ratio of its tallest text, which its start guessed.
void Body::showSpacing()
{
    const qreal ratio = tallestRatio();
    if (ratio != m_shownRatio) {
        const QTextBlockFormat now = m_ctx.cur.blockFormat();
        const QTextBlockFormat shown = shownFormat(now, m_flowAfter, ratio);
        if (!(shown == now))
            m_ctx.cur.setBlockFormat(shown);
        if (m_blockBottom < 0)
            m_blockBottom = now.bottomMargin();
    }
    if (m_blockBottom < 0)
        m_blockBottom = m_ctx.cur.blockFormat().bottomMargin();
    m_flowAfter = m_blockBottom;
    m_shownRatio = ratio;
    forgetTallest();
}

void Body::finishParagraphFormat(const ParaState &p)
{
    ++m_paraSerial;
    m_carried.reset();
    inlineAtParagraphEnd();
    if (!p.sameLook(m_blockState) || m_blockState.pagebb != p.pagebb) {
        QTextBlockFormat bf = formatOf(p);
        if (m_blockPageBreak)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_blockBottom = bf.bottomMargin();
        m_shownRatio = -1;
        // A number's text may yet go, and the line with it: then shown once that is known.
        if (m_ctx.shown && m_listTallest.first < 0) {
            m_shownRatio = tallestRatio();
            bf = shown(bf);
        }
        m_ctx.cur.setBlockFormat(bf);
        m_blockState = p;
    }
    // Kept as late only from nothing to something, which a file can say again the same way.
    if (m_blockHasContent) {
        const int late = (p.sb && !m_contentSb ? LateBefore : 0) | (p.sa && !m_contentSa ? LateAfter : 0);
        if (late) {
            QTextBlockFormat bf;
            bf.setProperty(LateSpacingProperty, late);
            m_ctx.cur.mergeBlockFormat(bf);
        }
    }
    QTextBlock block = m_ctx.cur.block();
    QTextList *list = m_ctx.lists.listFor(p);
    settleListText(list);
    if (list) {
        m_listTallest = {-1, 1};  // its text is gone: Qt draws the list
        const QTextBlockFormat shown = m_ctx.lists.labelledFormat(list, p);
        if (block.textList() != list) {
            if (block.textList())
                block.textList()->remove(block);
            // Into the list and labelled by one change of the paragraph's format, not two.
            QTextBlockFormat f = block.blockFormat();
            f.merge(shown);
            f.setObjectIndex(list->objectIndex());
            m_ctx.cur.setBlockFormat(f);
        } else if (!shown.properties().isEmpty()) {
            m_ctx.cur.mergeBlockFormat(shown);
        }
    } else if (block.textList()) {
        block.textList()->remove(block);
    }
    m_ctx.lists.forgetListText();
    if (m_ctx.shown)
        showSpacing();
}

void Body::groupClosing(const Group &closing, Group &outer)
{
    if (m_carried || closing.paraSetIn != m_paraSerial || closing.dest != Dest::Body
        || outer.dest != Dest::Body || closing.shapeLevel >= 0 || closing.shapeInst)
        return;
    const ParaState &a = closing.para(), &b = outer.para();
    if (!a.sameLook(b) || a.ls != b.ls || a.ilvl != b.ilvl || a.pnKind != b.pnKind)
        m_carried = a;
}

ParaState Body::endingLook(const ParaState &p) const
{
    if (!m_carried)
        return p;
    // Where the paragraph sits stays the mark's: the table it ends in is already made.
    ParaState look = *m_carried;
    look.intbl = p.intbl;
    look.itap = p.itap;
    return look;
}

void Body::endParagraph(bool pageBreak)
{
    ensureContext();
    flushRun();
    formatEmptyMark();
    const ParaState p = endingLook(m_ctx.g().para());
    finishParagraphFormat(p);
    m_ctx.lists.paragraphEnded(p);
    m_pendingBreak = true;
    m_blockHasContent = false;
    if (pageBreak)
        m_pageBreakNext = true;
}

void Body::finish()
{
    flushRun();
    if (!m_pendingBreak)
        inlineAtParagraphEnd();
    if (m_ctx.whole) {
        // The final paragraph mark of a document makes no empty paragraph.
        if (m_blockHasContent || !m_pendingBreak)
            finishParagraphFormat(finalPara);
        m_pendingBreak = false;
    }
}

} // namespace rtf::reader
