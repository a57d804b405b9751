// The page a document asks for, from the document and first-section words the reader kept.
#include "rtf/PageSetup.h"
#include "core/Kept.h"

#include <QTextDocument>
#include <QVariant>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace rtf {
namespace {

// The parameter of \name in a list of kept words; false when it is not there.
bool wordValue(const QByteArray &words, const char *name, int *value)
{
    const QByteArray key = QByteArray("\\") + name;
    for (qsizetype at = words.indexOf(key); at >= 0; at = words.indexOf(key, at + 1)) {
        qsizetype i = at + key.size();
        if (i < words.size() && std::isalpha(uchar(words[i])))
            continue;  // a longer word
        qsizetype j = i;
        if (j < words.size() && words[j] == '-')
            ++j;
        while (j < words.size() && std::isdigit(uchar(words[j])))
            ++j;
        bool ok = false;
        const int v = words.mid(i, j - i).toInt(&ok);
        *value = ok ? v : 1;
        return true;
    }
    return false;
}

} // namespace

bool documentPageSetup(const QTextDocument &doc, PageSetup *setup)
{
    const QByteArray docWords = doc.property(internal::DocWordsProperty).toByteArray();
    const QByteArray section = doc.property(internal::FirstSectionProperty).toByteArray();
    PageSetup s;
    bool given = false;
    // Section words override the document's for the first section's pages.
    struct Pair { const char *docWord, *sectWord; int *target; };
    const Pair pairs[] = {
        {"paperw", "pgwsxn", &s.paperWidth}, {"paperh", "pghsxn", &s.paperHeight},
        {"margl", "marglsxn", &s.left}, {"margr", "margrsxn", &s.right},
        {"margt", "margtsxn", &s.top}, {"margb", "margbsxn", &s.bottom},
    };
    for (const Pair &p : pairs) {
        int v = 0;
        if (wordValue(section, p.sectWord, &v) || wordValue(docWords, p.docWord, &v)) {
            *p.target = v;
            given = true;
        }
    }
    int flag = 0;
    s.landscape = wordValue(section, "lndscpsxn", &flag) || wordValue(docWords, "landscape", &flag);
    given = given || s.landscape;
    // Sizes no printer has are not a page: they count as not given.
    const auto sane = [](int twips, int lo) { return twips >= lo && twips <= 31680 * 2; };
    if (!sane(s.paperWidth, 1440) || !sane(s.paperHeight, 1440))
        return false;
    for (int *m : {&s.left, &s.right, &s.top, &s.bottom})
        *m = std::clamp(std::abs(*m), 0, 31680);
    if (s.left + s.right >= s.paperWidth || s.top + s.bottom >= s.paperHeight)
        return false;
    if (given && setup)
        *setup = s;
    return given;
}

} // namespace rtf
