#include "Context.h"

#include "KeptWords.h"
#include "core/Kept.h"
#include "core/Record.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace rtf::reader {

bool DocumentRecord::word(Kw kw, const Token &t)
{
    switch (kw) {
    case K_keepDoc:
        setWord(m_docWords, t);
        pageWord(t, false);
        return true;
    // A text box's text says nothing of the page's sections: the box keeps its words.
    case K_sectd:
        if (m_ctx.g().shapeLevel < 0) {
            currentSection().clear();
            if (m_sections.empty())
                m_page.clearSection();
        }
        return true;
    case K_keepSect:
        if (m_ctx.g().shapeLevel < 0)
            sectionWord(t, true);
        return true;
    case K_docGroup: {
        const QByteArray group = m_ctx.takeGroup();
        // A paste reads the styles too: the markup's paragraphs start from them.
        if (t.name == "stylesheet") {
            m_ctx.styles.read(group);
            if (m_ctx.whole && !group.isEmpty())
                m_styles = m_ctx.styles;
        }
        // Only LibreOffice and its forebears write page styles, and only they leave out of a
        // paragraph what its style gives.
        if (t.name == "pgdsctbl")
            m_ctx.styleLooks = true;
        if (m_ctx.whole && !group.isEmpty()) {
            m_groups.append(group);
            m_groups.append('\n');
        }
        return true;
    }
    default:
        return false;
    }
}

void DocumentRecord::sectionWord(const Token &t, bool replace)
{
    if (replace)
        setWord(currentSection(), t);
    else
        appendWord(currentSection(), t);
    if (m_sections.empty())
        pageWord(t, true);
}

void DocumentRecord::pageWord(const Token &t, bool section)
{
    // A word without a number counts as 1, as RTF's flags do.
    const int v = t.hasParam ? t.param : 1;
    struct Slot { const char *name; std::optional<int> PageWords::*value; };
    static const Slot docSlots[] = {
        {"paperw", &PageWords::paperw}, {"paperh", &PageWords::paperh}, {"margl", &PageWords::margl},
        {"margr", &PageWords::margr}, {"margt", &PageWords::margt}, {"margb", &PageWords::margb}};
    static const Slot sectSlots[] = {
        {"pgwsxn", &PageWords::pgwsxn}, {"pghsxn", &PageWords::pghsxn}, {"marglsxn", &PageWords::marglsxn},
        {"margrsxn", &PageWords::margrsxn}, {"margtsxn", &PageWords::margtsxn}, {"margbsxn", &PageWords::margbsxn}};
    for (const Slot &s : section ? sectSlots : docSlots)
        if (t.name == s.name)
            m_page.*s.value = v;
    if (section ? t.name == "lndscpsxn" : t.name == "landscape")
        (section ? m_page.lndscpsxn : m_page.landscape) = true;
}

void DocumentRecord::sectionBreak()
{
    if (!m_ctx.whole)
        return;
    // A section takes the words of the one before until \sectd resets them.
    const QByteArray carried = currentSection();
    m_sections.push_back(Section{QTextBlock(), nullptr, carried});
    m_breakPending = true;
}

void DocumentRecord::paragraphMade(const QTextBlock &block)
{
    if (!m_breakPending)
        return;
    m_breakPending = false;
    m_sections.back().start = block;
}

void DocumentRecord::tableMade(QTextTable *table)
{
    if (!m_breakPending)
        return;
    m_breakPending = false;
    m_sections.back().table = table;
}

bool DocumentRecord::keepSectionGroup(const QByteArray &raw)
{
    if (!m_ctx.whole || m_sections.empty())
        return false;
    m_sections.back().groups.append(raw).append('\n');
    return true;
}

void DocumentRecord::store(KeptDocument &kept) const
{
    kept.docWords = m_docWords;
    kept.firstSection = m_first;
    kept.docGroups = m_groups;
    kept.styles = m_styles;
    kept.page = m_page;
    kept.styleLooks = m_ctx.styleLooks;
    kept.sizesUnstated = !m_ctx.body.firstTextSized();
    for (const Section &s : m_sections) {
        if (s.table) {
            QTextTableFormat tf = s.table->format();
            tf.setProperty(SectionProperty, s.words);
            if (!s.groups.isEmpty())
                tf.setProperty(SectionBandsProperty, s.groups);
            s.table->setFormat(tf);
            continue;
        }
        if (!s.start.isValid()) {
            // A break at the very end starts nothing: its groups go back with the first section's.
            kept.headerGroups.append(s.groups);
            continue;
        }
        QTextBlockFormat f;
        f.setProperty(SectionProperty, s.words);
        if (!s.groups.isEmpty())
            f.setProperty(SectionBandsProperty, s.groups);
        QTextCursor(s.start).mergeBlockFormat(f);
    }
}

} // namespace rtf::reader
