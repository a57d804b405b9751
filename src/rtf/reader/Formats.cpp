/*
 * Character and paragraph words are gathered into plain state structs here, and those structs are
 * turned into Qt formats. charWord and paraWord each apply one word to the current state and
 * return false for a word they do not handle. blockFormat then translates a finished ParaState
 * directly, while character states go through lookUp, which reduces them to a canonical form and
 * calls build only for a form not met before. Words that must survive unchanged are added to a
 * WordPool; the state holds a handle to them, and both kinds of format carry them as
 * KeptWordsProperty. Fonts, colours, links and fields are read from the shared context when a
 * format is built.
 */
#include "Context.h"

#include "rtf/Codec.h"
#include "KeptWords.h"
#include "core/Kept.h"
#include "Styles.h"
#include "rtf/Units.h"

#include <algorithm>

#include <QBrush>
#include <QTextOption>

namespace rtf::reader {

namespace {

// Where an associated word (\af, \afs, \ab, \ai) goes: after \rtlch to complex-script text, as
// the plain words do; else after \dbch to East Asian text (LibreOffice); else after \ltrch to
// Latin text; with neither, nowhere.
int *associated(CharState &c, int CharState::*complex, int CharState::*eastAsian, int CharState::*latin)
{
    // Tested first, so after \rtlch an associated word goes to complex-script text even while dbch
    // is set.
    if (c.runType == 2)
        return &(c.*complex);
    // A null eastAsian member means the word has no East Asian slot: \af after \dbch is dropped
    // rather than changing the Latin font.
    if (c.dbch)
        return eastAsian ? &(c.*eastAsian) : nullptr;
    // A null result tells the caller to consume the word and write nothing.
    return c.runType == 1 ? &(c.*latin) : nullptr;
}

} // namespace

bool charWord(CharState &c, const Keyword &k, const Token &t, int defaultFont, WordPool &words)
{
    const int p = t.param;
    // A toggle is on when bare or nonzero: \b and \b1 switch bold on, \b0 switches it off.
    const bool on = !t.hasParam || p != 0;
    switch (k.id) {
    case K_f: (c.runType == 2 ? c.csFont : c.font) = p; return true;
    case K_af:
        if (int *f = associated(c, &CharState::csFont, nullptr, &CharState::font))
            *f = p;
        return true;
    case K_plain: {
        // A field's result stays a link and a field through \plain.
        const int link = c.link, field = c.field;
        // Everything else goes back to its default, including the script set by \rtlch or \dbch
        // and the handle to the kept words.
        c = CharState();
        c.font = defaultFont;
        c.link = link;
        c.field = field;
        return true;
    }
    case K_keepChar: c.kept = words.add(c.kept, &k, t); return true;
    case K_expnd:
        // Clamped before multiplying, so the product cannot overflow and ends in the same range as
        // \expndtw: \expnd4 is one point and gives 20 twentieths.
        c.spacing = std::clamp(p, -2000, 2000) * 5;  // quarter points
        c.kept = words.add(c.kept, &k, t);
        return true;
    case K_expndtw:
        c.spacing = std::clamp(p, -10000, 10000);
        c.kept = words.add(c.kept, &k, t);
        return true;
    case K_charscalex:
        // Never stored as 0, which build takes as no scale given.
        c.scale = std::clamp(p, 1, 600);
        c.kept = words.add(c.kept, &k, t);
        return true;
    case K_deleted:
        c.deleted = on;
        c.kept = words.add(c.kept, &k, t);
        return true;
    case K_b: (c.runType == 2 ? c.csBold : c.bold) = on; return true;
    case K_i: (c.runType == 2 ? c.csItalic : c.italic) = on; return true;
    case K_rtlch: c.runType = 2; return true;
    case K_ltrch: c.runType = 1; return true;
    case K_ul:
        c.underline = on;
        // Several underline words share this case and differ by k.symbol, the index into the looks
        // table in build. Switching off clears the kind too, so that no stale one is left.
        c.ulKind = on ? k.symbol : 0;
        return true;
    case K_ulnone: c.underline = 0; c.ulKind = 0; return true;
    case K_strike: c.strike = on; return true;
    case K_super: c.valign = on ? 1 : 0; return true;
    case K_sub: c.valign = on ? 2 : 0; return true;
    case K_nosupersub: c.valign = 0; return true;
    case K_fs:
        if (c.runType == 2) {
            // Half points: a bare \fs means 24, which is 12 points. The plain size is left alone
            // here, and so is the sized flag, which speaks of the text's own size.
            c.csFs = t.hasParam ? std::clamp(p, 2, 3276) : 24;
        } else {
            c.fs = t.hasParam ? std::clamp(p, 2, 3276) : 24;
            c.sized = 1;
        }
        return true;
    case K_cf: c.fg = std::max(0, p); return true;
    case K_cb:
        c.bg = std::max(0, p);
        c.bgKind = k.symbol;
        return true;
    case K_v: c.hidden = on; return true;
    // Both kinds of capitals share one member, and switching one off must not cancel the other:
    // after \scaps, \caps0 leaves the value at 2.
    case K_caps: c.caps = on ? 1 : (c.caps == 1 ? 0 : c.caps); return true;
    case K_scaps: c.caps = on ? 2 : (c.caps == 2 ? 0 : c.caps); return true;
    // Raised or lowered text reads as superscript or subscript.
    case K_up: c.valign = t.hasParam && p == 0 ? 0 : 1; return true;
    // Only an explicit 0 returns to the baseline; a bare \dn still lowers the text.
    case K_dn: c.valign = t.hasParam && p == 0 ? 0 : 2; return true;
    case K_loch: case K_hich: c.dbch = 0; return true;
    case K_dbch: c.dbch = 1; return true;
    case K_ab:
        // For East Asian text the value goes to abold, which stays negative until set; that is how
        // normalized and build tell "not bold" from "not said".
        if (int *f = associated(c, &CharState::csBold, &CharState::abold, &CharState::bold))
            *f = on;
        return true;
    case K_ai:
        if (int *f = associated(c, &CharState::csItalic, &CharState::aitalic, &CharState::italic))
            *f = on;
        return true;
    case K_afs:
        if (int *f = associated(c, &CharState::csFs, &CharState::afs, &CharState::fs)) {
            *f = t.hasParam ? std::clamp(p, 2, 3276) : 24;
            c.sized = c.sized || f != &c.csFs;  // the size of the text itself, not of complex script
        }
        return true;
    default: return false;
    }
}

bool paraWord(Group &gr, const Keyword &k, const Token &t, WordPool &words)
{
    ParaState &pa = gr.changePara();
    const int p = t.param;
    const bool on = !t.hasParam || p != 0;
    constexpr int M = internal::MaxTwips;
    switch (k.id) {
    case K_keepPara: case K_style: pa.kept = words.add(pa.kept, &k, t); return true;
    // Leader and alignment words come before the \tx they describe, so they wait in the state
    // until a tab stop takes them.
    case K_tabLeader: pa.nextTabLeader = k.symbol; return true;
    case K_paraShading:
        pa.shading = std::clamp(p, 0, 10000);
        pa.kept = words.add(pa.kept, &k, t);
        return true;
    case K_paraPattern:
        pa.pattern = std::max(0, p);
        pa.kept = words.add(pa.kept, &k, t);
        return true;
    case K_pard:
        // This also forgets the tab stops, the kept words and the table membership; the last is
        // put back below where the group's surroundings dictate it.
        pa = ParaState();
        // Border words after it describe the paragraph's borders, not a cell's defined before.
        gr.borderOwner = BorderPara;
        if (gr.shapeLevel >= 0) {
            // Level 0 is a shape outside any table. For a deeper one, \pard alone must not take
            // the paragraph out of its table.
            pa.intbl = gr.shapeLevel > 0;
            pa.itap = gr.shapeLevel;
        } else if (gr.nestProps) {
            pa.intbl = true;
            pa.itap = 2;
        }
        return true;
    // The number is the index into the aligns table in blockFormat.
    case K_ql: pa.align = 0; return true;
    case K_qc: pa.align = 1; return true;
    case K_qr: pa.align = 2; return true;
    case K_qj: pa.align = 3; return true;
    // Indents may be negative, for text reaching into the margin or a hanging first line; the
    // spacing words \sb and \sa are held at 0 or more.
    case K_li: pa.li = std::clamp(p, -M, M); return true;
    case K_ri: pa.ri = std::clamp(p, -M, M); return true;
    case K_fi: pa.fi = std::clamp(p, -M, M); return true;
    case K_sb: pa.sb = std::clamp(p, 0, M); return true;
    case K_sa: pa.sa = std::clamp(p, 0, M); return true;
    // The sign carries meaning and must be kept: blockFormat reads a negative value as an exact
    // height.
    case K_sl: pa.sl = std::clamp(p, -M, M); return true;
    case K_slmult: pa.slmult = on; return true;
    case K_tqr: pa.nextTabType = 1; return true;
    case K_tqc: pa.nextTabType = 2; return true;
    case K_tqdec: pa.nextTabType = 3; return true;
    case K_tx: case K_tb:
        if (pa.tabs.size() < 64)
            pa.tabs.push_back(TabStop{std::clamp(p, 0, M), pa.nextTabType, pa.nextTabLeader});
        // Done even when the list is full, so a pending type never leaks to a later stop.
        // \tqr\tx720\tx1440 gives a right tab at 720 and a left tab at 1440.
        pa.nextTabType = pa.nextTabLeader = 0;
        return true;
    case K_rtlpar: pa.rtl = true; return true;
    case K_ltrpar: pa.rtl = false; return true;
    case K_pagebb:
        // Kept too, so that the break goes back as the paragraph's own (LibreOffice can
        // ignore a \page between paragraphs where it keeps \pagebb).
        pa.pagebb = on;
        pa.kept = words.add(pa.kept, &k, t);
        return true;
    // A text box inside a table stays at the table's level whatever its paragraphs say.
    case K_intbl:
        if (gr.shapeLevel < 0)
            pa.intbl = on;
        return true;
    case K_itap:
        if (gr.shapeLevel < 0)
            pa.itap = std::clamp(p, 0, MaxTableDepth);
        return true;
    case K_ls: pa.ls = std::max(0, p); return true;
    // Nine list levels, numbered from 0.
    case K_ilvl: pa.ilvl = std::clamp(p, 0, 8); return true;
    default: return false;
    }
}

QTextBlockFormat blockFormat(const ParaState &p, const std::vector<QColor> &colors,
                             const WordPool &words)
{
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
    f.setAlignment(aligns[std::clamp(p.align, 0, 3)]);
    if (!p.listed()) {
        f.setLeftMargin(units::pixels(std::max(0, p.li)));
        f.setTextIndent(units::pixels(p.fi));
    } else {
        // The indents of a list paragraph are not applied as margins here. They travel as the raw
        // pair, left then first line, for whoever sets up the list.
        f.setProperty(ListIndentsProperty, QVariant::fromValue(QList<int>{p.li, p.fi}));
    }
    f.setRightMargin(units::pixels(std::max(0, p.ri)));
    f.setTopMargin(units::pixels(std::max(0, p.sb)));
    f.setBottomMargin(units::pixels(std::max(0, p.sa)));
    // Zero leaves Qt's own line height. With \slmult, 240 is single spacing, so \sl360 becomes 150
    // percent; without it, \sl360 is a minimum and \sl-360 a fixed height of the same size.
    if (p.sl != 0) {
        if (p.slmult && p.sl > 0)
            f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(units::pixels(p.sl), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(units::pixels(-p.sl), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) {
        // Ordered by the numbers paraWord stores in nextTabType. The index is not clamped, so a
        // new tab type needs an entry here.
        static const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                     QTextOption::CenterTab,
                                                     QTextOption::DelimiterTab};
        QList<QTextOption::Tab> tabs;
        for (const TabStop &t : p.tabs)
            tabs.append(QTextOption::Tab(units::pixels(t.pos), types[t.type],
                                         t.type == 3 ? QLatin1Char('.') : QChar()));
        f.setTabPositions(tabs);
        // Qt's tab has no place for a leader, so they go in a parallel list with one entry per
        // tab, in the same order, and only if some tab has one.
        QList<int> leaders;
        for (const TabStop &t : p.tabs)
            leaders.append(t.leader);
        if (std::any_of(leaders.begin(), leaders.end(), [](int l) { return l != 0; }))
            f.setProperty(TabLeadersProperty, QVariant::fromValue(leaders));
    }
    if (p.kept)
        internal::setKeptBytes(f, KeptWordsProperty, words.words(p.kept));
    // Shading: the pattern's background colour, else grey as deep as the percentage.
    if (p.pattern > 0 && size_t(p.pattern) < colors.size() && colors[size_t(p.pattern)].isValid())
        f.setBackground(colors[size_t(p.pattern)]);
    else if (p.shading > 0)
        f.setBackground(QColor::fromRgbF(1 - p.shading / 10000.0, 1 - p.shading / 10000.0,
                                         1 - p.shading / 10000.0));
    // Look words given at their default value: LibreOffice lays a style's look under the
    // paragraph, so the writer states these again where the style sets something else.
    using S = StyleSheet;
    const uint32_t atDefault = (p.align == 0 ? S::SetsAlign : 0) | (p.li == 0 ? S::SetsLeft : 0)
        | (p.ri == 0 ? S::SetsRight : 0) | (p.fi == 0 ? S::SetsFirst : 0) | (p.sb == 0 ? S::SetsBefore : 0)
        | (p.sa == 0 ? S::SetsAfter : 0) | (p.sl == 0 ? S::SetsSpacing : 0);
    // Only words both stated and at their default remain: a stated left alignment with align 0
    // sets SetsAlign, while a stated centring has align 1 and adds nothing.
    if (p.stated & atDefault)
        f.setProperty(StatedDefaultsProperty, int(p.stated & atDefault));
    if (p.rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p.pagebb)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

int CharFormats::lookUp(const CharState &s)
{
    // Text often goes back and forth between two or three states ({\b word} and the text
    // around it): the one before the last is checked before hashing.
    Recent &other = m_recent[1 - m_newest];
    if (other.id >= 0 && s == other.state) {
        // The slot that matched becomes the newest, so text alternating between two states keeps
        // hitting here.
        m_newest = 1 - m_newest;
        return other.id;
    }
    // Next comes the exact state, which spares normalizing it again.
    auto it = m_stateIds.constFind(s);
    int id;
    if (it != m_stateIds.constEnd()) {
        id = *it;
    } else {
        // States that give the same format share one: found by hash, never by a scan, so
        // that many distinct states cost linear time.
        const CharState n = m_ctx.plainText ? plainTextState(s) : normalized(s);
        auto nit = m_normIds.constFind(n);
        if (nit != m_normIds.constEnd()) {
            id = *nit;
        } else {
            // The id is the format's position in m_formats, so entries must not be moved or
            // removed once an id has been handed out.
            id = int(m_formats.size());
            m_formats.push_back(build(n));
            m_normIds.insert(n, id);
        }
        // The raw state is remembered even when its canonical form was already known.
        m_stateIds.insert(s, id);
    }
    // The older slot is overwritten before m_newest flips to it; flipping first would not change
    // which slot this reference names, but the pair must stay one state with its own id.
    other.state = s;
    other.id = id;
    m_newest = 1 - m_newest;
    return id;
}

int CharFormats::complexId(const CharState &s)
{
    if (!s.complexLook())
        return id(s);
    // The complex-script look is moved into the plain members, where build looks. With fs 24 and
    // csFs 32 the result has fs 32, while members left at -1 keep the plain value.
    CharState t = s;
    if (s.csFont >= 0)
        t.font = s.csFont;
    if (s.csFs >= 0)
        t.fs = s.csFs;
    if (s.csBold >= 0)
        t.bold = s.csBold;
    if (s.csItalic >= 0)
        t.italic = s.csItalic;
    // Cleared so that the state equals, and shares an id with, a plain state of the same look.
    t.csFont = t.csFs = t.csBold = t.csItalic = -1;
    return id(t);
}

// What of a state plain text tells apart: whether the text is left out, and the field it is the
// result of, which the fields keep.
CharState CharFormats::plainTextState(const CharState &s)
{
    // Everything not copied stays at its default, so runs differing only in bold or font share one
    // format.
    CharState n;
    n.hidden = s.hidden != 0;
    n.deleted = s.deleted != 0;
    n.field = s.field;
    return n;
}

// The state with everything that does not change the format made canonical.
CharState CharFormats::normalized(const CharState &s)
{
    CharState n;
    const bool db = s.dbch != 0;
    // East Asian values are folded into the plain members and dbch is not copied: with dbch set,
    // bold 1 and abold 0, the result is simply not bold.
    n.bold = (db && s.abold >= 0 ? s.abold : s.bold) != 0;
    n.italic = (db && s.aitalic >= 0 ? s.aitalic : s.italic) != 0;
    n.fs = db && s.afs > 0 ? s.afs : s.fs;
    n.underline = s.underline != 0;
    n.strike = s.strike != 0;
    n.hidden = s.hidden != 0;
    n.valign = s.valign;
    n.link = s.link;
    n.caps = s.caps;
    // A kind without its underline changes nothing visible and would only split equal formats.
    n.ulKind = s.underline ? s.ulKind : 0;
    n.bgKind = s.bg ? s.bgKind : 0;
    n.spacing = s.spacing;
    n.scale = s.scale;
    n.deleted = s.deleted != 0;
    n.field = s.field;
    n.kept = s.kept;
    const std::vector<QColor> &colors = m_ctx.docTables.colors();
    // Maps each colour index to the first one with the same RGB value, rebuilt when the table's
    // size changes. If entries 2 and 5 are the same red, both become 2. Entry 0 and invalid
    // colours map to 0, meaning no colour.
    if (m_canonColorsFor != colors.size()) {
        m_canonColors.clear();
        m_canonColorIndex.assign(colors.size(), 0);
        for (size_t i = 1; i < colors.size(); ++i) {
            if (!colors[i].isValid())
                continue;
            const QRgb rgb = colors[i].rgb();
            auto it = m_canonColors.constFind(rgb);
            m_canonColorIndex[i] = it == m_canonColors.constEnd() ? int(i) : *it;
            if (it == m_canonColors.constEnd())
                m_canonColors.insert(rgb, int(i));
        }
        m_canonColorsFor = colors.size();
    }
    auto color = [&](int idx) {
        return idx > 0 && size_t(idx) < m_canonColorIndex.size() ? m_canonColorIndex[size_t(idx)] : 0;
    };
    n.fg = color(s.fg);
    n.bg = color(s.bg);
    const DocumentTables &tables = m_ctx.docTables;
    // The same idea for fonts, by name: if fonts 0 and 3 are both called Arial, the one defined
    // first stands for both. The font version tells when a definition has been added.
    if (m_canonFontsFor != tables.fontVersion()) {
        m_canonFonts.clear();
        for (int num : tables.fontOrder()) {
            const QString &name = tables.font(num)->name;
            if (!name.isEmpty() && !m_canonFonts.contains(name))
                m_canonFonts.insert(name, num);
        }
        m_canonFontsFor = tables.fontVersion();
    }
    const FontDef *font = tables.font(s.font);
    // An undefined or nameless font becomes -1, for which build sets no family.
    n.font = !font || font->name.isEmpty() ? -1 : m_canonFonts.value(font->name, s.font);
    return n;
}

QTextCharFormat CharFormats::build(const CharState &s) const
{
    QTextCharFormat f;
    const bool db = s.dbch != 0;
    f.setFontWeight((db && s.abold >= 0 ? s.abold : s.bold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((db && s.aitalic >= 0 ? s.aitalic : s.italic) != 0);
    f.setFontUnderline(s.underline != 0);
    if (s.underline && s.ulKind) {
        // Qt draws the common kinds; double, thick and words-only show as single.
        static const QTextCharFormat::UnderlineStyle looks[] = {
            QTextCharFormat::SingleUnderline, QTextCharFormat::DotLine,
            QTextCharFormat::DashUnderline, QTextCharFormat::DashDotLine,
            QTextCharFormat::DashDotDotLine, QTextCharFormat::SingleUnderline,
            QTextCharFormat::WaveUnderline, QTextCharFormat::DashUnderline,
            QTextCharFormat::SingleUnderline, QTextCharFormat::DotLine,
            QTextCharFormat::DashUnderline, QTextCharFormat::DashDotLine,
            QTextCharFormat::DashDotDotLine, QTextCharFormat::DashUnderline,
            QTextCharFormat::WaveUnderline, QTextCharFormat::SingleUnderline,
            QTextCharFormat::WaveUnderline};
        // A kind beyond the table is drawn like its last entry, while the property below keeps the
        // real number.
        f.setUnderlineStyle(looks[std::clamp(s.ulKind, 0, int(std::size(looks)) - 1)]);
        f.setProperty(UnderlineKindProperty, s.ulKind);
    }
    if (s.spacing) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(units::pixels(s.spacing));
    }
    if (s.scale && s.scale != 100)
        f.setFontStretch(s.scale);
    if (s.kept)
        internal::setKeptBytes(f, KeptWordsProperty, m_ctx.words.words(s.kept));
    if (s.field) {
        // Qt hashes a handle by its type alone: the field's number tells its formats apart.
        f.setProperty(FieldProperty, QVariant::fromValue(m_ctx.fields.ref(s.field)));
        internal::keyFormat(f, size_t(s.field));
    }
    if (s.caps)
        f.setFontCapitalization(s.caps == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    f.setFontStrikeOut(s.strike != 0);
    if (s.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const FontDef *font = m_ctx.docTables.font(s.font);
    if (font && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    const int fs = db && s.afs > 0 ? s.afs : s.fs;
    // Without a usable size the text gets 12 points, the same as the 24 half points of a bare \fs.
    f.setFontPointSize(fs > 0 ? units::fromHalfPoints(fs) : 12.0);
    const std::vector<QColor> &colors = m_ctx.docTables.colors();
    if (s.fg > 0 && s.fg < int(colors.size()) && colors[s.fg].isValid())
        f.setForeground(colors[s.fg]);
    if (s.bg > 0 && s.bg < int(colors.size()) && colors[s.bg].isValid()) {
        f.setBackground(colors[s.bg]);
        if (s.bgKind)
            f.setProperty(BackgroundKindProperty, s.bgKind);
    }
    // Link 0 is the empty entry the list starts with and means no link.
    if (s.link > 0 && s.link < m_ctx.fields.linkCount()) {
        f.setAnchor(true);
        f.setAnchorHref(m_ctx.fields.link(s.link));
    }
    if (s.hidden || s.deleted) {
        // Kept in the text but drawn as nothing: a one-pixel transparent font.
        f.setProperty(s.hidden ? HiddenProperty : DeletedProperty, true);
        // The real colour has to be saved before the transparent one replaces it, and so this
        // block must come after the foreground is set. Text without a colour gets no such
        // property.
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            f.setProperty(HiddenColorProperty, f.foreground());
        f.setForeground(QBrush(Qt::transparent));
        f.setProperty(QTextFormat::FontPixelSize, 1);
        f.setFontPointSize(fs > 0 ? units::fromHalfPoints(fs) : 12.0);
    }
    return f;
}

} // namespace rtf::reader
