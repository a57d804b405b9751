#pragma once
// Paragraph styles: LibreOffice leaves out of each paragraph what its style's base gives, so
// a paragraph's look starts from its style's. Only the words a view shows are taken from a
// style; its kept words stay in the kept style sheet.
#include "GroupState.h"
#include "Keywords.h"
#include "RtfTokenizer.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace rtf::reader {

class WordPool;

class Styles {
public:
    // Reads a whole {\stylesheet ...} group.
    void read(const QByteArray &group);
    bool empty() const { return m_styles.isEmpty(); }
    // \sN: the style's look, with its bases', applied to the group's state.
    void apply(int style, Group &gr, int defaultFont, WordPool &words);

private:
    struct Word {
        const Keyword *k;
        Token t;
    };
    struct Style {
        int basedOn = -1;
        std::vector<Word> own;
        std::vector<Word> resolved;  // the bases' words, then its own
        bool resolving = false, done = false;
    };
    const std::vector<Word> &resolve(int style, int depth);

    QByteArray m_text;  // the tokens' names point into it
    QHash<int, Style> m_styles;
};

} // namespace rtf::reader
