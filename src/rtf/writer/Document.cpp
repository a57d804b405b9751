// The document: its header (font, colour, style, list tables, information, document and
// first section words), then the body.
#include "Writer.h"

#include "core/CodePages.h"
#include "core/Kept.h"
#include "rtf/Units.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace rtf::writer {

QByteArray Writer::run()
{
    m_defaultFamily = m_doc->defaultFont().family();
    if (m_doc->defaultFont().pointSizeF() > 0)
        m_defaultFs = std::clamp(units::halfPoints(m_doc->defaultFont().pointSizeF()), 2, 3276);
    readKept();
    fontIndex(m_defaultFamily);
    // The first run states its size even at the default 12 points: LibreOffice gives East
    // Asian text a smaller size of its own when none is stated. A file read without sizes
    // goes back without them, to keep each reader's default.
    if (!m_kept.sizesUnstated)
        m_state.fs = 0;

    m_out.reserve(m_doc->characterCount() * 2 + 1024);
    if (m_whole) {
        writeFrame(m_doc->rootFrame(), 0);
    } else if (m_start < m_end) {
        // A selection inside one table cell is that cell's text, not the table.
        QTextCursor at(const_cast<QTextDocument *>(m_doc));
        at.setPosition(m_start);
        QTextTable *table = at.currentTable();
        const QTextTableCell cell = table ? table->cellAt(m_start) : QTextTableCell();
        if (m_cellTable) {
            writeTable(m_cellTable, 1, m_cellRow, m_cellRows, m_cellCol, m_cellCols);
        } else if (cell.isValid() && cell.firstPosition() <= m_start && m_end <= cell.lastPosition()) {
            std::vector<QTextFrame::iterator> items;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
                items.push_back(it);
            writeItems(items, 0, false);
        } else {
            writeFrame(m_doc->rootFrame(), 0);
        }
    }
    closeFieldsTo({});
    QByteArray body;
    body.swap(m_out);
    QByteArray out = header();
    out.reserve(out.size() + body.size() + 4);
    out.append(body);
    out.append("}\n");
    return out;
}

// What the reader kept: the font and colour tables by their numbers in the file (kept groups
// and words refer to them so), the list tables, the fields' instructions.
void Writer::readKept()
{
    // The last style sheet a reader met, which the kept ones before the body end with.
    m_styles = m_kept.styles;
    // Paragraphs of a file that leaves out what their style gives were read with it: they are
    // written with it in full. Others go as they came, each reader seeing them as before.
    m_styleLooks = m_kept.styleLooks;
    for (const QByteArray *w : {&m_kept.docWords, &m_kept.firstSection, &m_kept.headerGroups})
        m_rtlSections = m_rtlSections || w->contains("\\rtlsect") || w->contains("\\rtldoc");
    if (m_whole) {
        if (m_kept.listTables) {
            m_listTable = m_kept.listTables->lists;
            m_overrideTable = m_kept.listTables->overrides;
            m_maxListId = std::max(0, m_kept.listTables->maxListId);
            m_maxLs = std::max(0, m_kept.listTables->maxLs);
        }
        for (const KeptFont &kf : m_kept.fonts) {
            FontEntry fe{kf.num, cleanFontName(kf.name), kf.charset, kf.words, kf.groups};
            if (fe.num < 0 || fe.num > 32767)
                continue;
            bool dup = false;
            for (const FontEntry &o : m_fonts)
                dup = dup || o.num == fe.num;
            if (dup)
                continue;
            m_fonts.push_back(fe);
            m_nextFont = std::max(m_nextFont, fe.num + 1);
            // Runs meet their kept font by name, whatever its charset: text in a font of
            // another code page is written as \uN.
            const int cp = codePageForCharset(fe.charset);
            if (cp != 0 && cp != 1252)
                m_unicodeFonts.insert(fe.num);
            if (isDoubleByte(cp))
                m_eastAsianFonts.insert(fe.num);
            const auto known = m_fontByName.constFind(fe.name);
            if (known == m_fontByName.constEnd()) {
                m_fontByName.insert(fe.name, fe.num);
            } else {
                // Symbol's characters are not its code page's: it is never picked by the text.
                auto pickBy = [](const FontEntry &f) { return f.charset == 2 ? 0 : codePageForCharset(std::max(0, f.charset)); };
                std::vector<std::pair<int, int>> &entries = m_sameName[*known];
                if (entries.empty()) {
                    const auto primary = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const FontEntry &f) { return f.num == *known; });
                    entries.emplace_back(*known, pickBy(*primary));
                }
                entries.emplace_back(fe.num, pickBy(fe));
            }
        }
        for (const FontEntry &fe : m_fonts)
            if (m_kept.defaultFont && fe.num == *m_kept.defaultFont)
                m_defaultFont = fe.num;
        if (!m_kept.colors.empty()) {
            m_colors = m_kept.colors;
            for (size_t i = 1; i < m_colors.size(); ++i) {
                const QColor &c = m_colors[i];
                if (c.isValid() && !m_colorByRgb.contains(c.rgb() & 0xFFFFFF))
                    m_colorByRgb.insert(c.rgb() & 0xFFFFFF, int(i));
            }
        }
    }
}

QByteArray Writer::header() const
{
    QByteArray o;
    bool space = false;
    auto text = [&](QStringView s) { Writer::text(s, o, space); };
    o.append("{\\rtf1\\ansi\\ansicpg1252\\deff").append(QByteArray::number(m_defaultFont));
    o.append("{\\fonttbl");
    for (const FontEntry &f : m_fonts) {
        o.append("{\\f").append(QByteArray::number(f.num));
        o.append(f.words.isEmpty() ? QByteArray("\\fnil") : f.words).append("\\fcharset");
        o.append(QByteArray::number(std::max(0, f.charset)));
        o.append(f.groups).append(' ');
        space = false;
        QString name = f.name;
        name.remove(QLatin1Char(';'));
        if (codePageForCharset(std::max(0, f.charset)) == 1252) {
            text(name);
        } else {
            // A name is read in its font's own code page, so \'hh in Windows-1252 would come
            // back as other characters: beyond ASCII the name goes as \uN.
            for (const QChar ch : std::as_const(name)) {
                if (ch.unicode() < 0x80)
                    text(QStringView(&ch, 1));
                else
                    o.append("\\u").append(QByteArray::number(int(int16_t(ch.unicode())))).append('?');
            }
        }
        o.append(";}");
    }
    o.append("}\n{\\colortbl;");
    for (size_t i = 1; i < m_colors.size(); ++i) {
        const QColor &c = m_colors[i];
        if (c.isValid()) {
            o.append("\\red").append(QByteArray::number(c.red()));
            o.append("\\green").append(QByteArray::number(c.green()));
            o.append("\\blue").append(QByteArray::number(c.blue()));
        }
        o.append(';');
    }
    o.append("}\n");
    if (m_whole)
        o.append(m_kept.docGroups);
    o.append(listTables());
    if (m_whole) {
        o.append(m_kept.info);
        o.append(m_kept.docWords);
    }
    o.append("\\viewkind4\\uc1\n");
    if (m_whole) {
        if (!m_kept.firstSection.isEmpty())
            o.append("\\sectd").append(m_kept.firstSection).append('\n');
        o.append(m_kept.headerGroups);
    }
    return o;
}

// The kept list tables, with the lists made in the editor added under numbers of their own.
QByteArray Writer::listTables() const
{
    QByteArray made, madeOverrides;
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const QTextListFormat lf = m_lists[i]->format();
        int nfc = 0;
        switch (lf.style()) {
        case QTextListFormat::ListUpperRoman: nfc = 1; break;
        case QTextListFormat::ListLowerRoman: nfc = 2; break;
        case QTextListFormat::ListUpperAlpha: nfc = 3; break;
        case QTextListFormat::ListLowerAlpha: nfc = 4; break;
        case QTextListFormat::ListDecimal: nfc = 0; break;
        case QTextListFormat::ListStyleUndefined: nfc = 255; break;
        default: nfc = 23; break;
        }
        const QByteArray id = QByteArray::number(m_maxListId + i + 1);
        const QByteArray ls = QByteArray::number(m_maxLs + i + 1);
        const QByteArray li = QByteArray::number(nfc == 255 && lf.indent() <= 0 ? 0 : 720 * std::clamp(lf.indent(), 1, 9));
        QByteArray &o = made;
        o.append("\n{\\list\\listtemplateid").append(id).append("\\listsimple{\\listlevel\\levelnfc");
        o.append(QByteArray::number(nfc)).append("\\levelnfcn").append(QByteArray::number(nfc));
        o.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
        // Bullets by their look: a disc, a hollow circle, a small square.
        if (nfc == 23 && lf.style() == QTextListFormat::ListCircle)
            o.append("{\\leveltext\\'01\\u9702 ?;}{\\levelnumbers;}");
        else if (nfc == 23 && lf.style() == QTextListFormat::ListSquare)
            o.append("{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}");
        else if (nfc == 23)
            o.append("{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}");
        else if (nfc == 255)
            o.append("{\\leveltext\\'00;}{\\levelnumbers;}");  // no number, no text
        else {
            // The number with the text Qt shows around it ("1.", "(a)", "iv)").
            const QString prefix = lf.hasProperty(QTextFormat::ListNumberPrefix) ? lf.numberPrefix() : QString();
            const QString suffix = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
            const int count = std::min(int(prefix.size() + 1 + suffix.size()), 255);
            static const char hex[] = "0123456789abcdef";
            auto hexByte = [&](int b) { o.append("\\'").append(hex[(b >> 4) & 15]).append(hex[b & 15]); };
            bool space = false;
            o.append("{\\leveltext");
            hexByte(count);
            Writer::text(prefix, o, space);
            hexByte(0);
            Writer::text(suffix, o, space);
            o.append(";}{\\levelnumbers");
            hexByte(int(prefix.size()) + 1);
            o.append(";}");
        }
        o.append("\\fi-360\\li").append(li).append("\\lin").append(li);
        o.append("}{\\listname ;}\\listid").append(id).append('}');
        madeOverrides.append("{\\listoverride\\listid").append(id).append("\\listoverridecount0\\ls").append(ls).append('}');
    }
    if (made.isEmpty() && m_listTable.isEmpty())
        return QByteArray();
    // The kept groups end with their closing brace: the made entries go before it.
    auto joined = [](const QByteArray &kept, const char *open, const QByteArray &more) {
        QByteArray g = kept.isEmpty() ? QByteArray(open) + '}' : kept;
        g.insert(g.size() - 1, more);
        return g;
    };
    return joined(m_listTable, "{\\*\\listtable", made) + '\n'
        + joined(m_overrideTable, "{\\*\\listoverridetable", madeOverrides) + '\n';
}

} // namespace rtf::writer

namespace rtf {

QByteArray writeDocument(const QTextDocument *doc)
{
    if (!doc)
        return QByteArray();
    writer::Writer w(doc, 0, std::numeric_limits<int>::max(), true);
    return w.run();
}

QByteArray writeSelection(const QTextCursor &cursor)
{
    const QTextDocument *doc = cursor.document();
    if (!doc)
        return QByteArray();
    writer::Writer w(doc, cursor.selectionStart(), cursor.selectionEnd(), false);
    if (cursor.hasComplexSelection() && cursor.currentTable()) {
        int row, rows, col, cols;
        cursor.selectedTableCells(&row, &rows, &col, &cols);
        if (row >= 0 && rows > 0 && col >= 0 && cols > 0)
            w.setCells(cursor.currentTable(), row, rows, col, cols);
    }
    return w.run();
}

} // namespace rtf
