#pragma once
// Long lists in pieces. Qt's QTextList::add marks every item of its list changed, and an item's
// number is found by searching its list: both take time in the list's length, so a list of n
// items took time in n squared to read and to write (20,000 items: 9 s). The reader therefore
// makes a long list of a file several QTextLists of one format, one after the other, each after
// the first marked as going on from the one before. Whoever numbers items or tells one list from
// another sees the pieces as the one list they are through these. QtGui only.
#include <QString>

class QTextBlock;
class QTextList;

namespace rtf {

// The first piece of the list `list` is part of: `list` itself when it is no later piece.
const QTextList *wholeList(const QTextList *list);

// The paragraph's number in its whole list, from 0; -1 when it is no list item.
int listItemNumber(const QTextBlock &block);

// The paragraph's number as QTextList::itemText writes it ("12.", "xii)"), counted through the
// whole list; empty when it is no list item.
QString listItemText(const QTextBlock &block);

} // namespace rtf
