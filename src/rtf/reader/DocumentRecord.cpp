#include "Context.h"

#include "KeptWords.h"
#include "core/Kept.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace rtf::reader {

bool DocumentRecord::word(Kw kw, const Token &t)
{
    switch (kw) {
    case K_keepDoc:
        setWord(m_docWords, t);
        return true;
    // A text box's text says nothing of the page's sections: the box keeps its words.
    case K_sectd:
        if (m_ctx.g().shapeLevel < 0)
            currentSection().clear();
        return true;
    case K_keepSect:
        if (m_ctx.g().shapeLevel < 0)
            sectionWord(t, true);
        return true;
    case K_docGroup: {
        const QByteArray group = m_ctx.takeGroup();
        // A paste reads the styles too: the markup's paragraphs start from them.
        if (t.name == "stylesheet")
            m_ctx.styles.read(group);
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

void DocumentRecord::store(QTextDocument *doc) const
{
    if (!m_docWords.isEmpty())
        doc->setProperty(internal::DocWordsProperty, m_docWords);
    if (!m_first.isEmpty())
        doc->setProperty(internal::FirstSectionProperty, m_first);
    if (!m_groups.isEmpty())
        doc->setProperty(internal::DocGroupsProperty, m_groups);
    if (m_ctx.styleLooks)
        doc->setProperty(internal::StyleLooksProperty, true);
    if (!m_ctx.body.firstTextSized())
        doc->setProperty(internal::SizesUnstatedProperty, true);
    for (const Section &s : m_sections) {
        if (s.table) {
            QTextTableFormat tf = s.table->format();
            tf.setProperty(SectionProperty, s.words);
            s.table->setFormat(tf);
            continue;
        }
        if (!s.start.isValid())
            continue;  // a break at the very end starts nothing
        QTextBlockFormat f;
        f.setProperty(SectionProperty, s.words);
        QTextCursor(s.start).mergeBlockFormat(f);
    }
}

} // namespace rtf::reader
