#pragma once
// A document taken apart into already-parsed runs, and the fastest honest way to build it again
// through QTextCursor: the floor that the RTF reader's load time is measured against.
#include <QList>
#include <QString>
#include <QTextFormat>

class QIODevice;
class QTextDocument;

namespace bench {

struct Item {
    enum Kind : quint8 { Block, Text, TableBegin, Cell, TableEnd };
    Kind kind = Text;
    int format = -1;      // index into Runs::formats (Block: block format, Text: char format...)
    int charFormat = -1;  // Block: the block's char format
    int a = 0, b = 0;     // TableBegin: rows, columns; Cell: row, column
    int rowSpan = 1, colSpan = 1;
    QString text;
};

struct Runs {
    QList<QTextFormat> formats;
    QList<Item> items;
};

Runs extract(const QTextDocument *doc);
// Builds the document into an empty QTextDocument.
void build(const Runs &runs, QTextDocument *doc);

bool save(const Runs &runs, QIODevice *out);
bool load(Runs *runs, QIODevice *in);

} // namespace bench
