/*
 * Gathers the code pages, fonts and colours a document declares and answers which code page a
 * piece of text is in. Words and text of the two tables arrive separately: the words fill a
 * pending entry, and a semicolon in the text completes it and resets the pending state for the
 * next. The code page lookup draws on the finished fonts, or on the pending one while the font
 * table itself is being read. At the end store() copies fonts, default font and colours into the
 * kept record.
 */
#include "Context.h"

#include "FontFallback.h"
#include "KeptWords.h"
#include "core/CodePages.h"
#include "core/Kept.h"

#include <QTextDocument>
#include <QVariant>

namespace rtf::reader {

bool DocumentTables::word(Kw kw, const Token &t)
{
    const int p = t.param;
    switch (kw) {
    case K_ansi: m_ansiCp = 1252; return true;
    case K_mac: m_ansiCp = 10000; return true;
    case K_pc: m_ansiCp = 437; return true;
    case K_pca: m_ansiCp = 850; return true;
    case K_ansicpg: m_ansiCp = p > 0 ? p : 1252; return true;
    case K_deff:
        m_deff = std::max(0, p);
        // Groups already open take the default font too.
        for (Group &gg : m_ctx.groups)
            if (gg.chr().font < 0)
                gg.changeChr().font = m_deff;
        return true;
    case K_fonttbl: {
        Group &gr = m_ctx.g();
        gr.enter(Dest::FontTable, OwnsFontEntry);
        m_fontEntry = -1;
        m_fontDef = FontDef();
        m_fontText.clear();
        return true;
    }
    case K_colortbl:
        m_ctx.g().enter(Dest::ColorTable);
        // A second colour table replaces the first, while fonts of an earlier font table stay
        // until their number is defined again.
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return true;
    case K_fcharset: case K_cpg:
        return true;  // only in the font table
    default:
        return false;
    }
}

void DocumentTables::fontTableWord(Kw kw, const Token &t)
{
    const int p = t.param;
    switch (kw) {
    case K_f:
        // A new number ends an entry that had a name but no semicolon; otherwise the two names
        // would run together.
        if (m_fontEntry >= 0 && !m_fontText.trimmed().isEmpty()) {
            m_fontText.append(QLatin1Char(';'));
            finishFontEntry();
        }
        m_fontEntry = std::max(0, p);
        m_fontDef = FontDef();
        break;
    case K_fcharset:
        m_fontDef.charset = p;
        // Fills in a code page only where none is set, so \cpg wins whichever of the two words
        // comes first.
        if (!m_fontDef.codePage)
            m_fontDef.codePage = codePageForCharset(p);
        break;
    case K_cpg:
        // An explicit code page wins over the charset.
        if (p > 0)
            m_fontDef.codePage = p;
        break;
    case K_fontWord:
        setWord(m_fontDef.words, t);
        break;
    case K_fontGroup:
        m_fontDef.groups.append(m_ctx.takeGroup());
        break;
    case K_skipdest:
        m_ctx.skipGroup();
        break;
    case K_u: case K_uc:
        m_ctx.text.word(kw, t);
        break;
    default:
        break;
    }
}

void DocumentTables::colorTableWord(Kw kw, const Token &t)
{
    if (kw == K_red)
        m_red = t.param;
    else if (kw == K_green)
        m_green = t.param;
    else if (kw == K_blue)
        m_blue = t.param;
}

void DocumentTables::fontText(QStringView s)
{
    m_fontText.append(s);
    if (m_fontText.contains(QLatin1Char(';')))
        finishFontEntry();
}

void DocumentTables::colorText(QStringView s)
{
    for (QChar c : s) {
        if (c != QLatin1Char(';'))
            continue;
        // An entry without components still takes a place, since colours are referred to by
        // position: ";\red255;" gives a default entry 0 and 255,0,0 as entry 1, the components
        // left at -1 being clamped to 0.
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back();
        else
            m_colors.emplace_back(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                  std::clamp(m_blue, 0, 255));
        m_red = m_green = m_blue = -1;
    }
}

void DocumentTables::closeFontEntry()
{
    // After an entry ended by its semicolon both tests fail and nothing is added; a number without
    // a name is still recorded.
    if (!m_fontText.trimmed().isEmpty() || m_fontEntry >= 0) {
        m_fontText.append(QLatin1Char(';'));
        finishFontEntry();
    }
}

void DocumentTables::finishFontEntry()
{
    const int semi = m_fontText.indexOf(QLatin1Char(';'));
    QString name = m_fontText.left(semi).trimmed();
    m_fontText.clear();
    const int num = m_fontEntry >= 0 ? m_fontEntry : 0;
    FontDef def = m_fontDef;
    def.name = name;
    // A number defined again keeps its first place in the order but takes the new definition.
    if (!m_fonts.count(num))
        m_fontOrder.push_back(num);
    if (m_ctx.shown)
        substituteMissingFont(def.name, def.words, def.groups);
    m_fonts[num] = def;
    // Makes codePage() look its font up again, even one it had cached as unknown.
    ++m_fontVersion;
    m_fontEntry = -1;
    m_fontDef = FontDef();
}

int DocumentTables::codePage() const
{
    if (m_ctx.g().dest == Dest::FontTable)
        return m_fontDef.codePage ? m_fontDef.codePage : m_ansiCp;
    // Bytes after \rtlch are in the code page of the font given for that text.
    const CharState &c = m_ctx.g().chr();
    const int num = c.runType == 2 && c.csFont >= 0 ? c.csFont : c.font;
    // Each piece of text asks; text mostly stays in one font.
    if (num != m_cpFont || m_fontVersion != m_cpFontVersion) {
        auto it = m_fonts.find(num);
        // 0 is cached rather than the document's code page, so a later change of m_ansiCp still
        // takes effect.
        m_cpOfFont = it != m_fonts.end() ? it->second.codePage : 0;
        m_cpFont = num;
        m_cpFontVersion = m_fontVersion;
    }
    return m_cpOfFont ? m_cpOfFont : m_ansiCp;
}

const FontDef *DocumentTables::font(int num) const
{
    auto it = m_fonts.find(num);
    return it == m_fonts.end() ? nullptr : &it->second;
}

void DocumentTables::store(KeptDocument &kept) const
{
    kept.fonts.clear();
    for (int num : m_fontOrder) {
        // at() finds each number, because finishFontEntry() enters it in the order and the map
        // together.
        const FontDef &f = m_fonts.at(num);
        kept.fonts.push_back(KeptFont{num, f.name, f.charset, f.words, f.groups});
    }
    // A default font the table never defined is kept as none.
    kept.defaultFont = m_fonts.count(m_deff) ? std::optional<int>(m_deff) : std::nullopt;
    kept.colors = m_colors;
}

} // namespace rtf::reader
