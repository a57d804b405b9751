// A long technical manual as Word 97 wrote RTF: thousands of short paragraphs, each restating
// its formatting after \pard\plain, a full style sheet that headings and runs refer to, fields
// with their results everywhere (a table of contents of PAGEREF links, REF, HYPERLINK, PAGE),
// two-column tables of control words, and bulleted lists written both as \pn and as \ls.
#include "DocGenerator.h"

#include <QByteArray>
#include <QList>

#include <cctype>
#include <random>

namespace bench {
namespace {

// About the size of the real manual this stands for (1.1 MB).
constexpr qsizetype kTargetBytes = 1000000;

// Lower-case ASCII without braces or backslashes, so words() can capitalise a first letter
// bytewise and put the text into RTF unescaped.
const char *const kWords[] = {
    "the", "a", "of", "to", "and", "in", "is", "for", "that", "with", "as", "by", "on", "an", "or",
    "control", "word", "group", "destination", "reader", "writer", "document", "paragraph", "text",
    "character", "section", "table", "row", "cell", "font", "colour", "style", "sheet", "list",
    "level", "number", "field", "result", "instruction", "picture", "header", "footer", "page",
    "margin", "border", "shading", "value", "parameter", "default", "property", "keyword", "format",
    "ignored", "optional", "unknown", "nested", "previous", "following", "current", "applies",
    "specifies", "defines", "contains", "begins", "ends", "resets", "inherits", "measured", "twips",
    "points", "half-points", "emitted", "skipped", "reads", "writes", "must", "may", "should"};
// Names without their backslash; controlWord() adds it in escaped form.
const char *const kControlWords[] = {
    "pard", "plain", "par", "sect", "sectd", "trowd", "cell", "row", "cellx", "intbl", "b", "i",
    "ul", "ulnone", "strike", "scaps", "caps", "v", "fs", "f", "cf", "cb", "highlight", "li", "ri",
    "fi", "sb", "sa", "sl", "slmult", "qc", "qj", "ql", "qr", "keep", "keepn", "pagebb", "tx",
    "tqr", "tldot", "ls", "ilvl", "listtext", "pntext", "field", "fldinst", "fldrslt", "bkmkstart",
    "bkmkend", "footnote", "chftn", "header", "footer", "pict", "pngblip", "jpegblip", "bin",
    "uc", "u", "ansicpg", "deff", "fonttbl", "colortbl", "stylesheet", "info", "listtable"};
const char *const kChapters[] = {
    "Introduction", "Conventions", "Document Structure", "The Header", "Font Table", "Colour Table",
    "Style Sheet", "List Tables", "Document Formatting", "Section Formatting", "Paragraph Text",
    "Character Text", "Tables", "Pictures", "Objects", "Drawing Objects", "Footnotes",
    "Annotations", "Fields", "Bookmarks", "Index Entries", "Table of Contents Entries",
    "Revision Marks", "Bidirectional Text", "Far East Support", "Reader Notes", "Writer Notes",
    "Compatibility", "Sample Program", "Appendix: Control Words"};

// The style sheet: \s numbers of the paragraph styles used below, \cs numbers of the character styles.
enum Style {
    Normal = 0, Heading1 = 1, Heading2 = 2, Heading3 = 3, BodyText = 15, Syntax = 16, TableText = 20,
    TableHead = 21, ListBullet = 25, Toc1 = 40, Toc2 = 41, Header = 31, Footer = 32,
};
enum CharStyle { CsDefault = 10, CsPageNumber = 33, CsControlWord = 34, CsHyperlink = 35, CsEmphasis = 36 };

// Returns the whole style sheet group: the Normal entry opens it and the second brace after the
// last entry closes it. Paragraph and character styles share one run of numbers from 0 to 58, and
// no number may be given twice, because the body refers to styles by number alone.
QByteArray styleSheet()
{
    QByteArray s = "{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}\n";
    // Levels 1 and 2 get 240 twips above, deeper ones 120; the sizes are 32, 28 and then 24
    // half-points. heading() restates the same values, so a change here belongs there too.
    for (int level = 1; level <= 9; ++level)
        s += "{\\s" + QByteArray::number(level) + "\\sb" + QByteArray::number(level < 3 ? 240 : 120)
            + "\\sa60\\keepn\\nowidctlpar\\widctlpar\\outlinelevel" + QByteArray::number(level - 1)
            + "\\adjustright \\b\\f1\\fs" + QByteArray::number(level == 1 ? 32 : level == 2 ? 28 : 24)
            + "\\kerning28\\cgrid \\sbasedon0 \\snext15 heading " + QByteArray::number(level) + ";}\n";
    s += "{\\*\\cs10 \\additive Default Paragraph Font;}\n";
    struct Para {
        int number;
        const char *props;
        const char *name;
    };
    // The properties follow the number directly, so each string must start with a backslash to end
    // it, as in \s11\sa120. The space put before the name ends the last control word in the same
    // way. Paragraphs in the body repeat the properties of the styles they name, so the two have
    // to be kept in step.
    const Para paras[] = {
        {11, "\\sa120\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext11", "Body Text Indent"},
        {12, "\\qc\\sb240\\sa60\\nowidctlpar\\widctlpar\\outlinelevel0\\adjustright \\b\\f1\\fs32\\kerning28\\cgrid \\sbasedon0 \\snext12", "Title"},
        {13, "\\qc\\sa60\\nowidctlpar\\widctlpar\\outlinelevel1\\adjustright \\f1\\cgrid \\sbasedon0 \\snext13", "Subtitle"},
        {14, "\\sb120\\sa120\\nowidctlpar\\widctlpar\\adjustright \\b\\fs20\\cgrid \\sbasedon0 \\snext0", "Caption"},
        {15, "\\sa120\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext15", "Body Text"},
        {16, "\\li720\\sa120\\nowidctlpar\\widctlpar\\adjustright \\f2\\fs18\\cgrid \\sbasedon0 \\snext16", "Syntax"},
        {17, "\\li720\\ri720\\sa120\\nowidctlpar\\widctlpar\\adjustright \\i\\fs20\\cgrid \\sbasedon0 \\snext17", "Block Text"},
        {18, "\\fi-360\\li360\\sa60\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext18", "Note"},
        {19, "\\nowidctlpar\\widctlpar\\adjustright \\fs16\\cgrid \\sbasedon0 \\snext19", "footnote text"},
        {20, "\\sa60\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext20", "Table Text"},
        {21, "\\sa60\\keepn\\nowidctlpar\\widctlpar\\adjustright \\b\\fs20\\cgrid \\sbasedon20 \\snext20", "Table Heading"},
        {22, "\\li360\\sa60\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext22", "List Continue"},
        {23, "\\li720\\sa60\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext23", "List Continue 2"},
        {24, "\\fi-360\\li360\\nowidctlpar\\widctlpar\\jclisttab\\tx360\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext24", "List Number"},
        {25, "\\fi-360\\li360\\sa60\\nowidctlpar\\widctlpar\\jclisttab\\tx360\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext25", "List Bullet"},
        {26, "\\fi-360\\li720\\sa60\\nowidctlpar\\widctlpar\\jclisttab\\tx720\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext26", "List Bullet 2"},
        {27, "\\fi-360\\li1080\\sa60\\nowidctlpar\\widctlpar\\jclisttab\\tx1080\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext27", "List Bullet 3"},
        {28, "\\sb60\\sa60\\nowidctlpar\\widctlpar\\brdrt\\brdrs\\brdrw15 \\brdrb\\brdrs\\brdrw15 \\adjustright \\fs20\\cgrid \\sbasedon0 \\snext15", "Warning"},
        {29, "\\sb120\\sa120\\keepn\\nowidctlpar\\widctlpar\\adjustright \\b\\i\\fs20\\cgrid \\sbasedon0 \\snext15", "Rubric"},
        {30, "\\nowidctlpar\\widctlpar\\adjustright \\f2\\fs16\\cgrid \\sbasedon0 \\snext30", "Plain Text"},
        {31, "\\nowidctlpar\\widctlpar\\tqc\\tx4320\\tqr\\tx8640\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext31", "header"},
        {32, "\\nowidctlpar\\widctlpar\\tqc\\tx4320\\tqr\\tx8640\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext32", "footer"},
    };
    for (const Para &p : paras)
        s += "{\\s" + QByteArray::number(p.number) + p.props + " " + p.name + ";}\n";
    // Contents levels take numbers 40 to 48, each indented 200 twips more than the one before:
    // level 3 becomes \s42 with \li400. The contents list written by generateWord97Rtf() uses
    // \s40.
    for (int level = 1; level <= 9; ++level)
        s += "{\\s" + QByteArray::number(39 + level) + "\\li" + QByteArray::number((level - 1) * 200)
            + "\\nowidctlpar\\widctlpar\\tqr\\tldot\\tx8630\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext0 toc "
            + QByteArray::number(level) + ";}\n";
    // Index levels take 50 to 54. The first line hangs back by 200 twips, so level 1 starts at 0
    // and its further lines at 200.
    for (int level = 1; level <= 5; ++level)
        s += "{\\s" + QByteArray::number(49 + level) + "\\fi-200\\li" + QByteArray::number(level * 200)
            + "\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext0 index "
            + QByteArray::number(level) + ";}\n";
    s += "{\\s55\\sb120\\sa120\\nowidctlpar\\widctlpar\\adjustright \\b\\f1\\fs20\\cgrid \\sbasedon0 \\snext50 index heading;}\n"
         "{\\s56\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext0 table of figures;}\n"
         "{\\*\\cs33 \\additive \\sbasedon10 page number;}\n"
         "{\\*\\cs34 \\additive \\b\\f2\\fs18 \\sbasedon10 Control Word;}\n"
         "{\\*\\cs35 \\additive \\ul\\cf2 \\sbasedon10 Hyperlink;}\n"
         "{\\*\\cs36 \\additive \\i \\sbasedon10 Emphasis;}\n"
         "{\\*\\cs37 \\additive \\b \\sbasedon10 Strong;}\n"
         "{\\*\\cs38 \\additive \\super \\sbasedon10 footnote reference;}\n"
         "{\\*\\cs39 \\additive \\ul\\cf6 \\sbasedon10 FollowedHyperlink;}\n"
         "{\\*\\cs57 \\additive \\f2 \\sbasedon10 Code Char;}\n"
         "{\\*\\cs58 \\additive \\v\\cf11 \\sbasedon10 Hidden Note;}}\n";
    return s;
}

// Makes the RTF pieces of the body, each a complete paragraph, list or table with balanced braces.
// It keeps the random engine and the bookmark of the latest heading; fields in paragraphs and
// tables point at that bookmark, so a heading has to be written before the text that refers to it.
class Writer {
public:
    explicit Writer(quint32 seed) : m_rng(seed) {}

    // Gives 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return pick(100) < percent; }

    // Four backslashes here are two in the file, which RTF reads as one literal backslash. The
    // reader thus shows \pard as text instead of resetting the paragraph.
    QByteArray controlWord() { return QByteArray("\\\\") + kControlWords[pick(int(std::size(kControlWords)))]; }

    // Plain words with now and then a cp1252 character written as Word 97 did.
    QByteArray words(int n, bool sentence = true)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i) {
            if (i)
                out += ' ';
            QByteArray w = kWords[pick(int(std::size(kWords)))];
            // Only the first word is raised, and only for a sentence; calls that continue a line
            // pass false.
            if (sentence && i == 0)
                w[0] = char(std::toupper(uchar(w[0])));
            out += w;
            // About one word in fifty is followed by an en dash or by a word in curly quotes. A \'
            // escape takes exactly two hex digits, so the letters of "quoted" can follow \'93
            // without a space.
            if (chance(2))
                out += chance(50) ? " \\'96" : " \\'93quoted\\'94";
        }
        return out;
    }

    // The counter makes each name different: the first is _Toc400000000, the second _Toc400007919.
    QByteArray bookmarkName() { return "_Toc" + QByteArray::number(400000000 + m_bookmarks++ * 7919); }

    // The result is the text a reader shows without working the field out. A resultFormat that is
    // not empty must end in a space: "\lang1024 " before 57 gives \lang1024 57, while without the
    // space the digits would run together as \lang102457. Backslashes of field switches must
    // arrive doubled, as in the PAGEREF calls.
    QByteArray field(const QByteArray &instruction, const QByteArray &result, const char *resultFormat = "")
    {
        return "{\\field{\\*\\fldinst {" + instruction + "}}{\\fldrslt {" + resultFormat + result + "}}}";
    }

    // A short body paragraph: runs of words, control words in their character style, and fields.
    QByteArray bodyParagraph()
    {
        // \pard and \plain clear what the previous paragraph set, so each paragraph has to name
        // its style and restate the properties in full.
        QByteArray p = "\\pard\\plain \\s15\\sa120\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid {";
        p += words(2 + pick(5));
        p += " }";
        // Either none or one, so about half of the paragraphs are plain words only.
        const int extras = pick(2);
        for (int i = 0; i < extras; ++i) {
            // Two of the eight values give a control word and the other six one kind each, with 7
            // falling to the underlined default.
            switch (pick(8)) {
            case 0:
            case 1: p += "{\\cs34\\b\\f2\\fs18 " + controlWord() + "}{ " + words(2 + pick(5), false) + " }"; break;
            case 2: p += "{\\b " + words(1 + pick(2), false) + "}{ }"; break;
            case 3: p += "{\\i " + words(1 + pick(3), false) + "}{ }"; break;
            case 4:
                // Points at the latest heading, but the page number is drawn from 1 to 240 and has
                // nothing to do with where that heading lands.
                p += "{see page }" + field(" PAGEREF " + m_lastBookmark + " \\\\h ", QByteArray::number(1 + pick(240)), "\\lang1024 ")
                    + "{ }";
                break;
            // The bookmark named Version is set in the subtitle that generateWord97Rtf() writes,
            // round the same text 1.5 that is given here as the result.
            case 5: p += "{version }" + field(" REF Version \\\\* charformat ", "1.5") + "{ }"; break;
            case 6:
                // The result restates the Hyperlink character style. \cf2 is blue, because the
                // colour table starts with an empty entry 0 and black is entry 1.
                p += field(" HYPERLINK \"http://example.com/ref/" + QByteArray::number(pick(500)) + ".htm\" ",
                           words(2, false), "\\cs35\\ul\\cf2 ")
                    + "{ }";
                break;
            default: p += "{\\ul " + words(1, false) + "}{ }"; break;
            }
        }
        p += "{" + words(1 + pick(4), false) + ".\\par }\n";
        return p;
    }

    // Replaces the latest bookmark before writing, then sets it round the title, so fields written
    // afterwards point here. The title goes in as it is and must already be valid RTF. Level 2
    // gives \s2, \outlinelevel1 and \fs28.
    QByteArray heading(int level, const QByteArray &title)
    {
        m_lastBookmark = bookmarkName();
        return "\\pard\\plain \\s" + QByteArray::number(level) + "\\sb" + QByteArray::number(level < 3 ? 240 : 120)
            + "\\sa60\\keepn\\nowidctlpar\\widctlpar\\outlinelevel" + QByteArray::number(level - 1)
            + "\\adjustright \\b\\f1\\fs" + QByteArray::number(level == 1 ? 32 : level == 2 ? 28 : 24)
            + "\\kerning28\\cgrid {{\\*\\bkmkstart " + m_lastBookmark + "}" + title + "{\\*\\bkmkend " + m_lastBookmark
            + "}\\par }\n";
    }

    // Control words and what they mean, in two columns or with their kind between: a heading
    // row repeated on each page, then one row per word.
    QByteArray controlWordTable()
    {
        static const char *const kinds[] = {"Flag", "Toggle", "Value", "Destination", "Symbol"};
        const bool withKind = chance(75);
        // Right edges of the cells in twips. There must be as many as there are \cell marks in a
        // row: three with the kind column, two without.
        const QList<int> edges = withKind ? QList<int>{2520, 4140, 8640} : QList<int>{2520, 8640};
        // Word 97's usual row: no borders but a rule under the heading row.
        QByteArray rowProps = "\\trowd \\trgaph108\\trleft-108 ", headProps = "\\trowd \\trgaph108\\trleft-108\\trhdr ";
        // \cellx ends the definition of one cell, so the alignment and border words for that cell
        // have to stand before it.
        for (int x : edges) {
            rowProps += "\\clvertalt\\cltxlrtb \\cellx" + QByteArray::number(x);
            headProps += "\\clvertalt\\clbrdrb\\brdrs\\brdrw15 \\cltxlrtb \\cellx" + QByteArray::number(x);
        }
        const QByteArray cell = "\\pard\\plain \\s20\\sa60\\nowidctlpar\\widctlpar\\intbl\\adjustright \\fs20\\cgrid ";
        // The row ends in a paragraph of its own that is still marked \intbl, and \row closes it.
        // Each row starts again from a full \trowd definition.
        const QByteArray rowEnd = "\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row }\n";
        QByteArray t = headProps + "\\pard\\plain \\s21\\sa60\\keepn\\nowidctlpar\\widctlpar\\intbl\\adjustright \\b\\fs20\\cgrid {Control word\\cell "
            + (withKind ? "Type\\cell " : "") + "Meaning\\cell }" + rowEnd;
        // 4 to 20 rows below the heading row.
        const int rows = 4 + pick(17);
        for (int r = 0; r < rows; ++r) {
            t += rowProps + cell + "{\\b " + controlWord();
            // Closes the bold group and opens a bold italic one for the parameter, so the cell
            // shows \fsN in two runs. The brace added with \cell below closes whichever group is
            // open.
            if (chance(40))
                t += "}{\\b\\i N";
            t += "\\cell }";
            if (withKind)
                t += cell + "{" + QByteArray(kinds[pick(int(std::size(kinds)))]) + "\\cell }";
            t += cell + "{" + words(1 + pick(6)) + ".";
            // The same splitting of groups: the sentence is closed, a reference field stands
            // between, and a new group with the full stop is left open for \cell. The quoted words
            // are drawn at random and are not the title of the heading referred to.
            if (chance(15))
                t += "}{ See }" + field(" REF " + m_lastBookmark + " \\\\h ", "\\'93" + words(2, false) + "\\'94") + "{.";
            t += "\\cell }" + rowEnd;
        }
        return t;
    }

    // Word 97 writes each item twice over: \pntext/\pn for readers before lists, \ls for the rest.
    QByteArray bulletList()
    {
        QByteArray l;
        const int items = 2 + pick(6);
        for (int i = 0; i < items; ++i) {
            // The first item is never on the second level, so a list always starts at the outer
            // one.
            const bool second = i > 0 && chance(25);
            // Used for both \li and \tx, so that the tab after the bullet reaches the text's left
            // edge. With \fi-360 a second-level bullet stands at 360 and its text at 720.
            const QByteArray indent = second ? "720" : "360";
            // \pntext holds the bullet as ordinary text for readers without list support, and a
            // reader that builds the list itself has to skip it or the bullet shows twice. Fonts,
            // indents and levels repeat those of the list behind \ls1 in header(): level 0 is \'b7
            // in \f3 at 360, level 1 the letter o in \f2 at 720.
            l += "{\\pntext\\pard\\plain" + QByteArray(second ? "\\f2\\fs20\\cgrid o" : "\\f3\\fs20\\cgrid \\'b7") + "\\tab}\\pard\\plain \\s" + QByteArray(second ? "26" : "25")
                + "\\fi-360\\li" + indent + "\\sa60\\nowidctlpar\\widctlpar\\jclisttab\\tx" + indent
                + "{\\*\\pn \\pnlvlblt\\ilvl" + QByteArray(second ? "1" : "0") + "\\ls1\\pnrnot0" + QByteArray(second ? "\\pnf2" : "\\pnf3")
                + "\\pnstart1\\pnindent360\\pnhang{\\pntxtb " + QByteArray(second ? "o" : "\\'b7") + "}}"
                + "\\ls1\\ilvl" + QByteArray(second ? "1" : "0") + "\\adjustright \\fs20\\cgrid {" + words(3 + pick(9));
            // Ends the item with a control word in its character style; the \par below then falls
            // into this group.
            if (chance(30))
                l += "}{\\cs34\\b\\f2\\fs18 " + controlWord();
            l += "\\par }\n";
        }
        return l;
    }

    // The escaped braces are shown as text, so the line reads like a grammar rule: a brace, a
    // control word, an optional word in angle brackets, a control word with N, and the closing
    // brace.
    QByteArray syntax()
    {
        return "\\pard\\plain \\s16\\li720\\sa120\\nowidctlpar\\widctlpar\\adjustright \\f2\\fs18\\cgrid {\\{" + controlWord()
            + " <" + words(1, false) + ">? " + controlWord() + "N \\}\\par }\n";
    }

    // Each heading() replaces the value, so a chapter's bookmark must be read before its first
    // section heading is written.
    const QByteArray &lastBookmark() const { return m_lastBookmark; }

private:
    std::mt19937 m_rng;
    int m_bookmarks = 0;
    // Stands until the first heading. Its number lies below the 400000000 where bookmarkName()
    // starts, so the two cannot clash.
    QByteArray m_lastBookmark = "_Toc399999999";
};

// Returns everything before the body: fonts, colours, styles, lists, document information, page
// setup and the running header and footer. The outermost \rtf1 group is left open on purpose, and
// the last brace written by generateWord97Rtf() closes it.
QByteArray header()
{
    QByteArray h = "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033{\\fonttbl"
                   "{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
                   "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}\n"
                   "{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panose 02070309020205020404}Courier New;}"
                   "{\\f3\\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}\n"
                   "{\\f4\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604030504040204}Tahoma;}"
                   "{\\f5\\fnil\\fcharset2\\fprq2{\\*\\panose 05000000000000000000}Wingdings;}\n"
                   "{\\f6\\fswiss\\fcharset238\\fprq2 Tahoma CE;}{\\f7\\fswiss\\fcharset204\\fprq2 Tahoma Cyr;}"
                   "{\\f8\\fswiss\\fcharset161\\fprq2 Tahoma Greek;}}\n"
                   "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
                   "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
                   "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
                   "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}\n";
    h += styleSheet();
    h += "{\\*\\listtable{\\list\\listtemplateid67698689{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0"
         "\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3\\fbias0 \\fi-360\\li360"
         "\\jclisttab\\tx360 }{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0"
         "{\\leveltext\\'01o;}{\\levelnumbers;}\\f2\\fbias0 \\fi-360\\li720\\jclisttab\\tx720 }{\\listname ;}\\listid101}\n"
         "{\\list\\listtemplateid67698703\\listsimple{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat1"
         "\\levelspace0\\levelindent0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li360\\jclisttab\\tx360 }"
         "{\\listname ;}\\listid102}}\n"
         "{\\*\\listoverridetable{\\listoverride\\listid101\\listoverridecount0\\ls1}"
         "{\\listoverride\\listid102\\listoverridecount0\\ls2}}\n"
         "{\\info{\\title Generated Reference Manual}{\\subject A benchmark document}{\\author wrenpad-bench}"
         "{\\operator wrenpad-bench}{\\creatim\\yr1999\\mo4\\dy1\\hr9\\min0}{\\revtim\\yr1999\\mo4\\dy1\\hr9\\min0}"
         "{\\version1}{\\edmins0}{\\nofpages0}{\\nofwords0}{\\nofchars0}{\\*\\company wrenpad}{\\vern8247}}\n"
         "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440 \\widowctrl\\ftnbj\\aenddoc"
         "\\hyphcaps0\\formshade\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot \\fet0\\sectd \\linex0\\headery720"
         "\\footery720\\colsx720\\endnhere\\sectdefaultcl\n"
         "{\\header \\pard\\plain \\s31\\nowidctlpar\\widctlpar\\tqc\\tx4320\\tqr\\tx8640\\adjustright \\fs20\\cgrid "
         "{Generated Reference Manual\\tab \\tab Page }{\\field{\\*\\fldinst {\\cs33  PAGE }}{\\fldrslt {\\cs33\\lang1024 1}}}"
         "{\\par }}\n"
         "{\\footer \\pard\\plain \\s32\\qc\\nowidctlpar\\widctlpar\\tqc\\tx4320\\tqr\\tx8640\\adjustright \\fs20\\cgrid "
         "{Generated by wrenpad-bench for load and save measurements\\par }}\n";
    return h;
}

} // namespace

// The body is made first because the contents list needs its titles and bookmarks, although the
// list comes earlier in the file.
QByteArray generateWord97Rtf(quint32 seed)
{
    Writer w(seed);
    QByteArray body;
    int chapter = 0;
    // Chapters of sections until the size is reached.
    QList<QByteArray> titles, marks;
    // Size is tested only between chapters, so the last chapter is finished and the body ends
    // somewhat above the target. Header and contents come on top of that.
    while (body.size() < kTargetBytes) {
        // The thirty names are used in turn and then again with a suffix: chapter index 30 becomes
        // number 31, "Introduction (continued)".
        const QByteArray title = QByteArray::number(chapter + 1) + "\t"
            + kChapters[chapter % int(std::size(kChapters))]
            + (chapter >= int(std::size(kChapters)) ? " (continued)" : "");
        titles << title;
        // replace() works in place, so it is given a copy; the stored title keeps its tab.
        body += w.heading(1, QByteArray(title).replace('\t', ' '));
        // Has to follow the chapter heading directly. titles and marks grow together, and entry i
        // of one belongs to entry i of the other.
        marks << w.lastBookmark();
        const int sections = 3 + w.pick(5);
        for (int s = 0; s < sections; ++s) {
            body += w.heading(2, QByteArray::number(chapter + 1) + "." + QByteArray::number(s + 1) + " " + w.words(2 + w.pick(3)));
            const int blocks = 3 + w.pick(6);
            for (int b = 0; b < blocks; ++b) {
                // Half of the blocks are groups of 2 to 6 paragraphs, a tenth each are bulleted
                // lists and syntax lines, and three tenths are tables.
                const int kind = w.pick(10);
                if (kind < 5)
                    for (int n = 2 + w.pick(5); n > 0; --n)
                        body += w.bodyParagraph();
                else if (kind < 6)
                    body += w.bulletList();
                else if (kind < 7)
                    body += w.syntax();
                else
                    body += w.controlWordTable();
            }
        }
        ++chapter;
    }
    // The table of contents comes first, as one TOC field whose result holds a PAGEREF per entry.
    QByteArray toc = "\\pard\\plain \\s12\\qc\\sb240\\sa60\\nowidctlpar\\widctlpar\\outlinelevel0\\adjustright \\b\\f1\\fs32"
                     "\\kerning28\\cgrid {Generated Reference Manual\\par }\n"
                     "\\pard\\plain \\s13\\qc\\sa60\\nowidctlpar\\widctlpar\\outlinelevel1\\adjustright \\f1\\cgrid "
                     "{Version {\\*\\bkmkstart Version}1.5{\\*\\bkmkend Version}\\par }\n"
                     "\\pard\\plain \\s40\\nowidctlpar\\widctlpar\\tqr\\tldot\\tx8630\\adjustright \\fs20\\cgrid "
                     "{\\field\\fldedit{\\*\\fldinst { TOC \\\\o \"1-2\" }}{\\fldrslt {\\lang1024 ";
    int page = 3;
    for (int i = 0; i < titles.size(); ++i) {
        // Invented page numbers that only rise, by 4 to 12 each time, so the first chapter is
        // listed on a page from 7 to 15.
        page += 4 + w.pick(9);
        // Each round starts inside an open \lang1024 group. It closes that group after the title
        // and tab, writes the page field, ends the paragraph, and opens a new group for the next
        // title.
        toc += QByteArray(titles[i]).replace('\t', ' ') + "\\tab }"
            + w.field(" PAGEREF " + marks[i] + " \\\\h ", QByteArray::number(page), "\\lang1024 ")
            + "{\\lang1024 \\par }\\pard\\plain \\s40\\nowidctlpar\\widctlpar\\tqr\\tldot\\tx8630\\adjustright \\fs20\\cgrid {\\lang1024 ";
    }
    // The three braces close the group left open by the last round, then the field's result, then
    // the field itself. A page break follows, so the first chapter starts on a new page.
    toc += "}}}\\pard\\plain \\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid {\\page }\n";
    // The second of the two final braces closes the \rtf1 group that header() opened.
    return header() + toc + body + "\\pard\\plain \\s15\\sa120\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid {\\par }}";
}

} // namespace bench
