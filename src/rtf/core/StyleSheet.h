#pragma once
// A style sheet's paragraph styles as what each shows: the words of a style and its bases that
// change the view. The reader starts a paragraph's look from them (LibreOffice leaves out of
// each paragraph what its style gives); the writer states for itself what a style sets.
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace rtf {

class StyleSheet {
public:
    // Reads a whole {\stylesheet ...} group.
    void read(const QByteArray &group);
    bool empty() const { return m_styles.isEmpty(); }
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

    struct Word {
        const Keyword *k;
        Token t;
    };
    // The style's words with its bases', the last of each; none for an unknown style.
    const std::vector<Word> &resolved(int style) { return resolve(style, 0); }
    // What the style's own words set, without its bases'.
    uint32_t ownSets(int style) const;

private:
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

} // namespace rtf
