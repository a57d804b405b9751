/*
 * Numbers the items of a list that is split over several QTextList objects as if it were one. One
 * walk over the paragraphs finds each list's first piece and the count of items before it; the
 * result is cached on the document for the lookups to read. A list not marked as continuing skips
 * the lookup and keeps Qt's own numbering. Item numbers count from zero until the label is
 * written.
 */
#include "rtf/ListPieces.h"

#include "core/Kept.h"
#include "rtf/DocumentCache.h"
#include "rtf/ShownLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <unordered_map>

namespace rtf {
namespace {

// Where the later pieces of a document's lists stand, worked out in one walk over its
// paragraphs.
struct Pieces {
    struct Place {
        const QTextList *whole;  // the first piece
        int before;              // items in the pieces before this one
    };
    std::unordered_map<const QTextList *, Place> places;
};

bool continues(const QTextList *list)
{
    return list->format().boolProperty(ListContinuesProperty);
}

void walk(const QTextDocument *doc, Pieces &out)
{
    std::unordered_map<long long, const QTextList *> latest;  // by \ls and level
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        // A list gets its place at its first paragraph, so the pieces chain in document order.
        if (!list || out.places.count(list))
            continue;
        const QTextListFormat lf = list->format();
        Pieces::Place place{list, 0};
        if (lf.hasProperty(ListOverrideProperty)) {
            // Sixteen keys per override keep levels 0 to 15 apart: override 2 at level 1 gives 33.
            const long long key = (long long)lf.intProperty(ListOverrideProperty) * 16 + lf.intProperty(ListLevelProperty);
            const auto before = latest.find(key);
            if (lf.boolProperty(ListContinuesProperty) && before != latest.end()) {
                // at() finds the piece, since a list in latest got its place in the same turn of
                // the loop. Pieces of 3, 2 and 4 items have 0, 3 and 5 before them.
                const Pieces::Place &p = out.places.at(before->second);
                place = {p.whole, p.before + before->second->count()};
            }
            // A list that starts afresh is noted too, so later pieces go on from it and not from
            // an older one.
            latest[key] = list;
        }
        out.places.emplace(list, place);
    }
}

// Null when the list has no document or the walk did not meet it; callers then treat the list as
// standing alone.
const Pieces::Place *placeOf(const QTextList *list)
{
    const QTextDocument *doc = list->document();
    if (!doc)
        return nullptr;
    const Pieces &pieces = cachedOn<Pieces>(doc, "wrenpad.listPieces", walk);
    const auto it = pieces.places.find(list);
    return it == pieces.places.end() ? nullptr : &it->second;
}

// Qt's own numbering in letters: a to z, then aa, ab...
QString letters(int n, bool upper)
{
    // These letters have no zero, hence the decrement before each division: 28 becomes 27, which
    // gives b and leaves 1, then 0 gives a, so "ab". Zero or less gives an empty string.
    QString s;
    const char16_t base = upper ? u'A' : u'a';
    while (n > 0) {
        --n;
        s.prepend(QChar(char16_t(base + n % 26)));
        n /= 26;
    }
    return s;
}

} // namespace

const QTextList *wholeList(const QTextList *list)
{
    if (!list || !continues(list))
        return list;
    const Pieces::Place *place = placeOf(list);
    return place ? place->whole : list;
}

int listItemNumber(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return -1;
    const int own = list->itemNumber(block);
    if (own < 0 || !continues(list))
        return own;
    const Pieces::Place *place = placeOf(list);
    return own + (place ? place->before : 0);
}

QString listItemText(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return QString();
    if (!continues(list))
        return list->itemText(block);
    // As Qt writes it, with the number counted through the pieces before.
    const int n = listItemNumber(block) + 1;
    const QTextListFormat lf = list->format();
    QString number;
    switch (lf.style()) {
    case QTextListFormat::ListDecimal: number = QString::number(n); break;
    case QTextListFormat::ListLowerAlpha: number = letters(n, false); break;
    case QTextListFormat::ListUpperAlpha: number = letters(n, true); break;
    case QTextListFormat::ListLowerRoman: number = romanNumeral(n, false); break;
    case QTextListFormat::ListUpperRoman: number = romanNumeral(n, true); break;
    // Any other style leaves the number empty, so just the prefix and suffix remain.
    default: break;
    }
    const QString prefix = lf.hasProperty(QTextFormat::ListNumberPrefix) ? lf.numberPrefix() : QString();
    const QString suffix = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
    if (block.blockFormat().layoutDirection() == Qt::RightToLeft)
        return suffix + number + prefix;
    return prefix + number + suffix;
}

} // namespace rtf
