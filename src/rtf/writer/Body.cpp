// Paragraphs, their runs and the fields around them.
#include "Writer.h"

#include "core/Kept.h"
#include "rtf/ListPieces.h"
#include "rtf/Units.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <algorithm>

#include <cstring>

namespace rtf::writer {

bool Writer::inRange(const QTextBlock &b) const
{
    if (m_whole)
        return true;
    return intersects(b.position(), b.position() + b.length());
}

void Writer::writeFrame(QTextFrame *frame, int level)
{
    std::vector<QTextFrame::iterator> items;
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it)
        items.push_back(it);
    writeItems(items, level, false);
}

void Writer::writeItems(const std::vector<QTextFrame::iterator> &items, int level, bool cell)
{
    const size_t n = items.size();
    auto isTable = [&](size_t i) {
        return i < n && qobject_cast<QTextTable *>(items[i].currentFrame()) != nullptr;
    };
    // Whether item i starts a section: a paragraph or a table may.
    auto startsSection = [&](size_t i) {
        if (i >= n)
            return false;
        if (QTextFrame *f = items[i].currentFrame())
            return qobject_cast<QTextTable *>(f) && f->frameFormat().hasProperty(SectionProperty);
        return items[i].currentBlock().blockFormat().hasProperty(SectionProperty);
    };
    auto writeSectionStart = [&](const QTextFormat &f) {
        closeFieldsTo({});
        if (!m_afterSect)
            word("sect");
        word("sectd");
        words(f.property(SectionProperty).toByteArray());
        newline();
        // Its headers and footers, where the file gave them.
        m_out.append(f.property(SectionBandsProperty).toByteArray());
    };
    const size_t fieldsOpen = m_openFields.size();
    // The fields a paragraph's text begins in, found once: as the next paragraph's while
    // writing the one before, then as its own.
    FieldChain nextFirst;
    bool haveNext = false;
    for (size_t i = 0; i < n; ++i) {
        const bool carried = haveNext;
        haveNext = false;
        QTextFrame *child = items[i].currentFrame();
        if (child) {
            // A table is never inside a field's result.
            closeFieldsTo({});
            if (auto *table = qobject_cast<QTextTable *>(child)) {
                if (m_whole && level == 0 && startsSection(i))
                    writeSectionStart(table->format());
                m_afterPar = m_afterSect = false;
                if (m_whole || intersects(table->firstPosition() - 1, table->lastPosition() + 1))
                    writeTable(table, level + 1);
            } else {
                m_afterPar = m_afterSect = false;
                writeFrame(child, level);
            }
            continue;
        }
        const QTextBlock block = items[i].currentBlock();
        if (!block.isValid() || !inRange(block))
            continue;
        const bool last = i + 1 == n;
        // Blocks that only hold a table's place in the document are not paragraphs of it.
        if (block.length() == 1 && !block.blockFormat().boolProperty(EmptyParagraphProperty)) {
            if (i == 0 && isTable(i + 1))
                continue;
            if (!cell && last && i > 0 && isTable(i - 1))
                continue;
            // A document with nothing in its body has no paragraph: its one block is Qt's own.
            // Written as \par it would give the file a paragraph it did not have, and
            // LibreOffice draws a body-less file's headers only once it has one.
            if (m_whole && level == 0 && n == 1 && !block.blockFormat().hasProperty(SectionProperty)
                && !block.blockFormat().hasProperty(KeptWordsProperty))
                continue;
        }
        const char *terminator = nullptr;
        if (cell && last) {
            terminator = level > 1 ? "nestcell" : "cell";
        } else {
            const bool markInRange = m_whole || block.position() + block.length() - 1 < m_end;
            if (markInRange)
                terminator = "par";
            // The last paragraph of a section ends with the section's mark; an empty one keeps
            // its own, since a section mark right after a paragraph mark makes no paragraph.
            if (markInRange && m_whole && level == 0 && !cell && block.length() > 1 && startsSection(i + 1))
                terminator = "sect";
        }
        if (writeShapeOnly(block))
            continue;
        const QTextBlockFormat bf = block.blockFormat();
        if (m_whole && level == 0 && bf.hasProperty(SectionProperty))
            writeSectionStart(bf);
        // A page break before a paragraph follows the mark of the one before it, unless the
        // paragraph's own \pagebb came with it.
        if (m_afterPar && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            && !bf.property(KeptWordsProperty).toByteArray().contains("\\pagebb"))
            word("page");
        const FieldChain first = carried ? std::move(nextFirst) : firstFieldChain(block);
        nextFirst.clear();
        if (i + 1 < n && !items[i + 1].currentFrame()) {
            nextFirst = firstFieldChain(items[i + 1].currentBlock());
            haveNext = true;
        }
        writeBlock(block, level, terminator, first, nextFirst);
        m_afterPar = terminator && !std::strcmp(terminator, "par");
        m_afterSect = terminator && !std::strcmp(terminator, "sect");
    }
    // Fields opened here end here.
    if (m_openFields.size() > fieldsOpen)
        closeFieldsTo(FieldChain(m_openFields.begin(), m_openFields.begin() + qsizetype(fieldsOpen)));
}

void Writer::writeParagraphProps(const QTextBlock &block, int level, bool listText)
{
    const QTextBlockFormat bf = internal::fileFormat(block.blockFormat());
    word("pard");
    if (level > 0) {
        word("intbl");
        if (level > 1)
            word("itap", level);
    }
    // The direction comes before the alignment: LibreOffice reads \ql and \qr by the direction
    // in force when it meets them.
    if (bf.layoutDirection() == Qt::RightToLeft)
        word("rtlpar");
    else if (m_rtlSections)
        word("ltrpar");  // a right-to-left section's paragraphs are right to left unless told
    const uint32_t sets = writeParagraphStyle(bf);
    writeAlignment(bf, sets);
    QTextList *list = block.textList();
    writeIndents(bf, list, sets);
    writeSpacing(bf, sets);
    writeTabs(bf);
    // A page break with no paragraph mark before it to follow is the paragraph's own.
    if (!m_afterPar && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        && !bf.property(KeptWordsProperty).toByteArray().contains("\\pagebb"))
        word("pagebb");
    if (listText && list && (m_whole || block.position() >= m_start))
        writeListText(block, list);
}

uint32_t Writer::writeParagraphStyle(const QTextBlockFormat &bf)
{
    const QByteArray kept = bf.property(KeptWordsProperty).toByteArray();
    int style = styleOf(kept);
    // LibreOffice keeps a table paragraph in the style of the one before it unless told
    // otherwise: a paragraph without a style after one with a style names the default one,
    // whose look a reader then lays under it like any style's.
    if (style < 0 && m_lastStyle > 0) {
        word("s", 0);
        style = 0;
    }
    m_lastStyle = std::max(0, style);
    words(kept);
    using S = StyleSheet;
    const uint32_t styleSets = style >= 0 ? m_styles.sets(style) : 0;
    // A paragraph with a style starts from the style's look: in files read so, what the style
    // sets is given again as the paragraph has it, defaults too, characters included. Other
    // files' paragraphs go as they came, but LibreOffice lays their style's look under them,
    // the default style's when they name none (a right-aligned Normal): what the paragraph
    // stated at its default where the style sets it is stated again, and what the style sets
    // of the characters, for the runs.
    const uint32_t stated = uint32_t(bf.intProperty(StatedDefaultsProperty));
    const uint32_t sets = m_styleLooks ? styleSets : stated ? stated & m_styles.sets(std::max(style, 0)) : 0;
    forgetState(m_styleLooks ? styleSets : style > 0 ? styleSets & S::CharacterSets : 0);
    return sets;
}

void Writer::writeAlignment(const QTextBlockFormat &bf, uint32_t sets)
{
    using S = StyleSheet;
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        word("qj");
    else if (a & Qt::AlignHCenter)
        word("qc");
    else if (a & (Qt::AlignRight))
        word("qr");
    else if (sets & S::SetsAlign)
        word("ql");
}

// A list paragraph's indents are its own or its list's; the list goes by its number.
void Writer::writeIndents(const QTextBlockFormat &bf, QTextList *list, uint32_t sets)
{
    using S = StyleSheet;
    if (list) {
        const QTextListFormat lf = list->format();
        const int indent = std::clamp(lf.indent(), 1, 9);
        const QList<int> own = bf.property(ListIndentsProperty).value<QList<int>>();
        if (own.size() == 2) {
            // The indents the file gave the paragraph, not the list's own.
            word("fi", own[1]);
            word("li", own[0]);
        } else {
            word("fi", -360);
            word("li", 720 * indent);
        }
        if (!m_listTable.isEmpty() && lf.hasProperty(ListOverrideProperty)) {
            // A list the file defined keeps its numbers in the kept list table.
            word("ls", lf.intProperty(ListOverrideProperty));
            word("ilvl", lf.intProperty(ListLevelProperty));
        } else {
            // The pieces of a long list are one list.
            QTextList *whole = const_cast<QTextList *>(wholeList(list));
            int id = m_listIds.value(whole, -1);
            if (id < 0) {
                m_lists.append(whole);
                id = int(m_lists.size() - 1);
                m_listIds.insert(whole, id);
            }
            word("ls", m_maxLs + id + 1);
            word("ilvl", 0);
        }
    } else {
        if (int v = twips(bf.leftMargin()); v || (sets & S::SetsLeft))
            word("li", v);
        if (int v = twips(bf.textIndent()); v || (sets & S::SetsFirst))
            word("fi", v);
    }
}

void Writer::writeSpacing(const QTextBlockFormat &bf, uint32_t sets)
{
    using S = StyleSheet;
    if (int v = twips(bf.rightMargin()); v || (sets & S::SetsRight))
        word("ri", v);
    const int late = bf.intProperty(LateSpacingProperty);
    if (int v = twips(bf.topMargin()); (v || (sets & S::SetsBefore)) && !(late & LateBefore))
        word("sb", v);
    if (int v = twips(bf.bottomMargin()); (v || (sets & S::SetsAfter)) && !(late & LateAfter))
        word("sa", v);
    const bool spaced = bf.hasProperty(QTextFormat::LineHeightType)
        && bf.lineHeightType() != QTextBlockFormat::SingleHeight
        && !(bf.lineHeightType() == QTextBlockFormat::ProportionalHeight
             && (std::lround(bf.lineHeight()) == 100 || bf.lineHeight() <= 0));
    if ((sets & S::SetsSpacing) && !spaced) {
        word("sl", 0);
        word("slmult", 0);
    }
    if (bf.hasProperty(QTextFormat::LineHeightType)) {
        const double h = bf.lineHeight();
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (std::lround(h) != 100 && h > 0) {
                word("sl", int(std::lround(h * 240 / 100.0)));
                word("slmult", 1);
            }
            break;
        case QTextBlockFormat::MinimumHeight:
            word("sl", twips(h));
            word("slmult", 0);
            break;
        case QTextBlockFormat::FixedHeight:
            word("sl", -twips(h));
            word("slmult", 0);
            break;
        default:
            break;
        }
    }
}

void Writer::writeTabs(const QTextBlockFormat &bf)
{
    const QList<int> leaders = bf.property(TabLeadersProperty).value<QList<int>>();
    const QList<QTextOption::Tab> tabs = bf.tabPositions();
    for (qsizetype k = 0; k < tabs.size(); ++k) {
        const QTextOption::Tab &t = tabs[k];
        const int leader = k < leaders.size() ? leaders[k] : 0;
        if (leader > 0 && leader < int(std::size(internal::TabLeaderWords)))
            word(internal::TabLeaderWords[leader]);
        if (t.type == QTextOption::RightTab)
            word("tqr");
        else if (t.type == QTextOption::CenterTab)
            word("tqc");
        else if (t.type == QTextOption::DelimiterTab)
            word("tqdec");
        word("tx", twips(t.position));
    }
}

void Writer::writeListText(const QTextBlock &block, QTextList *list)
{
    // The number as text, for readers without lists; ours drops it.
    open();
    word("listtext");
    const QTextListFormat::Style style = list->format().style();
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare;
    const QString item = bullet ? QString() : listItemText(block);
    if (style == QTextListFormat::ListStyleUndefined) {
        // A level with no number (LibreOffice's headings) has nothing before the tab.
    } else if (item.isEmpty()) {
        word("bullet");
    } else {
        text(item);
    }
    word("tab");
    close();
}

void Writer::writeImage(const QTextFragment &, const QTextImageFormat &fmt)
{
    const QString name = fmt.name();
    QByteArray data = fmt.property(PictDataProperty).toByteArray();
    int kind = fmt.property(PictKindProperty).toInt();
    QImage img;
    // Only pictures the document carries are written; nothing is fetched from a name.
    if (name.startsWith(QLatin1String(internal::PictScheme) + QLatin1Char(':'))) {
        const QVariant res = m_doc->resource(QTextDocument::ImageResource, QUrl(name));
        img = res.value<QImage>();
    }
    if (data.isEmpty() || (kind != 1 && kind != 2)) {
        if (img.isNull())
            return;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        kind = 1;
    }
    const int pw = img.isNull() ? 0 : img.width();
    const int ph = img.isNull() ? 0 : img.height();
    const int gw = fmt.width() > 0 ? twips(fmt.width()) : twips(pw);
    const int gh = fmt.height() > 0 ? twips(fmt.height()) : twips(ph);
    open();
    word("pict");
    word(kind == 2 ? "jpegblip" : "pngblip");
    word("picw", pw);
    word("pich", ph);
    word("picwgoal", gw);
    word("pichgoal", gh);
    static const char hex[] = "0123456789abcdef";
    QByteArray h;
    h.reserve(data.size() * 2 + data.size() / 64 + 2);
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i % 64 == 0)
            h.append('\n');
        const uchar b = uchar(data[i]);
        h.append(hex[b >> 4]).append(hex[b & 15]);
    }
    m_out.append(h);
    close();
}

bool Writer::writeShapeOnly(const QTextBlock &block)
{
    // An empty paragraph of a written shape's text (a text box's empty cell) is the shape's.
    if (block.length() <= 1)
        return m_shapeWritten && block.charFormat().boolProperty(ShapeTextProperty);
    QByteArray raws;
    bool text = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const RunInfo &info = runInfo(frag);
        if (!info.shape)
            return false;
        text = text || !info.image;
        if (m_whole || frag.position() >= m_start)
            raws.append(info.rawBefore);
    }
    if (raws.isEmpty() && !m_shapeWritten)
        return false;  // the shape began before the selection: its text is written as text
    if (!text)
        return false;  // a picture shape alone in a paragraph of the body: the paragraph stays
    closeFieldsTo({});
    m_out.append(raws);
    if (!raws.isEmpty())
        newline();
    m_shapeWritten = true;
    return true;
}

FieldChain Writer::fieldChain(const KeptField *field) const
{
    FieldChain chain;
    // A parent is made before its children, so the walk ends; the bound keeps it short.
    for (const KeptField *f = field; f && chain.size() < 64; f = f->parent.get())
        chain.insert(chain.begin(), f);
    return chain;
}

bool Writer::closeFieldsTo(const FieldChain &chain)
{
    size_t keep = 0;
    while (keep < m_openFields.size() && keep < chain.size() && m_openFields[keep] == chain[keep])
        ++keep;
    if (keep == m_openFields.size())
        return false;
    while (m_openFields.size() > keep) {
        close();
        close();
        m_state = m_fieldSaved.back();
        m_openFields.pop_back();
        m_fieldSaved.pop_back();
    }
    return true;
}

void Writer::openFields(const FieldChain &chain)
{
    for (size_t k = m_openFields.size(); k < chain.size(); ++k) {
        m_fieldSaved.push_back(m_state);
        m_openFields.push_back(chain[k]);
        open();
        word("field");
        m_out.append(chain[k]->instruction);
        m_space = false;
        open();
        word("fldrslt");
        m_space = true;
    }
}

void Writer::writeRunText(const QTextFragment &frag, const RunInfo &info, QStringView part)
{
    if (!info.raw.isEmpty()) {
        m_out.append(info.raw);
        m_space = false;
        return;
    }
    if (info.image) {
        const QTextImageFormat imf = frag.charFormat().toImageFormat();
        for (qsizetype k = 0; k < part.size(); ++k)
            writeImage(frag, imf);
        return;
    }
    text(part);
}

FieldChain Writer::firstFieldChain(const QTextBlock &block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.isValid() && (m_whole || intersects(frag.position(), frag.position() + frag.length())))
            return fieldChain(runInfo(frag).field);
    }
    return {};
}

void Writer::writeBlock(const QTextBlock &block, int level, const char *terminator,
                        const FieldChain &first, const FieldChain &next)
{
    // Fields that end before this paragraph close before its words, which their groups
    // would otherwise take back.
    closeFieldsTo(first);
    const size_t openBefore = m_openFields.size();
    writeParagraphProps(block, level, true);
    // Digits and punctuation in a Hebrew or right-to-left paragraph take the complex-script look.
    const bool complexBlock = block.blockFormat().layoutDirection() == Qt::RightToLeft
        || internal::hasComplexScript(block.text());
    QString openHref;
    RunState beforeLink;
    auto closeLink = [&] {
        if (openHref.isNull())
            return;
        close();
        close();
        close();
        m_state = beforeLink;
        openHref = QString();
    };
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        int from = frag.position(), to = from + frag.length();
        if (!m_whole) {
            from = std::max(from, m_start);
            to = std::min(to, m_end);
            if (from >= to)
                continue;
        }
        const RunInfo &info = runInfo(frag);
        if (info.shape) {
            // The kept shape goes where its text began; the text itself is the shape's. A
            // selection that begins inside the text takes the text alone.
            if (!info.rawBefore.isEmpty() && frag.position() >= from) {
                setState(info.state);  // the shape's anchor reads with the look it had
                m_out.append(info.rawBefore);
                m_space = false;
                m_shapeWritten = true;
                continue;
            }
            if (m_shapeWritten)
                continue;
        } else {
            m_shapeWritten = false;
        }
        // A link the file gave as a field goes back as that field; others are made here.
        const QString href = info.field ? QString() : info.href;
        if (href != openHref)
            closeLink();
        const FieldChain chain = fieldChain(info.field);
        if (closeFieldsTo(chain)) {
            // The paragraph's words went with the field's groups: they are given again.
            writeParagraphProps(block, level, false);
        }
        // A field's result takes its look from where the field starts: LibreOffice makes some
        // results (SEQ, PAGE) anew in that look.
        if (chain.size() > m_openFields.size() && !info.shape)
            setState(info.state);
        openFields(chain);
        if (href != openHref && !href.isEmpty()) {
            beforeLink = m_state;
            openHref = href;
            openLink(href);
        }
        writeRun(frag, info, from, to, complexBlock);
    }
    closeLink();
    if (terminator)
        writeParagraphEnd(block, terminator, openBefore, next);
    newline();
}

// A link made in the editor, as the field a word processor writes for it.
void Writer::openLink(const QString &href)
{
    QString url = href;
    url.replace(QLatin1Char('"'), QLatin1String("%22"));
    url.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    open();
    word("field");
    open();
    word("*");
    word("fldinst");
    open();
    text(QStringLiteral("HYPERLINK \"") + url + QLatin1Char('"'));
    close();
    close();
    open();
    word("fldrslt");
    open();
}

// The part [from, to) of a run, with its kept groups around it.
void Writer::writeRun(const QTextFragment &frag, const RunInfo &info, int from, int to, bool complexBlock)
{
    if (!info.rawBefore.isEmpty()) {
        m_out.append(info.rawBefore);
        m_space = false;
    }
    const QString t = frag.text();
    const QStringView part = QStringView(t).mid(from - frag.position(), to - from);
    // Digits and punctuation among complex-script text are drawn with its words.
    const bool complex = internal::hasComplexScript(part)
        || (complexBlock && std::none_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); }));
    RunState state = info.state;
    if (const int font = fontForText(state.font, part); font != state.font) {
        state.font = font;
        state.dbch = m_eastAsianFonts.contains(font) ? 1 : 0;
    }
    if (!info.kept.isEmpty()) {
        // Words the view does not show stay with their run, in a group of its own.
        const RunState saved = m_state;
        open();
        words(info.kept);
        setState(state, complex);
        writeRunText(frag, info, part);
        close();
        m_state = saved;
    } else {
        setState(state, complex);
        writeRunText(frag, info, part);
    }
    if (!info.rawAfter.isEmpty() && to == frag.position() + frag.length()) {
        m_out.append(info.rawAfter);
        m_space = false;
    }
}

// The paragraph's mark: the fields that end with the paragraph, the mark's own look, and the
// spacing given after the text.
void Writer::writeParagraphEnd(const QTextBlock &block, const char *terminator, size_t openBefore,
                               const FieldChain &next)
{
    // A field that began in this paragraph and goes no further ends before its mark; one that
    // began before keeps the mark inside, since closing it would take the paragraph's words.
    if (m_openFields.size() > openBefore) {
        size_t keep = openBefore;
        while (keep < m_openFields.size() && keep < next.size() && m_openFields[keep] == next[keep])
            ++keep;
        closeFieldsTo(FieldChain(m_openFields.begin(), m_openFields.begin() + qsizetype(keep)));
    }
    // An empty paragraph's mark carries its own character format (its height comes from it),
    // never raised or lowered: LibreOffice drops a paragraph whose mark is, text and all.
    if (block.length() == 1) {
        RunState mark = runInfo(block.charFormatIndex(), block.charFormat()).state;
        mark.valign = 0;
        setState(mark);
    }
    if (m_state.valign != 0) {
        word("nosupersub");
        m_state.valign = 0;
    }
    const QTextBlockFormat bf = internal::fileFormat(block.blockFormat());
    const int late = bf.intProperty(LateSpacingProperty);
    if (late & LateBefore)
        word("sb", twips(bf.topMargin()));
    if (late & LateAfter)
        word("sa", twips(bf.bottomMargin()));
    word(terminator);
}

} // namespace rtf::writer
