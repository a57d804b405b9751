#pragma once
// The bookmarks of a read document (\bkmkstart, \bkmkend), which the codec keeps at their
// places for the writer: for outputs that name places in the text.
#include <QList>
#include <QString>

class QTextDocument;

namespace rtf {

struct Bookmark {
    QString name;
    int start = 0;
    int end = -1;  // -1: the file gave no end
};
// In the order of their starts.
QList<Bookmark> bookmarks(const QTextDocument &doc);

} // namespace rtf
