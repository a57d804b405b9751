#pragma once
// The font and colour tables, and the document's default code page and font.
#include "core/Record.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringView>

#include <limits>
#include <unordered_map>
#include <vector>

namespace rtf::reader {

struct Context;

struct FontDef {
    QString name;
    int charset = -1;
    int codePage = 0;
    QByteArray words;   // family, pitch and bias
    QByteArray groups;  // \panose and \falt
};

class DocumentTables {
public:
    explicit DocumentTables(Context &ctx) : m_ctx(ctx) {}

    // Header words (\ansi, \ansicpg, \deff) and the words that open the two tables.
    bool word(Kw kw, const Token &t);
    // Words and text inside \fonttbl and \colortbl.
    void fontTableWord(Kw kw, const Token &t);
    void colorTableWord(Kw kw, const Token &t);
    void fontText(QStringView s);
    void colorText(QStringView s);
    // A font entry's group closed.
    void closeFontEntry();

    // The code page of text in the current group: its font's, else the document's.
    int codePage() const;
    int ansiCodePage() const { return m_ansiCp; }
    int defaultFont() const { return m_deff; }
    const FontDef *font(int num) const;
    const std::vector<int> &fontOrder() const { return m_fontOrder; }
    // Grows whenever a font is defined: caches keyed on fonts compare it.
    int fontVersion() const { return m_fontVersion; }
    const std::vector<QColor> &colors() const { return m_colors; }
    // Keeps both tables on the document, for the writer.
    void store(KeptDocument &kept) const;

private:
    void finishFontEntry();

    Context &m_ctx;
    int m_ansiCp = 1252;
    int m_deff = 0;
    std::unordered_map<int, FontDef> m_fonts;
    std::vector<int> m_fontOrder;
    int m_fontVersion = 0;
    // The code page of the font codePage() was last asked about, as of m_cpFontVersion.
    mutable int m_cpFont = std::numeric_limits<int>::min(), m_cpOfFont = 0, m_cpFontVersion = -1;
    int m_fontEntry = -1;
    FontDef m_fontDef;
    QString m_fontText;
    std::vector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
};

} // namespace rtf::reader
