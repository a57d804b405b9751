#pragma once
// Lists: the list table and its overrides, legacy \pn numbering, and the number text that
// older readers show (\listtext, \pntext), which a real list replaces.
#include "core/CodePages.h"
#include "core/Record.h"
#include "GroupState.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextBlockFormat>
#include <QTextList>

#include <unordered_map>
#include <vector>

class QTextDocument;
class QTextListFormat;

namespace rtf::reader {

struct Context;

class Lists {
public:
    explicit Lists(Context &ctx) : m_ctx(ctx) {}

    // \listtable, \listoverridetable, \pn and \listtext opening in the body.
    bool word(Kw kw, const Token &t);
    void listTableWord(Kw kw, const Token &t);
    void overrideTableWord(Kw kw, const Token &t);
    void pnWord(Kw kw, const Token &t);
    // The list table or the override table closed: kept whole for the writer.
    void keepTable(const QByteArray &raw, bool overrides);
    void store(KeptDocument &kept) const;
    // A \pn group closed: its numbering belongs to the paragraph around it.
    void closePn(const ParaState &inner, ParaState &outer) const;
    // Number text: where it starts and ends, so that a real list can take it out again.
    void listTextStarts(int pos, int block);
    void listTextEnds(int pos);
    void forgetListText() { m_textStart = m_textEnd = m_textBlock = -1; }
    // The cursor's block holds the list text an older reader would show, and nothing else.
    // The block is asked for only when there is list text: Qt finds it by a search.
    bool onlyListText(const QTextCursor &cur) const
    {
        if (m_textStart < 0 || m_textEnd <= m_textStart)
            return false;
        const QTextBlock block = cur.block();
        return m_textBlock == block.blockNumber() && m_textStart == block.position()
            && m_textEnd == block.position() + block.length() - 1;
    }

    static QString levelText(const QByteArray &raw, int codePage, CodePageDecoder &decoder);
    static void applyLevelText(QTextListFormat &lf, const QString &text);
    // The list a paragraph with this state belongs to, made on first use; null for none.
    QTextList *listFor(const ParaState &p);
    // Whether listFor() gives a list of the document's list table for the state, which shows
    // its own numbers: the paragraph's number text is not wanted then.
    bool drawsList(const ParaState &p);
    // Takes out the number text of the current block.
    void removeListText();
    // The shown-only format a paragraph of a list with drawn labels takes: no marker of Qt's,
    // the text at the paragraph's indent (its own, else its level's). Null when Qt draws.
    QTextBlockFormat labelledFormat(const QTextList *list, const ParaState &p);
    // A paragraph ended: a legacy list goes on only into the paragraph right after it.
    void paragraphEnded(const ParaState &p) { m_lastBlockPn = p.pnKind ? p.pnSerial : -1; }

private:
    struct LevelDef {
        int nfc = 0;
        int li = -1;
        int fi = 0;
        int start = 1;
        int jc = 0;
        int follow = 0;  // \levelfollow: a tab after the label, a space, or nothing
        int font = -1;
        QString text;  // \leveltext: its characters, \x00 to \x08 standing for level numbers
    };
    struct ListDef {
        int id = 0;
        std::vector<LevelDef> levels;
    };
    void setLabel(QTextListFormat &lf, const ListDef &def, const ParaState &p, int lvl) const;
    // Items a list of the file's takes before it goes on in a new piece.
    static constexpr int PieceItems = 32;

    Context &m_ctx;
    std::vector<ListDef> m_defs;
    std::unordered_map<int, size_t> m_index;
    // The last labelled format made: the items of a list mostly share their indents.
    struct Labelled {
        int list = -1, li = 0, fi = 0;
        QTextBlockFormat format;
    } m_lastLabelled;
    static QTextBlockFormat labelled(const QTextList *list, const ParaState &p);
    // The list table's definition the paragraph's \ls names, null for none the tables define;
    // `byList`: the paragraph is numbered by its \ls rather than by older numbering (\pn).
    const ListDef *definitionFor(const ParaState &p, bool *byList);
    size_t m_indexFor = 0;
    std::unordered_map<int, int> m_overrides;  // \ls -> list id
    // \ls -> the first numbers its override gives levels (\listoverridestartat), by level.
    std::unordered_map<int, std::vector<std::pair<int, int>>> m_overrideStarts;
    std::vector<std::pair<int, int>> m_lfoStarts;  // of the override being read
    int m_lfoLevel = -1;
    // Qt deletes a list whose last paragraph leaves it: the lists made are held weakly.
    std::unordered_map<long long, QPointer<QTextList>> m_lists;
    mutable int m_pnSerial = 0;
    std::vector<std::pair<QString, QString>> m_pnTexts;  // before and after the number
    QPointer<QTextList> m_pnList;
    int m_pnListSerial = -1;
    int m_lastBlockPn = -1;
    int m_textStart = -1, m_textEnd = -1, m_textBlock = -1;
    QByteArray m_rawTable, m_rawOverrides;
    int m_maxListId = 0, m_maxLs = 0;
};

} // namespace rtf::reader
