// Runs: text escaped for RTF, the font and colour tables they use, their character words.
#include "Writer.h"

#include "core/CodePages.h"
#include "core/Kept.h"
#include "rtf/Units.h"

#include <QBrush>
#include <QTextFragment>
#include <QVariant>

#include <cmath>

namespace rtf::writer {


void Writer::text(QStringView s, QByteArray &out, bool &space, bool unicodeOnly)
{
    // Written straight into the buffer: at most "\\u-12345?" (9 bytes) per character.
    const qsizetype at = out.size();
    out.resize(at + s.size() * 9 + 1);
    char *const begin = out.data();
    char *d = begin + at;
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x20 && c < 0x7F) {
            if (space) {
                *d++ = ' ';
                space = false;
            }
            if (c == '\\' || c == '{' || c == '}')
                *d++ = '\\';
            *d++ = char(c);
            continue;
        }
        auto put = [&](const char *w) {
            while (*w)
                *d++ = *w++;
        };
        switch (c) {
        case '\t': put("\\tab"); space = true; continue;
        case 0x2028: put("\\line"); space = true; continue;
        case 0x2029: put("\\par"); space = true; continue;
        case 0x00A0: put("\\~"); space = false; continue;
        case 0x00AD: put("\\-"); space = false; continue;
        case 0x2011: put("\\_"); space = false; continue;
        default: break;
        }
        const int b = unicodeOnly ? -1 : cp1252Byte(c);
        if (b >= 0x80) {
            *d++ = '\\';
            *d++ = '\'';
            *d++ = hex[b >> 4];
            *d++ = hex[b & 15];
            space = false;
        } else if (c < 0x20) {
            // Other control characters have no place in text; a pending delimiter stays.
            continue;
        } else {
            // Outside the code page: the UTF-16 unit as a signed number, then one fallback.
            put("\\u");
            d = std::to_chars(d, d + 8, int(int16_t(c))).ptr;
            *d++ = '?';
            space = false;
        }
    }
    out.resize(d - begin);
}

// A font name as the font table can carry it: no ';' (it ends the entry), no control
// characters (text drops them) and no spaces at its ends (reading trims them). Runs and kept
// font entries meet under this one spelling.
QString cleanFontName(QString name)
{
    name.remove(QLatin1Char(';'));
    name.removeIf([](QChar ch) { return ch.unicode() < 0x20; });
    return name.trimmed();
}

int Writer::fontIndex(const QString &familyIn)
{
    QString family = cleanFontName(familyIn);
    if (family.isEmpty())
        family = m_defaultFamily;
    auto it = m_fontByName.constFind(family);
    if (it != m_fontByName.constEnd())
        return *it;
    const int num = m_nextFont++;
    m_fonts.push_back(FontEntry{num, family, 0});
    m_fontByName.insert(family, num);
    return num;
}

int Writer::fontForText(int font, QStringView text)
{
    const auto entries = m_sameName.constFind(font);
    if (entries == m_sameName.constEnd())
        return font;
    qsizetype first = 0;
    while (first < text.size() && text[first].unicode() < 0x80)
        ++first;
    if (first == text.size())
        return font;
    const QStringView beyondAscii = text.sliced(first, std::min<qsizetype>(text.size() - first, 64));
    for (const auto &[num, cp] : *entries)
        if (cp != 0 && m_coverage.covers(cp, beyondAscii))
            return num;
    return font;
}

int Writer::colorIndex(const QColor &c)
{
    if (!c.isValid() || c.alpha() == 0)
        return 0;
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    auto it = m_colorByRgb.constFind(rgb);
    if (it != m_colorByRgb.constEnd())
        return *it;
    m_colors.push_back(QColor(rgb));
    const int idx = int(m_colors.size() - 1);
    m_colorByRgb.insert(rgb, idx);
    return idx;
}

const RunInfo &Writer::runInfo(const QTextFragment &frag)
{
    return runInfo(frag.charFormatIndex(), frag.charFormat());
}

// Keyed by the format's index in the document, which fragments and blocks share.
const RunInfo &Writer::runInfo(int key, const QTextCharFormat &format)
{
    auto it = m_runs.find(key);
    if (it != m_runs.end())
        return *it;
    // A cell's empty first paragraph: its mark's look, not the cell's shading or words.
    const QTextCharFormat f = format.isTableCellFormat() ? internal::markLook(format) : format;
    RunInfo info;
    RunState &s = info.state;
    s.bold = isBold(f) ? 1 : 0;
    s.italic = f.fontItalic() ? 1 : 0;
    s.underline = isUnderlined(f) ? 1 : 0;
    if (s.underline)
        s.ulKind = std::clamp(f.property(UnderlineKindProperty).toInt(), 0,
                              int(std::size(internal::UnderlineWords)) - 1);
    s.strike = f.fontStrikeOut() ? 1 : 0;
    s.caps = f.fontCapitalization() == QFont::AllUppercase ? 1
           : f.fontCapitalization() == QFont::SmallCaps   ? 2
                                                          : 0;
    s.valign = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
             : f.verticalAlignment() == QTextCharFormat::AlignSubScript   ? 2
                                                                          : 0;
    QString family;
    const QVariant fams = f.property(QTextFormat::FontFamilies);
    if (fams.isValid())
        family = fams.toStringList().value(0);
    if (family.isEmpty())
        family = f.property(QTextFormat::FontFamily).toString();
    s.font = fontIndex(family);
    // Readers such as LibreOffice take East Asian text's font from \dbch\f only.
    s.dbch = m_eastAsianFonts.contains(s.font) ? 1 : 0;
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        s.fs = std::clamp(units::halfPoints(f.fontPointSize()), 2, 3276);
    else
        s.fs = m_defaultFs;
    s.hidden = f.property(HiddenProperty).toBool() ? 1 : 0;
    if (s.hidden || f.property(DeletedProperty).toBool()) {
        const QVariant c = f.property(HiddenColorProperty);
        if (c.isValid())
            s.fg = colorIndex(c.value<QBrush>().color());
    } else if (f.hasProperty(QTextFormat::ForegroundBrush)
               && f.foreground().style() != Qt::NoBrush) {
        s.fg = colorIndex(f.foreground().color());
    }
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        s.bg = colorIndex(f.background().color());
        s.bgKind = std::clamp(f.property(BackgroundKindProperty).toInt(), 0,
                              int(std::size(internal::BackgroundWords)) - 1);
    }
    if (f.isAnchor())
        info.href = f.anchorHref();
    info.raw = f.property(RawRtfProperty).toByteArray();
    info.rawBefore = f.property(RawBeforeProperty).toByteArray();
    info.rawAfter = f.property(RawAfterProperty).toByteArray();
    info.kept = f.property(KeptWordsProperty).toByteArray();
    info.field = f.property(FieldProperty).value<FieldRef>().field.get();
    info.shape = f.property(ShapeTextProperty).toBool();
    info.image = f.isImageFormat();
    return *m_runs.insert(key, info);
}

int Writer::styleOf(const QByteArray &kept)
{
    for (qsizetype at = kept.indexOf("\\s"); at >= 0; at = kept.indexOf("\\s", at + 2)) {
        qsizetype next = at + 2;
        int n = 0;
        while (next < kept.size() && kept[next] >= '0' && kept[next] <= '9' && n < 100000)
            n = n * 10 + (kept[next++] - '0');
        if (next > at + 2)
            return n;
    }
    return -1;
}

// After a style's look, what it set of the character state is unknown to this writer: the
// next run states it whatever it is.
void Writer::forgetState(uint32_t sets)
{
    using S = StyleSheet;
    // For each thing a style sets, a value no run has.
    static const struct {
        uint32_t sets;
        int RunState::*field;
        int unknown;
    } Unknown[] = {
        {S::SetsFont, &RunState::font, -2}, {S::SetsSize, &RunState::fs, 0},
        {S::SetsBold, &RunState::bold, -1}, {S::SetsItalic, &RunState::italic, -1},
        {S::SetsUnderline, &RunState::underline, -1}, {S::SetsStrike, &RunState::strike, -1},
        {S::SetsColor, &RunState::fg, -1}, {S::SetsCaps, &RunState::caps, 3},
        {S::SetsRaise, &RunState::valign, -1}, {S::SetsHidden, &RunState::hidden, -1},
    };
    for (const auto &u : Unknown)
        if (sets & u.sets)
            m_state.*u.field = u.unknown;
}

void Writer::setState(const RunState &s, bool complex)
{
    RunState &c = m_state;
    // Word and LibreOffice give complex-script characters the words read after \rtlch, others
    // those read after \ltrch; digits and punctuation go by the run type. A run with such
    // characters states its look in both sets and stays \rtlch, as Word writes one.
    const bool csChanged = complex
        && (c.csFont != s.font || c.csFs != s.fs || c.csBold != s.bold || c.csItalic != s.italic);
    const RunState stated = c;
    if (!complex && stated.rtl) {
        word("ltrch");
        word("fcs", 0);
    }
    const qsizetype plainAt = m_out.size();
    if (s.dbch && (s.font != c.font || !c.dbch)) {
        // The run's other characters take the font too: LibreOffice reads \f after \dbch
        // as the East Asian font only.
        word("loch");
        word("f", s.font);
        word("dbch");
        word("f", s.font);
    } else {
        if (s.dbch != c.dbch)
            word("loch");
        if (s.font != c.font)
            word("f", s.font);
    }
    if (s.fs != c.fs)
        word("fs", s.fs);
    if (s.bold != c.bold)
        s.bold ? word("b") : word("b0");
    if (s.italic != c.italic)
        s.italic ? word("i") : word("i0");
    if (s.underline != c.underline || (s.underline && s.ulKind != c.ulKind))
        s.underline ? word(internal::UnderlineWords[s.ulKind]) : word("ulnone");
    if (s.strike != c.strike)
        s.strike ? word("strike") : word("strike0");
    if (s.valign != c.valign)
        word(s.valign == 1 ? "super" : s.valign == 2 ? "sub" : "nosupersub");
    if (s.fg != c.fg)
        word("cf", s.fg);
    if (s.bg != c.bg || (s.bg && s.bgKind != c.bgKind)) {
        // A background is switched off in the word that set it.
        if (!s.bg && c.bgKind)
            word(internal::BackgroundWords[c.bgKind], 0);
        else
            word(internal::BackgroundWords[s.bgKind], s.bg);
    }
    if (s.hidden != c.hidden)
        s.hidden ? word("v") : word("v0");
    // Capitals win over small capitals in Word. LibreOffice drops \caps where the paragraph's
    // style says it too, and then a \scaps0 still in force takes the style's capitals away:
    // turning capitals on never says \scaps0, and after one says \scaps first.
    bool smallUnder = false;
    if (s.caps != c.caps && !(s.caps == 1 && c.caps == 4)) {
        if (s.caps != 1 && (c.caps == 1 || c.caps >= 3))
            word("caps0");
        if (s.caps == 0 && c.caps >= 2) {
            word("scaps0");
            m_smallCapsOffSaid = true;
        }
        if (s.caps == 1 && m_smallCapsOffSaid && c.caps != 2) {
            word("scaps");
            smallUnder = true;
        }
        if (s.caps)
            word(s.caps == 1 ? "caps" : "scaps");
    }
    if (complex) {
        const bool plainWords = m_out.size() > plainAt;
        if (stated.rtl && plainWords)
            m_out.insert(plainAt, "\\ltrch\\fcs0");
        if (!stated.rtl || plainWords || csChanged) {
            word("rtlch");
            word("fcs", 1);
        }
        if (csChanged) {
            if (s.font >= 0)
                word("af", s.font);
            word("afs", s.fs);
            s.bold ? word("ab") : word("ab0");
            s.italic ? word("ai") : word("ai0");
        }
    }
    c = s;
    if (s.caps == 1 && (stated.caps >= 2 || smallUnder))
        c.caps = 4;
    c.rtl = complex ? 1 : 0;
    if (csChanged) {
        c.csFont = s.font;
        c.csFs = s.fs;
        c.csBold = s.bold;
        c.csItalic = s.italic;
    } else {
        c.csFont = stated.csFont;
        c.csFs = stated.csFs;
        c.csBold = stated.csBold;
        c.csItalic = stated.csItalic;
    }
}

} // namespace rtf::writer
