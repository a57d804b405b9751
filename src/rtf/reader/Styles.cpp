#include "Styles.h"

#include "Formats.h"
#include "KeptWords.h"

namespace rtf::reader {

void applyStyle(StyleSheet &styles, int style, Group &gr, int defaultFont, WordPool &words)
{
    // As LibreOffice, whose files these are, reads them: a paragraph restates its indents and
    // its space before and after, and takes line spacing from its own style, not the base's.
    using S = StyleSheet;
    constexpr uint32_t restated = S::SetsLeft | S::SetsRight | S::SetsFirst | S::SetsBefore | S::SetsAfter;
    const bool ownSpacing = styles.ownSets(style) & S::SetsSpacing;
    // The character words kept of a style are its plain ones (LibreOffice gives them after
    // \ltrch): they set the Latin look even where the text before said \rtlch.
    const int runType = gr.chr().runType;
    gr.changeChr().runType = 0;
    for (const StyleSheet::Word &w : styles.resolved(style)) {
        const uint32_t what = StyleSheet::setsOf(w.k->id);
        if ((what & restated) || ((what & S::SetsSpacing) && !ownSpacing))
            continue;
        if (!charWord(gr.changeChr(), *w.k, w.t, defaultFont, words))
            paraWord(gr, *w.k, w.t, words);
    }
    gr.changeChr().runType = runType;
}

} // namespace rtf::reader
