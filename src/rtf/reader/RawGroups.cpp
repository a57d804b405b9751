#include "Context.h"

#include "rtf/Codec.h"
#include "KeptWords.h"
#include "core/Kept.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

namespace rtf::reader {

bool RawGroups::word(Kw kw, const Token &t)
{
    Group &gr = m_ctx.g();
    switch (kw) {
    case K_shp:
        // A shape of a group (\shpgrp) reads its own instructions: its text box shows too.
        if (gr.keptShape && gr.shapeInst && gr.dest == Dest::Drop && gr.shapeLevel < 0) {
            gr.shapeInst = false;
            return true;
        }
        m_shapeTextShown = false;
        // The whole shape is kept; what it shows is marked as its own, not the body's.
        if (gr.dest == Dest::Body && m_shapeStart < 0) {
            // A shape that opens a table cell starts in that cell, not where the last one ended.
            if (m_ctx.tables.needsCell() || Tables::level(m_ctx.body.para()) != m_ctx.tables.depth())
                m_ctx.body.ensureContext();
            m_ctx.body.flushRun();
            gr.owns |= OwnsShape;
            gr.dest = Dest::Drop;
            gr.keptShape = true;
            m_shapeStart = m_ctx.cur.position();
            m_shapePlace = m_ctx.body.place();
        }
        return true;
    case K_shpinst:
        // Only a text box's text is shown; the rest of the shape is read and dropped.
        if (gr.dest == Dest::Body || (gr.keptShape && !gr.shapeInst && gr.dest == Dest::Drop)) {
            m_ctx.body.flushRun();
            gr.dest = Dest::Drop;
            gr.shapeInst = true;
        } else {
            m_ctx.skipGroup();
        }
        return true;
    case K_shptxt:
        if (gr.dest == Dest::Drop && gr.shapeInst && gr.shapeLevel < 0) {
            gr.dest = Dest::Body;
            gr.shapeLevel = m_ctx.tables.depth();
            ParaState &para = gr.changePara();
            para = ParaState();
            para.intbl = gr.shapeLevel > 0;
            para.itap = gr.shapeLevel;
            m_shapeTextShown = true;
        } else {
            m_ctx.skipGroup();
        }
        return true;
    case K_pict:
        // A picture shape shows its picture (the first in its instructions) where it stands,
        // as a text box shows its text; the copy for readers without shapes is then skipped.
        if (gr.dest == Dest::Drop && gr.shapeInst && gr.shapeLevel < 0 && !m_shapeTextShown && m_shapeStart >= 0) {
            gr.dest = Dest::Body;
            gr.shapePicture = true;
            m_shapeTextShown = true;
        }
        return false;
    case K_shprslt:
        // The copy of a shape for readers without shapes: skipped once its text was shown.
        if (gr.keptShape && !gr.shapeInst && gr.dest == Dest::Drop)
            gr.dest = Dest::Body;
        if (m_shapeTextShown && gr.dest == Dest::Body) {
            m_shapeTextShown = false;
            m_ctx.skipGroup();
        }
        return true;
    // Inside a shape kept whole, these go back with the shape's bytes: kept here as well, they
    // would be written twice.
    case K_info:
        if (m_ctx.whole && !gr.keptShape)
            keep(&m_info);
        else
            m_ctx.skipGroup();
        return true;
    case K_rawdest:
        if (m_ctx.whole && !gr.keptShape)
            keepBand();
        else
            m_ctx.skipGroup();
        return true;
    case K_footnote:
        if (gr.dest == Dest::Body)
            keep(nullptr);
        else
            m_ctx.skipGroup();
        return true;
    case K_inlineGroup: {
        // Bookmarks, comments and index entries stay at their place in the text.
        const bool body = gr.dest == Dest::Body;
        const QByteArray raw = m_ctx.takeGroup();
        if (body && !raw.isEmpty())
            m_ctx.body.keepInline(raw);
        return true;
    }
    case K_inlineWord:
        if (gr.dest == Dest::Body)
            m_ctx.body.keepInline(wordText(t) + ' ');
        return true;
    case K_chftn:
        if (gr.dest == Dest::Body) {
            Body &body = m_ctx.body;
            body.flushRun();
            body.ensureContext();
            const int pos = m_ctx.cur.position();
            QTextCharFormat f = m_ctx.formats.format(gr);
            f.setProperty(RawRtfProperty, QByteArray("\\chftn "));
            body.insertSpecial(QString::number(nextFootnote()), f);
            body.markerPos = pos;
        }
        return true;
    default:
        return false;
    }
}

// Footnote marks count on from the marks before the first one read: a paste numbers its marks
// after those of the text before it.
int RawGroups::nextFootnote()
{
    if (m_footnotes < 0) {
        m_footnotes = 0;
        if (!m_ctx.whole) {
            const int end = m_ctx.cur.position();
            for (QTextBlock b = m_ctx.doc->begin(); b.isValid() && b.position() < end; b = b.next())
                for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                    const QTextFragment f = it.fragment();
                    if (f.isValid() && f.position() < end
                        && f.charFormat().property(RawRtfProperty).toByteArray().startsWith("\\chftn"))
                        ++m_footnotes;
                }
        }
    }
    return ++m_footnotes;
}

bool RawGroups::closeGroup(QByteArray &raw)
{
    // Raw bytes kept for the writer must be one whole group, or the next reading of what the
    // writer wrote would see different groups.
    auto depthAfter = [](QByteArrayView bytes, bool *closedAtEnd) {
        Tokenizer tok(bytes);
        int depth = 0;
        *closedAtEnd = false;
        for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
            if (t.kind == Token::GroupOpen) {
                ++depth;
            } else if (t.kind == Token::GroupClose && --depth == 0) {
                *closedAtEnd = tok.position() == bytes.size();
                return depth;
            }
        }
        return depth;
    };
    bool closed = false;
    const int depth = depthAfter(raw, &closed);
    if (depth > 0 && depth < 100000)
        raw.append(QByteArray(depth, '}'));
    return raw.startsWith('{') && depthAfter(raw, &closed) == 0 && closed;
}

void RawGroups::keep(QByteArray *target)
{
    const QByteArray raw = m_ctx.takeGroup();
    if (raw.isEmpty())
        return;
    m_kept = true;
    if (target) {
        target->append(raw);
        target->append('\n');
        return;
    }
    // A footnote: kept whole at its place, on the reference mark when there is one.
    Body &body = m_ctx.body;
    body.flushRun();
    if (body.markerPos >= 0 && body.markerPos < m_ctx.cur.position()) {
        QTextCursor c(m_ctx.doc);
        c.setPosition(body.markerPos);
        c.setPosition(m_ctx.cur.position(), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        internal::setKeptBytes(f, RawRtfProperty, QByteArray("\\chftn ") + raw);
        c.mergeCharFormat(f);
        body.markerPos = -1;
        return;
    }
    CharState s = m_ctx.g().chr();
    s.valign = 1;
    QTextCharFormat f = m_ctx.formats.format(s);
    internal::setKeptBytes(f, RawRtfProperty, raw);
    body.insertSpecial(QString::number(nextFootnote()), f);
}

// A header or footer: a later section's goes with that section.
void RawGroups::keepBand()
{
    const QByteArray raw = m_ctx.takeGroup();
    if (raw.isEmpty())
        return;
    m_kept = true;
    if (!m_ctx.record.keepSectionGroup(raw))
        m_sections.append(raw).append('\n');
}

void RawGroups::closeShape(const QByteArray &raw)
{
    int start = m_shapeStart;
    const int shapeStart = start;
    m_shapeStart = -1;
    Body &body = m_ctx.body;
    body.flushRun();
    if (raw.isEmpty())
        return;
    const int end = m_ctx.cur.position();
    // The shape's text begins after the paragraph marks made for it.
    while (start < end && m_ctx.doc->characterAt(start) == QChar::ParagraphSeparator)
        ++start;
    if (end <= start) {
        // A shape that shows nothing here (a line, a picture frame) stays at its place. Empty
        // paragraphs of its text go with it: the body never had them.
        if (end > shapeStart) {
            QTextCursor marks(m_ctx.doc);
            marks.setPosition(shapeStart);
            if (marks.currentFrame() == m_ctx.cur.currentFrame()) {
                marks.setPosition(end, QTextCursor::KeepAnchor);
                marks.removeSelectedText();
                body.returnTo(m_shapePlace);
            }
        }
        body.keepInline(raw);
        return;
    }
    QTextCursor c(m_ctx.doc);
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat shown;
    shown.setProperty(ShapeTextProperty, true);
    c.mergeCharFormat(shown);
    QTextCursor first(m_ctx.doc);
    first.setPosition(start);
    first.setPosition(start + 1, QTextCursor::KeepAnchor);
    QTextCharFormat whole;
    internal::setKeptBytes(whole, RawBeforeProperty, first.charFormat().property(RawBeforeProperty).toByteArray() + raw);
    first.mergeCharFormat(whole);
}

bool RawGroups::readsShapePicture(const Token &t)
{
    Group &gr = m_ctx.g();
    if (gr.dest != Dest::Drop || !gr.shapeInst || gr.shapeLevel >= 0 || m_shapeTextShown || m_shapeStart < 0)
        return false;
    if (t.name == "sv")
        return gr.shapePictureProp;
    if (t.name != "sp")
        return false;
    QByteArrayView rest = m_ctx.tok.bytes().sliced(std::min(m_ctx.tok.position(), m_ctx.tok.bytes().size()));
    while (!rest.isEmpty() && (rest[0] == ' ' || rest[0] == '\r' || rest[0] == '\n'))
        rest = rest.sliced(1);
    gr.shapePictureProp = rest.startsWith("{\\sn pib}");
    return gr.shapePictureProp;
}

void RawGroups::store(KeptDocument &kept) const
{
    if (!m_kept)
        return;
    kept.info = m_info;
    kept.headerGroups = m_sections;
}

} // namespace rtf::reader
