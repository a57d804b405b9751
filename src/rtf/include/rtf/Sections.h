#pragma once
// What a read document puts on its pages besides the body: headers and footers, each a document
// of its own read from the group the file gave, the words that place them, and footnotes. For
// laying the document out on paper; nothing here changes the document or what is saved.
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QTextDocument;

namespace rtf {

// A field's result in a document the codec read: where it is shown, and the instruction's text
// ("PAGE \* MERGEFORMAT"), so that a page can show its own value there.
struct FieldResult {
    int position = 0;
    int length = 0;
    QString instruction;
};
QList<FieldResult> fieldResults(const QTextDocument &doc);

struct HeaderFooter {
    bool footer = false;
    enum Pages { All, First, Left, Right } pages = All;
    std::shared_ptr<QTextDocument> text;
    QList<FieldResult> fields;
};

// The first section's headers and footers and the words that place them.
struct PageBands {
    std::vector<HeaderFooter> bands;
    int headerY = 720;         // \headery: twips from the top edge to the header
    int footerY = 720;         // \footery: twips from the bottom edge to the footer's foot
    bool titlePage = false;    // \titlepg: the first page has its own
    bool facingPages = false;  // \facingp: left and right pages have their own
    int firstPageNumber = 1;   // \pgnstarts, when the section restarts its numbering
};
PageBands pageBands(const QTextDocument &doc);

// Where a section that starts on a new page begins: the position of its first paragraph, or of
// the first cell of the table it begins with.
QList<int> sectionPageBreaks(const QTextDocument &doc);

// Paragraphs, by position, that stay on the page of the next one (\keepn) or keep their lines
// on one page (\keep).
struct Keeping {
    QList<int> withNext, together;
};
Keeping paragraphKeeping(const QTextDocument &doc);

// A footnote or endnote at its mark, its text read as a document whose own mark shows the
// number the body shows.
struct Note {
    int position = 0;  // of the mark in the body
    bool endnote = false;
    std::shared_ptr<QTextDocument> text;
};
std::vector<Note> notes(const QTextDocument &doc);

} // namespace rtf
