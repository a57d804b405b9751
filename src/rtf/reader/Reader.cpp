#include "Reader.h"

#include "FontFallback.h"
#include "core/Record.h"
#include "rtf/PageSetup.h"
#include "rtf/Units.h"
#include "rtf/PictureDrawing.h"
#include "rtf/ShownLayout.h"

#include <QTextDocument>
#include <QTextOption>

namespace rtf::reader {
namespace {
// Real documents nest a few thousand groups at most (Outlook's HTML wrapping). Deeper groups
// share the state of the deepest real one and are only counted, so memory follows the
// document rather than its count of braces.
constexpr qsizetype MaxGroupDepth = 10000;

// True for blanks followed by \* or by a destination's word.
bool opensDestination(QByteArrayView blanks, const Tokenizer &tok)
{
    if (!std::all_of(blanks.begin(), blanks.end(), [](char ch) { return ch == ' ' || ch == '\t'; }))
        return false;
    Tokenizer ahead(tok.bytes().sliced(tok.position()));
    const Token next = ahead.next();
    if (next.kind == Token::Symbol)
        return next.symbol == '*';
    const Keyword *k = next.kind == Token::Word ? findKeyword(next.name.data(), next.name.size()) : nullptr;
    return k && (k->flags & AtGroupStart) && (k->flags & Destination);
}

// Destinations that read every word themselves (Reader::word hands them over first).
bool takesAllWords(Dest d)
{
    switch (d) {
    case Dest::FontTable: case Dest::ColorTable: case Dest::ListTable:
    case Dest::ListOverrideTable: case Dest::Pn: case Dest::Pict:
        return true;
    default:
        return false;
    }
}
} // namespace

Status Reader::run()
{
    Context &c = m_ctx;
    Status status;
    if (!looksLikeRtf(c.tok.bytes())) {
        status.failure = Failure::NotRtf;
        status.message = QStringLiteral("The data is not an RTF document: it does not begin with {\\rtf.");
        return status;
    }
    c.cur.beginEditBlock();
    if (!c.whole)
        beginPaste(c);
    bool textAfterEnd = false;
    Token t;
    for (;;) {
        c.tok.read(t);
        if (t.kind == Token::End)
            break;
        if (t.kind != Token::Text && t.kind != Token::Hex)
            c.text.flush();
        Group &gr = c.g();
        const bool wasFirst = gr.first;
        gr.first = false;
        // The fallback characters of a \uN: any token but a brace counts as one.
        if (c.text.skip > 0 && t.kind != Token::GroupOpen && t.kind != Token::GroupClose) {
            if (t.kind != Token::Text) {
                --c.text.skip;
                continue;
            }
            const qsizetype k = std::min<qsizetype>(c.text.skip, t.data.size());
            c.text.skip -= int(k);
            t.data = t.data.sliced(k);
            if (t.data.isEmpty())
                continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            c.text.skip = 0;
            openGroup(t);
            break;
        case Token::GroupClose:
            c.text.skip = 0;
            closeGroup();
            break;
        case Token::Word:
            if (c.outsideRoot())
                break;  // words after the document's last brace change nothing shown
            // \uN, by far the most frequent word in non-Latin text, straight to the text.
            if (t.name.size() == 1 && t.name[0] == 'u' && !gr.star && !takesAllWords(gr.dest)) {
                c.text.unicodeRun(t.param, gr.uc);
                break;
            }
            word(t, wasFirst);
            break;
        case Token::Symbol:
            if (t.symbol == '*') {
                if (wasFirst)
                    gr.star = true;
                gr.first = wasFirst;  // \* does not count as the group's first word
                break;
            }
            symbol(t.symbol);
            break;
        case Token::Hex:
        case Token::Text:
            // An unknown starred destination that begins with text is skipped whole.
            if (gr.star && wasFirst) {
                c.skipGroup();
                break;
            }
            // Spaces before a destination's word are no text of it: "{ \fonttbl" in files laid
            // out by hand.
            if (wasFirst && t.kind == Token::Text && opensDestination(t.data, c.tok)) {
                gr.first = true;
                break;
            }
            // Aspose.Words writes "{*\generator ...}" for "{\*\generator ...}".
            if (wasFirst && t.kind == Token::Text && t.data.size() == 1 && t.data[0] == '*'
                && c.tok.position() < c.tok.size() && c.tok.bytes()[c.tok.position()] == '\\') {
                gr.star = true;
                gr.first = true;
                break;
            }
            if (c.outsideRoot() && m_rootClosed && !textAfterEnd)
                textAfterEnd = !t.data.trimmed().isEmpty() || t.kind == Token::Hex;
            if (t.kind == Token::Text)
                c.text.bytes(t.data);
            else if (t.validHex)
                c.text.bytes(QByteArrayView(reinterpret_cast<const char *>(&t.byte), 1));
            break;
        case Token::Bin:
            c.pictures.binData(t.data);
            break;
        case Token::End:
            break;
        }
    }
    c.text.flush();
    c.text.resolveHigh();
    // Groups left open at the end: close them so that what they hold is finished.
    const int open = int(c.groups.size()) - 1 + c.extraDepth;
    c.atEnd = true;
    while (c.groups.size() > 1 || c.extraDepth > 0)
        closeGroup();
    c.body.finish();
    if (!c.whole) {
        // A paste ends after its tables: the format of the paragraph it ends in is the
        // tail's, never a cell's.
        c.tables.setLevel(0);
        endPaste(c);
    }
    c.tables.setLevel(0);
    KeptDocument &kept = c.kept;
    if (c.whole) {
        c.raw.store(kept);
        c.docTables.store(kept);
        c.record.store(kept);
        c.lists.store(kept);
    }
    c.fields.store(kept);
    const bool tablesShown = !c.shown || c.tables.showTableLayout(false);
    c.cur.endEditBlock();
    // Few files say it: those that do have their paragraphs looked at again.
    if (c.shown && c.whole && c.words.anyHolds("contextualspace"))
        leaveOutContextualSpacing(c.doc);
    // Drawing them makes a layout, which a document read to be converted has no use for (the
    // page layout draws a copy of its own).
    if (c.drawn && c.pictures.readMetafiles())
        drawPictures(c.doc);
    if (!tablesShown)
        c.tables.showTableLayout(true);
    if (open > 0)
        status.repairs << QStringLiteral("%1 group(s) left open at the end were closed").arg(open);
    if (m_surplusBraces > 0)
        status.repairs << QStringLiteral("%1 surplus closing brace(s) ignored").arg(m_surplusBraces);
    if (textAfterEnd)
        status.repairs << QStringLiteral("text after the document's last closing brace ignored");
    return status;
}

void Reader::openGroup(const Token &t)
{
    Context &c = m_ctx;
    if (m_rootClosed && c.groups.size() == 1)
        m_rootClosed = false;
    if (qsizetype(c.groups.size()) >= MaxGroupDepth) {
        ++c.extraDepth;
        c.g().first = true;
        c.g().star = false;
        return;
    }
    // Depth costs only this vector; it grows with the input, never with the stack. The new
    // group starts as a copy of the one it opens in (push_back copies its own element safely).
    c.groups.push_back(c.g());
    Group &next = c.g();
    next.owns = OwnsNothing;
    next.paraChanged = false;
    next.star = false;
    next.first = true;
    next.start = t.offset;
}

void Reader::closeGroup()
{
    Context &c = m_ctx;
    if (c.extraDepth > 0) {
        --c.extraDepth;
        return;
    }
    if (c.groups.size() <= 1) {
        ++m_surplusBraces;  // nothing to restore
        return;
    }
    Group &gr = c.g();
    if (gr.owns != OwnsNothing)
        finishOwned(gr);
    if (c.groups.size() == 2)
        c.body.finalPara = c.g().para();
    // A group that left the paragraph state alone closes with the state around it.
    if (gr.paraChanged)
        c.body.groupClosing(gr, c.groups[c.groups.size() - 2]);
    c.groups.pop_back();
    if (c.groups.size() == 1)
        m_rootClosed = true;
}

// What a closing group made of itself (most made nothing) is finished.
void Reader::finishOwned(Group &gr)
{
    Context &c = m_ctx;
    const uint16_t owns = gr.owns;
    if (owns & OwnsPict)
        c.pictures.finish();
    if (owns & OwnsFontEntry)
        c.docTables.closeFontEntry();
    if (owns & OwnsListText) {
        c.body.flushRun();
        c.lists.listTextEnds(c.cur.position());
    }
    if (owns & OwnsPn)
        c.lists.closePn(gr.para(), c.groups[c.groups.size() - 2].changePara());
    if (owns & OwnsFieldInst)
        c.fields.instructionClosed(c.closedGroupBytes());
    if (owns & (OwnsListTable | OwnsOverrideTable))
        c.lists.keepTable(c.closedGroupBytes(), owns & OwnsOverrideTable);
    if (owns & OwnsField)
        c.fields.close();
    if (owns & OwnsShape)
        c.raw.closeShape(c.closedGroupBytes());
}

void Reader::symbol(char ch)
{
    const Dest d = m_ctx.g().dest;
    if (d != Dest::Body && d != Dest::ListText && d != Dest::FieldInst && d != Dest::FontTable)
        return;
    TextInput &text = m_ctx.text;
    switch (ch) {
    case '\\': case '{': case '}':
        text.bytes(QByteArrayView(&ch, 1));
        text.flush();
        break;
    case '~': text.unit(0x00A0); break;
    case '-': text.unit(0x00AD); break;
    case '_': text.unit(0x2011); break;
    case '\t': text.unit('\t'); break;
    default: break;  // \| \: and others carry nothing shown
    }
}

void Reader::word(const Token &t, bool first)
{
    Context &c = m_ctx;
    Group &gr = c.g();
    const Keyword *k = findKeyword(t.name.data(), t.name.size());
    Kw kw = k ? k->id : K_none;
    // A destination word opens its destination only at the start of a nested group.
    if (k && (k->flags & AtGroupStart) && (!first || c.groups.size() <= 2))
        kw = K_none;
    // A starred group whose word is unknown is skipped whole.
    if (gr.star) {
        gr.star = false;
        if (kw == K_none || !(k->flags & StarKnown)) {
            c.skipGroup();
            return;
        }
    }

    switch (gr.dest) {  // the destinations of takesAllWords()
    case Dest::FontTable: c.docTables.fontTableWord(kw, t); return;
    case Dest::ColorTable: c.docTables.colorTableWord(kw, t); return;
    case Dest::ListTable: c.lists.listTableWord(kw, t); return;
    case Dest::ListOverrideTable: c.lists.overrideTableWord(kw, t); return;
    case Dest::Pn: c.lists.pnWord(kw, t); return;
    case Dest::Pict: c.pictures.pictWord(kw, t); return;
    default: break;
    }
    if (kw == K_none)
        return;
    // Words that act in every destination the body's state reaches.
    switch (k->part) {
    case KwPart::Inside:
        return;  // outside its table or picture it says nothing
    case KwPart::Skip:
        if (!c.raw.readsShapePicture(t) && !c.pictures.readsOtherForm(t))
            c.skipGroup();
        return;
    case KwPart::Border:
        borderWord(*k, t);
        return;
    case KwPart::Text:
        c.text.word(kw, t);
        return;
    case KwPart::Char:
        // LibreOffice gives \loch at every run, mostly where it is in force already: the state
        // stays as it is, and with it the format id kept for it.
        if ((kw == K_loch || kw == K_hich) && gr.chr().dbch == 0)
            return;
        charWord(gr.changeChr(), *k, t, c.docTables.defaultFont(), c.words);
        return;
    case KwPart::Para:
        if (kw == K_style && c.styleLooks)
            applyStyle(c.styles, t.param, gr, c.docTables.defaultFont(), c.words);
        if (paraWord(gr, *k, t, c.words)) {
            gr.changePara().stated |= StyleSheet::setsOf(kw) & StyleSheet::ParagraphSets;
            c.body.paragraphWordGiven(gr);
        }
        return;
    case KwPart::DocTables:
        c.docTables.word(kw, t);
        return;
    case KwPart::Raw:
        c.raw.word(kw, t);
        return;
    case KwPart::Record:
        c.record.word(kw, t);
        return;
    case KwPart::TableDef:
        c.tables.definitionWord(kw, t);
        return;
    case KwPart::Picture:
        c.raw.word(kw, t);  // a picture shape's picture is shown where the shape stands
        break;
    default:
        break;
    }
    if (kw == K_pict && gr.otherForm && gr.dest == Dest::Drop) {
        c.pictures.word(kw, t);
        return;
    }
    // Words that act on the body only.
    if (gr.dest != Dest::Body && gr.dest != Dest::ListText) {
        c.fields.wordOutsideBody(kw);
        return;
    }
    switch (k->part) {
    case KwPart::Symbol: c.text.unit(k->symbol); return;
    case KwPart::Break: c.body.word(kw, t); return;
    case KwPart::TableMark: c.tables.markWord(kw, t); return;
    case KwPart::Lists: c.lists.word(kw, t); return;
    case KwPart::Picture: c.pictures.word(kw, t); return;
    case KwPart::Field: c.fields.word(kw, t); return;
    default: return;
    }
}

// Border words describe the border opened last: a paragraph's, a cell's, a row's, a
// section's or a run's.
void Reader::borderWord(const Keyword &k, const Token &t)
{
    Group &gr = m_ctx.g();
    if (k.id == K_borderOf) {
        gr.borderOwner = uint8_t(k.symbol / 16);
        gr.borderSide = uint8_t(k.symbol % 16);
    }
    switch (gr.borderOwner) {
    case BorderCell: case BorderRow:
        if (gr.shapeLevel < 0)
            m_ctx.tables.borderWord(k, t);
        break;
    case BorderSect:
        m_ctx.record.sectionWord(t, false);
        break;
    case BorderChar:
        gr.changeChr().kept = m_ctx.words.add(gr.chr().kept, &k, t, false);
        break;
    default:
        gr.changePara().kept = m_ctx.words.add(gr.para().kept, &k, t, false);
        break;
    }
}

} // namespace rtf::reader

namespace rtf {

bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r'
                                || bytes[i] == '\n' || bytes[i] == '\f' || bytes[i] == '\v'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Status readDocument(QByteArrayView bytes, QTextDocument *doc, ReadFor purpose)
{
    const reader::OffThreadRead offThread;
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    reader::Reader r(bytes, doc, QTextCursor(doc), true, purpose);
    Status s = r.run();
    if (purpose == ReadFor::Showing) {
        // A tab past the paragraph's own stops goes to the next of the file's default ones
        // (\deftab, half an inch unless it says), not Qt's 80 pixels.
        QTextOption option = doc->defaultTextOption();
        option.setTabStopDistance(defaultTabStop(*doc) / units::TwipsPerPixel);
        doc->setDefaultTextOption(option);
    }
    doc->setUndoRedoEnabled(undo);
    return s;
}

} // namespace rtf
