#include "Context.h"

#include "rtf/Codec.h"
#include "core/Kept.h"
#include "rtf/Units.h"

#include <QTextBlock>
#include <QVariant>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace rtf::reader {

bool Lists::word(Kw kw, const Token &)
{
    Group &gr = m_ctx.g();
    switch (kw) {
    case K_listtable: gr.enter(Dest::ListTable, OwnsListTable); return true;
    case K_listoverridetable: gr.enter(Dest::ListOverrideTable, OwnsOverrideTable); return true;
    case K_pn: gr.enter(Dest::Pn, OwnsPn); return true;
    case K_listtext: gr.enter(Dest::ListText, OwnsListText); return true;
    default:
        return false;
    }
}

void Lists::listTableWord(Kw kw, const Token &t)
{
    const int p = t.param;
    switch (kw) {
    case K_list:
        m_defs.emplace_back();
        break;
    case K_listlevel:
        if (!m_defs.empty() && m_defs.back().levels.size() < 9)
            m_defs.back().levels.emplace_back();
        break;
    case K_levelnfc:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().nfc = p;
        break;
    case K_li:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().li = p;
        break;
    case K_fi:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().fi = p;
        break;
    case K_levelstartat:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().start = p;
        break;
    case K_leveljc:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().jc = p;
        break;
    case K_levelfollow:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().follow = p;
        break;
    case K_f:
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().font = p;
        break;
    case K_leveltext: {
        const QByteArray raw = m_ctx.takeGroup();
        if (!m_defs.empty() && !m_defs.back().levels.empty())
            m_defs.back().levels.back().text = levelText(raw, m_ctx.docTables.ansiCodePage(), m_ctx.text.decoder());
        break;
    }
    case K_listid:
        if (!m_defs.empty())
            m_defs.back().id = p;
        m_maxListId = std::max(m_maxListId, p);
        break;
    case K_skipdest:
        m_ctx.skipGroup();
        break;
    default:
        break;
    }
}

void Lists::overrideTableWord(Kw kw, const Token &t)
{
    // The override being read is kept under -1 until its \ls names it.
    switch (kw) {
    case K_listid:
        m_overrides[-1] = t.param;
        break;
    case K_ls:
        // A number defined again keeps its first meaning: the kept table holds both, and the
        // next reading meets them together, before any paragraph.
        if (m_overrides.count(-1)) {
            m_overrides.emplace(t.param, m_overrides[-1]);
            m_overrideStarts.emplace(t.param, m_lfoStarts);
        }
        m_maxLs = std::max(m_maxLs, t.param);
        break;
    case K_listoverride:
        m_overrides.erase(-1);
        m_lfoStarts.clear();
        m_lfoLevel = -1;
        break;
    case K_lfolevel:
        ++m_lfoLevel;  // the override's levels come in order, from the first
        break;
    case K_levelstartat:
        if (m_lfoLevel >= 0 && m_lfoLevel < 9)
            m_lfoStarts.emplace_back(m_lfoLevel, t.param);
        break;
    case K_skipdest:
        m_ctx.skipGroup();
        break;
    default:
        break;
    }
}

// The text of a \pntxtb or \pntxta group, as WordPad writes it: "{\pntxta )}".
static QString pnGroupText(const QByteArray &raw)
{
    QString text;
    Tokenizer tok(raw);
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::Text)
            text += QString::fromLatin1(t.data);
        else if (t.kind == Token::Hex && t.validHex && t.byte < 0x80)
            text += QChar(t.byte);
    }
    return text.trimmed();
}

void Lists::pnWord(Kw kw, const Token &t)
{
    if (kw == K_skipdest && (t.name == "pntxta" || t.name == "pntxtb")) {
        const QString text = pnGroupText(m_ctx.takeGroup());
        ParaState &pa = m_ctx.g().changePara();  // the \pn group's, once the text's own is closed
        std::pair<QString, QString> around = pa.pnText >= 0 ? m_pnTexts[size_t(pa.pnText)] : std::pair<QString, QString>();
        (t.name == "pntxta" ? around.second : around.first) = text;
        auto found = std::find(m_pnTexts.begin(), m_pnTexts.end(), around);
        if (found == m_pnTexts.end())
            found = m_pnTexts.insert(m_pnTexts.end(), around);
        pa.pnText = int(found - m_pnTexts.begin());
        return;
    }
    ParaState &pa = m_ctx.g().changePara();
    switch (kw) {
    case K_pnlvlblt: pa.pnKind = 1; break;
    case K_pnlvlbody: pa.pnKind = 2; break;
    case K_pndec: pa.pnStyle = 0; break;
    case K_pnucrm: pa.pnStyle = 1; break;
    case K_pnlcrm: pa.pnStyle = 2; break;
    case K_pnucltr: pa.pnStyle = 3; break;
    case K_pnlcltr: pa.pnStyle = 4; break;
    case K_skipdest: m_ctx.skipGroup(); break;
    default: break;
    }
}

// What Qt can show of a level's own text: the text around a number, a hollow or square bullet.
void Lists::applyLevelText(QTextListFormat &lf, const QString &text)
{
    if (text.isEmpty())
        return;
    const int first = int(std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() < 9; }) - text.begin());
    if (first == text.size()) {
        if (lf.style() != QTextListFormat::ListDisc)
            return;
        const char16_t c = text.at(0).unicode();
        if (c == 'o' || c == 0x25CB || c == 0x25E6 || c == 0xF06F)
            lf.setStyle(QTextListFormat::ListCircle);
        else if (c == 0x25AA || c == 0x25A0 || c == 0xF0A7 || c == 0xF0A8 || c == 0xF06E)
            lf.setStyle(QTextListFormat::ListSquare);
        return;
    }
    if (lf.style() == QTextListFormat::ListDisc)
        return;
    int last = int(text.size()) - 1;
    while (last > first && text.at(last).unicode() >= 9)
        --last;
    // Numbers of the levels above are left out: Qt shows the item's own number only. Qt's own
    // "1." stays unset, so that lists alike compare alike.
    const QString prefix = first == last ? text.left(first) : QString();
    const QString suffix = text.mid(last + 1);
    if (!prefix.isEmpty())
        lf.setNumberPrefix(prefix);
    if (suffix != QLatin1String("."))
        lf.setNumberSuffix(suffix);
}

void Lists::keepTable(const QByteArray &table, bool overrides)
{
    if (!m_ctx.whole)
        return;
    // Level texts are in the document's code page, whatever font the table is read in.
    const QByteArray raw = m_ctx.inOwnCodePage(table, true);
    QByteArray &kept = overrides ? m_rawOverrides : m_rawTable;
    // A second table adds its entries to those read before, so the kept one gets them too:
    // the numbers the paragraphs were read with must all be defined again where they are written.
    const QByteArray word = overrides ? QByteArrayLiteral("\\listoverridetable") : QByteArrayLiteral("\\listtable");
    const qsizetype at = raw.indexOf(word);
    if (kept.endsWith('}') && at >= 0 && raw.endsWith('}')) {
        kept.insert(kept.size() - 1, raw.mid(at + word.size(), raw.size() - 1 - (at + word.size())));
        return;
    }
    kept = raw;
}

void Lists::store(KeptDocument &kept) const
{
    if (!m_rawTable.isEmpty())
        kept.listTables = KeptDocument::ListTables{m_rawTable, m_rawOverrides, m_maxListId, m_maxLs};
}

void Lists::closePn(const ParaState &inner, ParaState &outer) const
{
    outer.pnKind = inner.pnKind;
    outer.pnStyle = inner.pnStyle;
    outer.pnText = inner.pnText;
    outer.pnSerial = ++m_pnSerial;
}

void Lists::listTextStarts(int pos, int block)
{
    m_textStart = pos;
    m_textBlock = block;
}

void Lists::listTextEnds(int pos)
{
    if (m_textStart >= 0)
        m_textEnd = pos;
}

// The number an older reader would show: a list draws its own.
void Lists::removeListText()
{
    const QTextBlock block = m_ctx.cur.block();
    if (m_textStart >= 0 && m_textBlock == block.blockNumber() && m_textEnd > m_textStart) {
        QTextCursor c(m_ctx.doc);
        c.setPosition(m_textStart);
        c.setPosition(std::min(m_textEnd, block.position() + block.length() - 1),
                      QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    forgetListText();
}

// The characters of a \leveltext group: its first one is the count of those that follow. In a
// double-byte code page a character of the text may take two bytes (Word writes "\'a1B" for
// U+3001 in cp950); the count counts it once.
QString Lists::levelText(const QByteArray &raw, int codePage, CodePageDecoder &decoder)
{
    QString text;
    QByteArray bytes;  // text bytes waiting to be decoded together
    const bool doubleByte = isDoubleByte(codePage);
    auto flush = [&] {
        if (bytes.isEmpty())
            return;
        QString decoded;
        if (doubleByte)
            decoder.decode(codePage, bytes, decoded);
        // Bytes that are no characters of the code page are a symbol font's, as they are.
        text.append(!doubleByte || decoded.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : decoded);
        bytes.clear();
    };
    Tokenizer tok(raw);
    int skip = 0, uc = 1;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::Hex && t.validHex) {
            if (skip > 0) {
                --skip;
            } else if (t.byte < 0x20) {
                flush();
                text.append(QChar(t.byte));  // the count and the placeholders
            } else {
                bytes.append(char(t.byte));
            }
        } else if (t.kind == Token::Word && t.name == "u" && t.hasParam) {
            flush();
            text.append(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
            skip = uc;
        } else if (t.kind == Token::Text) {
            QByteArrayView d = t.data;
            const qsizetype k = std::min<qsizetype>(skip, d.size());
            skip -= int(k);
            bytes.append(d.sliced(k));
        } else if (t.kind == Token::Word && t.name == "uc") {
            uc = std::clamp(t.param, 0, 8);
        } else if (t.kind == Token::Word || t.kind == Token::GroupOpen) {
            skip = 0;
        }
    }
    flush();
    const int semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        text.truncate(semi);
    if (text.isEmpty())
        return text;
    const int count = text.at(0).unicode();
    return text.mid(1, count);
}

static QTextListFormat::Style styleForNfc(int nfc)
{
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return QTextListFormat::ListStyleUndefined;  // no number: the level text alone
    default: return QTextListFormat::ListDecimal;
    }
}

// A character of a symbol font (Symbol, Wingdings) as the Unicode one it looks like; a list
// label is drawn in the paragraph's font, which has no such private-use characters.
static char16_t symbolGlyph(char16_t c, bool wingdings)
{
    const char16_t b = (c >= 0xF000 && c <= 0xF0FF) ? char16_t(c - 0xF000) : c;
    if (b > 0xFF)
        return c;
    if (wingdings) {
        switch (b) {
        case 0x6C: return 0x25CF;  // black circle
        case 0x6E: return 0x25A0;  // black square
        case 0x6F: return 0x25A1;  // white square
        case 0x71: return 0x2751;
        case 0x75: return 0x25C6;  // black diamond
        case 0x76: return 0x2756;
        case 0x77: return 0x2B25;
        case 0x9F: return 0x2022;
        case 0xA7: return 0x25AA;  // small black square
        case 0xA8: return 0x25FB;
        case 0xD8: return 0x27A2;  // arrowhead
        case 0xE0: return 0x2794;
        case 0xE8: return 0x2794;
        case 0xFB: return 0x2717;  // ballot x
        case 0xFC: return 0x2713;  // check mark
        case 0xFE: return 0x2611;  // ballot box with check
        default: return 0x2022;
        }
    }
    switch (b) {
    case 0xB7: return 0x2022;  // bullet
    case 0x2D: return 0x2212;  // minus
    case 0xA8: return 0x2666;  // diamond
    case 0xAE: return 0x2192;  // arrow
    case 0xDE: return 0x21D2;
    case 0xE0: return 0x25CA;  // lozenge
    case 0x6F: return 0x03BF;
    default: return b >= 0x20 && b < 0x7F ? b : char16_t(0x2022);
    }
}

// What a label is drawn from: the level's text and font, each level's number kind and first
// number (an override's first), the place it counts under and its indents.
void Lists::setLabel(QTextListFormat &lf, const ListDef &list, const ParaState &p, int lvl) const
{
    const ListDef *def = &list;
    const LevelDef ld = lvl < int(def->levels.size()) ? def->levels[size_t(lvl)] : LevelDef();
    QString text = ld.text;
    QString family;
    if (const FontDef *font = ld.font >= 0 ? m_ctx.docTables.font(ld.font) : nullptr) {
        const bool wingdings = font->name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)
            || font->name.startsWith(QLatin1String("Webdings"), Qt::CaseInsensitive);
        if (wingdings || font->charset == 2
            || font->name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
            for (QChar &c : text)
                if (c.unicode() >= 9)
                    c = QChar(symbolGlyph(c.unicode(), wingdings));
        } else {
            family = font->name;
        }
    }
    const auto starts = m_overrideStarts.find(p.ls);
    // Overrides of one list that start no level again count on together, as word processors
    // number AbiWord's sublists (each its own \ls) under their parents; one that starts a level
    // again counts on its own.
    const auto listed = m_overrides.find(p.ls);
    const bool own = (starts != m_overrideStarts.end() && !starts->second.empty()) || listed == m_overrides.end();
    const int counting = own ? -1 - p.ls : listed->second;
    QList<int> numbers;
    for (size_t k = 0; k < std::max<size_t>(def->levels.size(), size_t(lvl) + 1) && k < 9; ++k) {
        const LevelDef l = k < def->levels.size() ? def->levels[k] : LevelDef();
        int start = l.start;
        if (starts != m_overrideStarts.end())
            for (const auto &[level, at] : starts->second)
                if (level == int(k))
                    start = at;
        numbers << l.nfc << start;
    }
    lf.setProperty(ListLabelTextProperty, text);
    lf.setProperty(ListLabelNumbersProperty, QVariant::fromValue(numbers));
    lf.setProperty(ListLabelPlaceProperty, QVariant::fromValue(QList<int>{p.ls, lvl, ld.li, ld.fi, ld.jc, ld.follow, counting}));
    if (!family.isEmpty())
        lf.setProperty(ListLabelFontProperty, family);
}

QTextBlockFormat Lists::labelledFormat(const QTextList *list, const ParaState &p)
{
    // By the list's object index, which Qt gives no other object of the document.
    if (m_lastLabelled.list == list->objectIndex() && m_lastLabelled.li == p.li && m_lastLabelled.fi == p.fi)
        return m_lastLabelled.format;
    m_lastLabelled = {list->objectIndex(), p.li, p.fi, labelled(list, p)};
    return m_lastLabelled.format;
}

QTextBlockFormat Lists::labelled(const QTextList *list, const ParaState &p)
{
    QTextBlockFormat f;
    const QTextListFormat lf = list->format();
    const QList<int> place = lf.property(ListLabelPlaceProperty).value<QList<int>>();
    if (place.size() < 5)
        return f;
    const auto [li, fi] = internal::labelIndents({p.li, p.fi}, place, lf.indent());
    f.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
    f.setIndent(-lf.indent());  // the list's own indent is taken back: the margin says it all
    f.setLeftMargin(units::pixels(std::max(0, li)));
    // A level of no text that nothing follows leaves the text where it is (LibreOffice's
    // headings in an outline list of no numbers).
    const bool none = place.size() >= 6 && place[5] == 2 && lf.property(ListLabelTextProperty).toString().isEmpty();
    f.setTextIndent(units::pixels(internal::labelTextIndent(fi, none)));
    return f;
}

const Lists::ListDef *Lists::definitionFor(const ParaState &p, bool *byList)
{
    const auto ov = p.ls > 0 ? m_overrides.find(p.ls) : m_overrides.end();
    // A list the tables do not define leaves the paragraph to its older numbering, if any.
    *byList = p.ls > 0 && (ov != m_overrides.end() || p.pnKind == 0);
    if (ov == m_overrides.end())
        return nullptr;
    if (m_indexFor != m_defs.size()) {
        m_index.clear();
        for (size_t i = 0; i < m_defs.size(); ++i)
            m_index[m_defs[i].id] = i;  // the last definition of an id wins
        m_indexFor = m_defs.size();
    }
    const auto found = m_index.find(ov->second);
    return found == m_index.end() ? nullptr : &m_defs[found->second];
}

bool Lists::drawsList(const ParaState &p)
{
    bool byList = false;
    return definitionFor(p, &byList) != nullptr;
}

QTextList *Lists::listFor(const ParaState &p)
{
    bool byList = false;
    const ListDef *def = definitionFor(p, &byList);
    if (byList) {
        if (!def)
            return nullptr;
        const int lvl = std::clamp(p.ilvl, 0, 8);
        const long long key = (long long)p.ls * 16 + lvl;
        auto it = m_lists.find(key);
        if (it != m_lists.end() && it->second) {
            QTextList *list = it->second;
            // Qt's lists take time in their length for each item added: a long one goes on in a
            // new piece of the same format (rtf/ListPieces.h), which only a list the writer gives
            // by its \ls can be.
            if (list->count() < PieceItems || !list->format().hasProperty(ListOverrideProperty))
                return list;
            QTextListFormat lf = list->format();
            lf.setProperty(ListContinuesProperty, true);
            QTextCursor c(m_ctx.cur);
            QTextList *piece = c.createList(lf);
            it->second = piece;
            return piece;
        }
        const LevelDef ld = lvl < int(def->levels.size()) ? def->levels[size_t(lvl)] : LevelDef();
        QTextListFormat lf;
        lf.setStyle(styleForNfc(ld.nfc));
        applyLevelText(lf, ld.text);
        setLabel(lf, *def, p, lvl);
        if (m_ctx.whole && !m_rawTable.isEmpty()) {
            // Written back as the same numbers, so they refer to the kept definitions.
            lf.setProperty(ListOverrideProperty, p.ls);
            lf.setProperty(ListLevelProperty, lvl);
        }
        // A level with no number and no indent of its own draws nothing and sits at the margin.
        const bool bare = ld.nfc == 255 && ld.li <= 0;
        lf.setIndent(ld.li > 0 ? std::clamp((ld.li + 360) / 720, 1, 9) : bare ? 0 : lvl + 1);
        // A paste continues the list it lands in when that list looks the same.
        if (!m_ctx.whole) {
            for (QTextList *here : {m_ctx.cur.block().textList(), m_ctx.headList.data(),
                                    m_ctx.tailList.data()}) {
                if (here && here->format().style() == lf.style()
                    && here->format().indent() == lf.indent()
                    && here->format().property(QTextFormat::ListNumberPrefix) == lf.property(QTextFormat::ListNumberPrefix)
                    && here->format().property(QTextFormat::ListNumberSuffix) == lf.property(QTextFormat::ListNumberSuffix)) {
                    m_lists[key] = here;
                    return here;
                }
            }
        }
        QTextCursor c(m_ctx.cur);
        QTextList *created = c.createList(lf);
        m_lists[key] = created;
        return created;
    }
    if (p.pnKind > 0) {
        if (m_pnList && m_pnListSerial == p.pnSerial && m_lastBlockPn == p.pnSerial)
            return m_pnList;
        QTextListFormat lf;
        static const QTextListFormat::Style pnStyles[] = {
            QTextListFormat::ListDecimal, QTextListFormat::ListUpperRoman,
            QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperAlpha,
            QTextListFormat::ListLowerAlpha};
        lf.setStyle(p.pnKind == 1 ? QTextListFormat::ListDisc : pnStyles[std::clamp(p.pnStyle, 0, 4)]);
        // A number's own text ("1)", "(a)"); "." is Qt's, left unset as for list tables.
        if (p.pnKind == 2 && p.pnText >= 0) {
            const auto &[before, after] = m_pnTexts[size_t(p.pnText)];
            if (!before.isEmpty())
                lf.setNumberPrefix(before);
            if (after != QLatin1String("."))
                lf.setNumberSuffix(after);
        }
        lf.setIndent(1);
        QTextCursor c(m_ctx.cur);
        m_pnList = c.createList(lf);
        m_pnListSerial = p.pnSerial;
        return m_pnList;
    }
    return nullptr;
}

} // namespace rtf::reader
