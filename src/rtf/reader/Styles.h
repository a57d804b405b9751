#pragma once
// Paragraph styles: LibreOffice leaves out of each paragraph what its style's base gives, so
// a paragraph's look starts from its style's. Only the words a view shows are taken from a
// style; its kept words stay in the kept style sheet.
#include "GroupState.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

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
    // What the style's look sets, as StyleSets bits: a writer states these for itself.
    enum StyleSets : uint32_t {
        SetsFont = 1, SetsSize = 2, SetsBold = 4, SetsItalic = 8, SetsUnderline = 16,
        SetsStrike = 32, SetsColor = 64, SetsCaps = 128, SetsRaise = 256, SetsHidden = 512,
        SetsAlign = 1024, SetsLeft = 2048, SetsRight = 4096, SetsFirst = 8192, SetsBefore = 16384,
        SetsAfter = 32768, SetsSpacing = 65536,
    };
    static constexpr uint32_t CharacterSets = SetsFont | SetsSize | SetsBold | SetsItalic | SetsUnderline
        | SetsStrike | SetsColor | SetsCaps | SetsRaise | SetsHidden;
    uint32_t sets(int style);
    // What one word sets, as StyleSets bits; 0 for words that set nothing shown.
    static uint32_t setsOf(Kw kw);
    static constexpr uint32_t ParagraphSets = SetsAlign | SetsLeft | SetsRight | SetsFirst | SetsBefore
        | SetsAfter | SetsSpacing;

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
    static std::vector<Word> lastOfEach(const std::vector<Word> &words);

    QByteArray m_text;  // the tokens' names point into it
    QHash<int, Style> m_styles;
};

} // namespace rtf::reader
