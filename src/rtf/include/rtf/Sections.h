#pragma once
// What a read document puts on its pages besides the body: headers and footers, each a document
// of its own read from the group the file gave, the words that place them, and footnotes. For
// laying the document out on paper; nothing here changes the document or what is saved.
#include "rtf/PageSetup.h"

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

// Each section's headers and footers, in the order of sectionSetups: those it gives, and of each
// kind it gives none of, the section before's, as word processors carry them on.
std::vector<std::vector<HeaderFooter>> sectionBands(const QTextDocument &doc);

// Where a section that starts on a new page begins: the position of its first paragraph, or of
// the first cell of the table it begins with.
QList<int> sectionPageBreaks(const QTextDocument &doc);

// A section as laid out on paper: where it begins, its page, columns, numbering and how it
// breaks from the one before. The first begins at 0 and has the document's page.
struct SectionSetup {
    int position = 0;        // of its first paragraph, or of the first cell of the table it begins with
    PageSetup page;          // twips
    bool pageGiven = false;  // false: the document's (or the reader's default) page
    int columns = 1;         // \cols
    int columnGap = 720;     // \colsx, twips
    enum Break { NewPage, Continuous, NewColumn, OddPage, EvenPage } breakKind = NewPage;
    int restartNumber = 0;   // > 0: its pages are numbered again from this (\pgnrestart, \pgnstarts)
    int headerY = 720, footerY = 720;
    bool titlePage = false;
};
std::vector<SectionSetup> sectionSetups(const QTextDocument &doc);

// A text box (\shp with \shptxt) whose text the body shows where the shape stands: that text,
// and where the shape's words place the box, in twips.
struct TextBox {
    int position = 0, length = 0;  // its text in the body, paragraph marks between included
    int left = 0, top = 0, right = 0, bottom = 0;  // \shpleft ... \shpbottom
    enum Across { Column, Margin, Page } across = Column;  // \shpbxcolumn, \shpbxmargin, \shpbxpage
    enum Down { Paragraph, MarginTop, PageTop } down = Paragraph;  // \shpbypara, \shpbymargin, \shpbypage
    int wrap = 0;             // \shpwr: 1 above and below, 2 and 4 around, 3 none (over the text)
    bool line = true;         // fLine: a border around it
    bool filled = true;       // fFilled: white behind its text
    bool fitToText = false;   // fFitShapeToText: at least as high as its text
};
std::vector<TextBox> textBoxes(const QTextDocument &doc);

// What a top-level table asks of the pages it crosses: its first rows repeated at the top of
// each page (\trhdr), and rows that stay on the page of the next (\trkeepfollow).
struct TableRows {
    int position = 0;  // the table's first position
    int headerRows = 0;
    QList<int> keepWithNext;
};
std::vector<TableRows> tableRows(const QTextDocument &doc);

// Paragraphs, by position, that stay on the page of the next one (\keepn) or keep their lines
// on one page (\keep), and those whose first or last line is never alone on a page (\widctlpar,
// or \widowctrl for the whole document).
struct Keeping {
    QList<int> withNext, together, widowControl;
};
Keeping paragraphKeeping(const QTextDocument &doc);

// A footnote or endnote at its mark, its text read as a document whose own mark shows the
// number the body shows.
struct Note {
    int position = 0;  // of the mark in the body
    int markLength = 0;
    bool endnote = false;
    std::shared_ptr<QTextDocument> text;
    int noteMark = -1;  // where the text shows its own mark (-1: it shows none)
    int noteMarkLength = 0;
};
std::vector<Note> notes(const QTextDocument &doc);

// How the document numbers its footnotes (\ftnnar ... \ftnnchi, \ftnstart, \ftnrstpg), and
// the separator it draws above them (\ftnsep) when that is more than the usual short rule.
struct NoteNumbering {
    enum Style { Arabic, LowerLetters, UpperLetters, LowerRoman, UpperRoman, Symbols } style = Arabic;
    int start = 1;
    bool restartEachPage = false;
    std::shared_ptr<QTextDocument> separator;
};
NoteNumbering noteNumbering(const QTextDocument &doc);

} // namespace rtf
