// The page a document asks for, from the page words the reader kept of the document and its
// first section.
#include "rtf/PageSetup.h"

#include "core/Kept.h"
#include "core/Record.h"
#include "core/Tokenizer.h"
#include "rtf/Units.h"

#include <algorithm>
#include <cstdlib>

namespace rtf {

bool documentPageSetup(const QTextDocument &doc, PageSetup *setup)
{
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return false;
    const PageWords &w = kept->page;
    PageSetup s;
    bool given = false;
    // Section words override the document's for the first section's pages.
    struct Pair { std::optional<int> PageWords::*docWord, PageWords::*sectWord; int *target; };
    const Pair pairs[] = {
        {&PageWords::paperw, &PageWords::pgwsxn, &s.paperWidth}, {&PageWords::paperh, &PageWords::pghsxn, &s.paperHeight},
        {&PageWords::margl, &PageWords::marglsxn, &s.left}, {&PageWords::margr, &PageWords::margrsxn, &s.right},
        {&PageWords::margt, &PageWords::margtsxn, &s.top}, {&PageWords::margb, &PageWords::margbsxn, &s.bottom},
    };
    for (const Pair &p : pairs) {
        if (const std::optional<int> &v = w.*p.sectWord ? w.*p.sectWord : w.*p.docWord) {
            *p.target = *v;
            given = true;
        }
    }
    s.landscape = w.lndscpsxn || w.landscape;
    given = given || s.landscape;
    // Sizes no printer has are not a page: they count as not given.
    const auto sane = [](int twips, int lo) { return twips >= lo && twips <= internal::MaxCellBoundary; };
    if (!sane(s.paperWidth, units::TwipsPerInch) || !sane(s.paperHeight, units::TwipsPerInch))
        return false;
    for (int *m : {&s.left, &s.right, &s.top, &s.bottom})
        *m = std::clamp(std::abs(*m), 0, internal::MaxTwips);
    if (s.left + s.right >= s.paperWidth || s.top + s.bottom >= s.paperHeight)
        return false;
    if (given && setup)
        *setup = s;
    return given;
}

int defaultTabStop(const QTextDocument &doc)
{
    int twips = 720;
    if (const KeptDocument *kept = keptOf(&doc)) {
        Tokenizer tok(kept->docWords);
        for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
            if (t.kind == Token::Word && t.name == "deftab" && t.hasParam && t.param > 0 && t.param <= internal::MaxTwips)
                twips = t.param;
    }
    return twips;
}

} // namespace rtf
