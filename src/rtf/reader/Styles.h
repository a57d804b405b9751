#pragma once
// Paragraph styles: LibreOffice leaves out of each paragraph what its style's base gives, so
// a paragraph's look starts from its style's. Only the words a view shows are taken from a
// style; its kept words stay in the kept style sheet.
#include "GroupState.h"
#include "core/StyleSheet.h"

namespace rtf::reader {

class WordPool;

// \sN: the style's look, with its bases', applied to the group's state.
void applyStyle(StyleSheet &styles, int style, Group &gr, int defaultFont, WordPool &words);

} // namespace rtf::reader
