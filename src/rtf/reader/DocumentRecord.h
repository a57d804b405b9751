#pragma once
// What the document as a whole keeps for the writer: its formatting words, its sections with
// the paragraphs they start at, and the groups kept whole (style sheet, revision table).
#include "core/Keywords.h"
#include "core/Record.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QTextBlock>

#include <vector>

class QTextDocument;

class QTextTable;

namespace rtf::reader {

struct Context;

class DocumentRecord {
public:
    explicit DocumentRecord(Context &ctx) : m_ctx(ctx) {}

    // Document and section words, and the groups kept whole.
    bool word(Kw kw, const Token &t);
    // A section word. replace: an earlier one of its name goes; border words, which repeat by
    // design (\pgbrdrt\brdrs\pgbrdrb\brdrs), are kept in order instead.
    void sectionWord(const Token &t, bool replace);
    // \sect: the next paragraph starts a section.
    void sectionBreak();
    // A paragraph was made: the first after a section break starts the section.
    void paragraphMade(const QTextBlock &block);
    // A top-level table begun: a section waiting for its first paragraph starts with it.
    void tableMade(QTextTable *table);
    // A header or footer group read after a section break: kept with that section, to be written
    // back after its words. False in the first section, whose groups the document keeps.
    bool keepSectionGroup(const QByteArray &raw);
    void store(KeptDocument &kept) const;

private:
    struct Section {
        QTextBlock start;
        QTextTable *table = nullptr;  // or the table it starts with
        QByteArray words;
        QByteArray groups;  // its headers and footers
    };
    QByteArray &currentSection() { return m_sections.empty() ? m_first : m_sections.back().words; }
    // A page word of the document or of the first section, by value.
    void pageWord(const Token &t, bool section);

    Context &m_ctx;
    QByteArray m_docWords, m_first, m_groups;
    std::vector<Section> m_sections;
    PageWords m_page;
    StyleSheet m_styles;  // the last style sheet kept
    bool m_breakPending = false;
};

} // namespace rtf::reader
