// Headers, footers and notes are kept as the file gave them, raw groups for the writer. Each is
// read here through the codec again, as a document of its own that begins with the file's font,
// colour and style tables, so that it shows as the body does.
#include "rtf/Sections.h"

#include "core/Kept.h"
#include "core/Record.h"
#include "core/Tokenizer.h"
#include "rtf/Codec.h"
#include "rtf/Units.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

#include <algorithm>
#include <cctype>

namespace rtf {
namespace {

// The parameter of \name in a list of kept words; false when it is not there.
bool wordValue(QByteArrayView words, QByteArrayView name, int *value)
{
    Tokenizer tok(words);
    bool found = false;
    // Word tokens inside nested groups count too. Names are compared whole, so pgnstart is not
    // found in \pgnstarts. With \cols2\cols3 the value is 3; when the name is absent, *value keeps
    // what it had.
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::Word && t.name == name) {
            *value = t.hasParam ? t.param : 1;
            found = true;  // the last one counts
        }
    }
    return found;
}

// The text of an instruction group: its words dropped, its escaped characters kept.
QString instructionText(QByteArrayView raw)
{
    // {\*\fldinst{ PAGE }} gives "PAGE": braces and words are passed over, and simplified() trims
    // the ends and folds runs of white space.
    Tokenizer tok(raw);
    QByteArray text;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::Text)
            text.append(t.data.data(), t.data.size());
        else if (t.kind == Token::Symbol && (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}'))
            text.append(t.symbol);
        else if (t.kind == Token::Word && t.name == "fldinst")
            text.clear();  // what came before the word is the group's own
    }
    return QString::fromLatin1(text).simplified();
}

// The font, colour, style and list tables of the document as a file's beginning, which its
// kept groups refer to by number.
QByteArray tables(const KeptDocument &kept)
{
    // This brace is left open on purpose. readGroup appends a group without its opening brace, and
    // that group's closing brace ends the file begun here.
    QByteArray o("{\\rtf1\\ansi\\ansicpg1252");
    if (kept.defaultFont)
        o.append("\\deff").append(QByteArray::number(*kept.defaultFont));
    o.append("{\\fonttbl");
    for (const KeptFont &f : kept.fonts) {
        o.append("{\\f").append(QByteArray::number(f.num));
        o.append(f.words.isEmpty() ? QByteArray("\\fnil") : f.words);
        o.append("\\fcharset").append(QByteArray::number(std::max(0, f.charset))).append(' ');
        for (const QChar ch : f.name) {
            // These would end the name early or upset the nesting of groups, so they are left out
            // of it.
            if (ch == QLatin1Char(';') || ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('\\'))
                continue;
            if (ch.unicode() < 0x80)
                o.append(char(ch.unicode()));
            else
                o.append("\\u").append(QByteArray::number(int(int16_t(ch.unicode())))).append('?');
        }
        o.append(";}");
    }
    o.append("}{\\colortbl;");
    // Entry 0 is the automatic colour, already written as the lone semicolon above. An invalid
    // colour still gets its semicolon, or the numbers of the colours after it would shift.
    for (size_t i = 1; i < kept.colors.size(); ++i) {
        const QColor &c = kept.colors[i];
        if (c.isValid())
            o.append("\\red").append(QByteArray::number(c.red())).append("\\green")
                .append(QByteArray::number(c.green())).append("\\blue").append(QByteArray::number(c.blue()));
        o.append(';');
    }
    o.append("}\n");
    o.append(kept.docGroups);
    // The lists go before the overrides, which refer to them.
    if (kept.listTables)
        o.append(kept.listTables->lists).append(kept.listTables->overrides);
    o.append('\n');
    return o;
}

// A kept destination group read as a document: "{\footer ...}" becomes the body of a file.
std::shared_ptr<QTextDocument> readGroup(const QByteArray &prefix, QByteArrayView group, const QTextDocument &like)
{
    // The destination word goes; the group's own formatting words stay.
    Tokenizer tok(group);
    Token t = tok.next();
    if (t.kind != Token::GroupOpen)
        return nullptr;
    qsizetype from = tok.position();
    for (t = tok.next(); t.kind == Token::Symbol && t.symbol == '*'; t = tok.next())
        from = tok.position();
    if (t.kind == Token::Word)
        from = tok.position();
    QByteArray bytes = prefix;
    bytes.append("\\pard\\plain ");
    // \chpgn, the page number of older writers' headers and footers, is the PAGE field's.
    qsizetype copied = from;
    for (t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::Word && t.name == "chpgn") {
            bytes.append(group.sliced(copied, t.offset - copied));
            bytes.append("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
            copied = tok.position();
        }
    }
    bytes.append(group.sliced(copied)).append('\n');
    auto doc = std::make_shared<QTextDocument>();
    doc->setDefaultFont(like.defaultFont());
    // Its last paragraph mark ends its last paragraph, as in a body; an empty paragraph after it
    // is one of its own ("Footer\par \par}" is two lines high).
    if (!readDocument(bytes, doc.get()).ok())
        return nullptr;
    return doc;
}

// The kept groups, one after another, with the name of each.
std::vector<std::pair<QByteArray, QByteArrayView>> keptGroups(QByteArrayView bytes)
{
    // The views point into bytes, so the caller's data must outlive the list.
    std::vector<std::pair<QByteArray, QByteArrayView>> out;
    Tokenizer tok(bytes);
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind != Token::GroupOpen)
            continue;
        const qsizetype start = t.offset;
        Token w = tok.next();
        while (w.kind == Token::Symbol && w.symbol == '*')
            w = tok.next();
        const QByteArray name = w.kind == Token::Word ? w.name.toByteArray() : QByteArray();
        // For {} or {\*} the token just read was already the closing brace, and skipGroup would
        // run on past the end of this group. Otherwise it skips the rest, so groups nested inside
        // are not listed by themselves.
        const qsizetype end = w.kind == Token::GroupClose ? tok.position() : tok.skipGroup();
        out.emplace_back(name, bytes.sliced(start, end - start));
    }
    return out;
}

// A note read alone numbers its own mark (\chftn) 1: it shows the number of its mark in the body.
// Where the mark is, or -1.
int numberMark(QTextDocument *note, const QString &number)
{
    for (QTextBlock b = note->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().property(RawRtfProperty).toByteArray().startsWith("\\chftn"))
                continue;
            // The mark was read before the note's own formatting words: it takes the size and
            // font of the note's text.
            QTextCursor c(note);
            // A cursor's charFormat is that of the character before it, so one position past the
            // mark's end reads the first character after the mark.
            c.setPosition(f.position() + f.length() + 1);
            // The block test fails when the mark ends its paragraph. The position test is for a
            // mark at the very end of the note: setPosition refuses a place out of range and
            // leaves the new cursor at 0. In both cases the mark keeps its own format.
            QTextCharFormat look = c.block() == b && c.position() > f.position() + f.length() ? c.charFormat() : f.charFormat();
            // A raised mark stays raised, as word processors show it.
            look.setVerticalAlignment(f.charFormat().verticalAlignment());
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.insertText(number, look);
            // Leave at once: the insertion changes the fragments that the iterators walk. A second
            // mark in the note would stay as it was read.
            return f.position();
        }
    return -1;
}

// The headers and footers among kept groups, read as documents; of each kind the first.
void readBands(const QByteArray &prefix, const QByteArray &groups, const QTextDocument &doc,
               std::vector<HeaderFooter> *out)
{
    struct Kind { const char *name; bool footer; HeaderFooter::Pages pages; };
    static const Kind kinds[] = {
        {"header", false, HeaderFooter::All}, {"headerr", false, HeaderFooter::Right},
        {"headerl", false, HeaderFooter::Left}, {"headerf", false, HeaderFooter::First},
        {"footer", true, HeaderFooter::All}, {"footerr", true, HeaderFooter::Right},
        {"footerl", true, HeaderFooter::Left}, {"footerf", true, HeaderFooter::First},
    };
    for (const auto &[name, group] : keptGroups(groups)) {
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind &k) { return name == k.name; });
        if (kind == std::end(kinds))
            continue;
        // Compared with the bands read so far, so a group that could not be read does not keep out
        // a later one of the same kind.
        const bool seen = std::any_of(out->begin(), out->end(), [&](const HeaderFooter &b) {
            return b.footer == kind->footer && b.pages == kind->pages;
        });
        if (seen)
            continue;
        HeaderFooter band;
        band.footer = kind->footer;
        band.pages = kind->pages;
        band.text = readGroup(prefix, group, doc);
        if (!band.text)
            continue;
        // These positions count in the band's own document, not in the body.
        band.fields = fieldResults(*band.text);
        out->push_back(std::move(band));
    }
}

// The paragraphs and tables that begin the sections after the first: where, and their format.
std::vector<std::pair<int, QTextFormat>> laterSections(const QTextDocument &doc)
{
    // Walks the direct children of the root frame, so a section property on a paragraph inside a
    // table cell is not found. A table is placed by its first position.
    std::vector<std::pair<int, QTextFormat>> out;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            if (frame->frameFormat().hasProperty(SectionProperty))
                out.emplace_back(frame->firstPosition(), frame->frameFormat());
        } else if (it.currentBlock().blockFormat().hasProperty(SectionProperty)) {
            out.emplace_back(it.currentBlock().position(), it.currentBlock().blockFormat());
        }
    }
    return out;
}

} // namespace

// Positions and lengths are in characters of doc, in document order. A result that runs over a
// paragraph break gives one entry for each paragraph, since the separator takes a position of its
// own.
QList<FieldResult> fieldResults(const QTextDocument &doc)
{
    QList<FieldResult> out;
    std::shared_ptr<const KeptField> open;  // the field of the result being gathered
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const std::shared_ptr<const KeptField> field = f.charFormat().property(FieldProperty).value<FieldRef>().field;
            // Formatting splits a result into fragments: the same field at 10 for 3 characters and
            // at 13 for 2 becomes one entry of 5. Pointers are compared, so neighbouring fields
            // with equal instructions stay two. open is set only together with an append, so
            // out.last() exists here.
            if (field && field == open && out.last().position + out.last().length == f.position()) {
                out.last().length += f.length();
                continue;
            }
            open = field;
            if (field)
                out.append({f.position(), f.length(), instructionText(field->instruction)});
        }
    }
    return out;
}

// Covers the first section and the document's own words; sectionBands gives the bands of the later
// sections. Without a kept document the result is a default PageBands.
PageBands pageBands(const QTextDocument &doc)
{
    PageBands out;
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return out;
    const QByteArray &section = kept->firstSection;
    const QByteArray &docWords = kept->docWords;
    int v = 0;
    // A missing or negative distance leaves the default of PageBands in place.
    if (wordValue(section, "headery", &v) && v >= 0)
        out.headerY = v;
    if (wordValue(section, "footery", &v) && v >= 0)
        out.footerY = v;
    // A bare \titlepg reads as 1 and turns this on; \titlepg0 turns it off.
    out.titlePage = wordValue(section, "titlepg", &v) && v != 0;
    out.facingPages = wordValue(docWords, "facingp", &v) && v != 0;
    if (wordValue(section, "pgnrestart", &v) && wordValue(section, "pgnstarts", &v))
        out.firstPageNumber = v;
    else if (wordValue(section, "pgnstarts", &v))
        out.firstPageNumber = v;

    if (!kept->headerGroups.isEmpty())
        readBands(tables(*kept), kept->headerGroups, doc, &out.bands);
    return out;
}

// One list for each section. A section starts with the bands of the section before it and replaces
// the kinds it gives itself: if the first has a header and a footer and the second a footer alone,
// the second shows the first's header over its own footer.
std::vector<std::vector<HeaderFooter>> sectionBands(const QTextDocument &doc)
{
    std::vector<std::vector<HeaderFooter>> out;
    const KeptDocument *kept = keptOf(&doc);
    QByteArray prefix;
    // The tables are written out at the first need and then serve the other sections.
    const auto read = [&](const QByteArray &groups, std::vector<HeaderFooter> *bands) {
        if (groups.isEmpty() || !kept)
            return;
        if (prefix.isEmpty())
            prefix = tables(*kept);
        readBands(prefix, groups, doc, bands);
    };
    // Added even when there is nothing to read, so that out.back() below is valid. With a kept
    // document the indexes match those of sectionSetups, which walks the same later sections.
    out.emplace_back();
    if (kept)
        read(kept->headerGroups, &out.back());
    for (const auto &[position, format] : laterSections(doc)) {
        std::vector<HeaderFooter> own;
        read(format.property(SectionBandsProperty).toByteArray(), &own);
        // A copy, since the list before it must stay as it is. The copied bands share their text
        // documents with that section, so a change to one would show in both.
        std::vector<HeaderFooter> bands = out.back();
        for (HeaderFooter &b : own) {
            const auto same = std::find_if(bands.begin(), bands.end(), [&](const HeaderFooter &o) {
                return o.footer == b.footer && o.pages == b.pages;
            });
            if (same != bands.end())
                *same = std::move(b);
            else
                bands.push_back(std::move(b));
        }
        out.push_back(std::move(bands));
    }
    return out;
}

// Gives the first positions of the sections that begin a page, in document order. Sections that
// ask for an odd or even page are among them.
QList<int> sectionPageBreaks(const QTextDocument &doc)
{
    // A section starts on a new page unless its words say otherwise (\sbknone, \sbkcol).
    const auto breaks = [](const QByteArray &words) {
        // Only the presence of the word counts; the value is not looked at.
        int v = 0;
        return !wordValue(words, "sbknone", &v) && !wordValue(words, "sbkcol", &v);
    };
    QList<int> out;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            if (frame->frameFormat().hasProperty(SectionProperty)
                && breaks(frame->frameFormat().property(SectionProperty).toByteArray()))
                out.append(frame->firstPosition());
        } else if (it.currentBlock().blockFormat().hasProperty(SectionProperty)
                   && breaks(it.currentBlock().blockFormat().property(SectionProperty).toByteArray())) {
            out.append(it.currentBlock().position());
        }
    }
    return out;
}

// Each list holds block positions in document order. The walk takes in the paragraphs inside table
// cells too.
Keeping paragraphKeeping(const QTextDocument &doc)
{
    Keeping out;
    int v = 0;
    const KeptDocument *kept = keptOf(&doc);
    // The document's \widowctrl is the default for paragraphs that say nothing themselves.
    const bool widowsAll = kept && wordValue(kept->docWords, "widowctrl", &v) && v != 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QByteArray words = b.blockFormat().property(KeptWordsProperty).toByteArray();
        if (words.isEmpty()) {
            if (widowsAll)
                out.widowControl.append(b.position());
            continue;
        }
        bool widows = widowsAll;
        // This also finds \nowidctlpar, which contains the same letters, so one test covers both
        // words.
        if (words.contains("widctlpar")) {
            // The last of the two words counts.
            const qsizetype on = words.lastIndexOf("\\widctlpar"), off = words.lastIndexOf("\\nowidctlpar");
            // The backslash in the search keeps \widctlpar from matching within \nowidctlpar. A
            // missing word gives -1: \nowidctlpar alone has on at -1 and off at 0 or more, so
            // control is off.
            widows = on > off;
        }
        if (widows)
            out.widowControl.append(b.position());
        // Words are compared whole, so \keepn does not count as \keep in the next test.
        if (wordValue(words, "keepn", &v) && v != 0)
            out.withNext.append(b.position());
        if (wordValue(words, "keep", &v) && v != 0)
            out.together.append(b.position());
    }
    return out;
}

namespace {

// A section's page from its words; the document's words where it gives none.
void sectionPage(const QByteArray &words, const PageWords &docPage, SectionSetup *s)
{
    PageSetup p;
    bool given = false;
    // Ties a section's word to the document's value that stands in for it and to the place in p
    // that takes the result.
    struct Pair { const char *word; std::optional<int> PageWords::*docWord; int *target; };
    const Pair pairs[] = {
        {"pgwsxn", &PageWords::paperw, &p.paperWidth}, {"pghsxn", &PageWords::paperh, &p.paperHeight},
        {"marglsxn", &PageWords::margl, &p.left}, {"margrsxn", &PageWords::margr, &p.right},
        {"margtsxn", &PageWords::margt, &p.top}, {"margbsxn", &PageWords::margb, &p.bottom},
    };
    for (const Pair &pair : pairs) {
        int v = 0;
        // For each measure the section's word comes first, then the document's. With neither, the
        // default of PageSetup stays and does not count as given.
        if (wordValue(words, pair.word, &v)) {
            *pair.target = v;
            given = true;
        } else if (const std::optional<int> &d = docPage.*pair.docWord) {
            *pair.target = *d;
            given = true;
        }
    }
    int v = 0;
    p.landscape = wordValue(words, "lndscpsxn", &v) || docPage.landscape;
    given = given || p.landscape;
    const auto sane = [](int twips) { return twips >= units::TwipsPerInch && twips <= internal::MaxCellBoundary; };
    // A negative margin counts by its size: -1440 becomes 1440.
    for (int *m : {&p.left, &p.right, &p.top, &p.bottom})
        *m = std::clamp(std::abs(*m), 0, internal::MaxTwips);
    // A page that fails here leaves *s untouched, and sectionSetups then uses the first section's
    // page. Margins that meet are refused as well: 6000 and 6240 on a width of 12240 leave no room
    // for text.
    if (!given || !sane(p.paperWidth) || !sane(p.paperHeight) || p.left + p.right >= p.paperWidth
        || p.top + p.bottom >= p.paperHeight)
        return;
    s->page = p;
    s->pageGiven = true;
}

// The words of a section that do not depend on its place.
void sectionWords(const QByteArray &words, SectionSetup *s)
{
    int v = 0;
    // \cols1 or no word leaves the default, and more than 20 columns are held at 20.
    if (wordValue(words, "cols", &v) && v > 1)
        s->columns = std::min(v, 20);
    if (wordValue(words, "colsx", &v) && v >= 0)
        s->columnGap = v;
    // When several of these words are there, the order of the tests decides, not their order in
    // the text. With none of them the default of SectionSetup stays.
    if (wordValue(words, "sbknone", &v))
        s->breakKind = SectionSetup::Continuous;
    else if (wordValue(words, "sbkcol", &v))
        s->breakKind = SectionSetup::NewColumn;
    else if (wordValue(words, "sbkodd", &v))
        s->breakKind = SectionSetup::OddPage;
    else if (wordValue(words, "sbkeven", &v))
        s->breakKind = SectionSetup::EvenPage;
    // \pgnrestart with no \pgnstarts, or with one below 1, restarts at 1. \pgnstarts without
    // \pgnrestart has no effect here.
    if (wordValue(words, "pgnrestart", &v))
        s->restartNumber = wordValue(words, "pgnstarts", &v) && v > 0 ? v : 1;
    if (wordValue(words, "headery", &v) && v >= 0)
        s->headerY = v;
    if (wordValue(words, "footery", &v) && v >= 0)
        s->footerY = v;
    s->titlePage = wordValue(words, "titlepg", &v) && v != 0;
}

} // namespace

// The first entry is there even without a kept document; the later ones follow in document order,
// each with the position where it begins.
std::vector<SectionSetup> sectionSetups(const QTextDocument &doc)
{
    std::vector<SectionSetup> out;
    const KeptDocument *kept = keptOf(&doc);
    SectionSetup first;
    first.pageGiven = documentPageSetup(doc, &first.page);
    if (kept) {
        sectionWords(kept->firstSection, &first);
        // The first section's number: its own start, else the document's (\pgnstart).
        int v = 0;
        // Unlike a later section, the first takes its \pgnstarts without \pgnrestart. This runs
        // after sectionWords and so replaces the number set there.
        if (wordValue(kept->firstSection, "pgnstarts", &v) && v > 0)
            first.restartNumber = v;
        else if (wordValue(kept->docWords, "pgnstart", &v) && v > 0)
            first.restartNumber = v;
    }
    // Set after sectionWords, so that a break word among the first section's words does not stay:
    // there is no section before it to continue.
    first.breakKind = SectionSetup::NewPage;
    out.push_back(first);
    if (!kept)
        return out;
    const auto add = [&](int position, const QByteArray &words) {
        SectionSetup s;
        s.position = position;
        sectionWords(words, &s);
        sectionPage(words, kept->page, &s);
        // The page falls back to that of the first section, not of the section just before.
        if (!s.pageGiven) {
            s.page = out.front().page;
            s.pageGiven = out.front().pageGiven;
        }
        out.push_back(s);
    };
    for (const auto &[position, format] : laterSections(doc))
        add(position, format.property(SectionProperty).toByteArray());
    return out;
}

namespace {

// The words of a kept \shp group that place its box, and its properties ({\sp{\sn ..}{\sv ..}});
// false when it has no text (\shptxt) and is no text box.
bool shapeWords(QByteArrayView group, TextBox *box)
{
    bool hasText = false;
    Tokenizer tok(group);
    // 1 within {\shp, 2 within {\*\shpinst, and 3 or more in the property groups inside it.
    int depth = 0;
    // text points to the buffer being filled, name or value, and is null outside {\sn ..} and {\sv
    // ..}.
    QByteArray name, *text = nullptr;
    QByteArray value;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::GroupOpen) {
            ++depth;
        } else if (t.kind == Token::GroupClose) {
            --depth;
            // The name comes before its value, so both are known when the value's group closes:
            // {\sn fLine}{\sv 0} sets line to false. The name is then cleared, so that it cannot
            // apply to another value.
            if (text == &value) {
                if (name == "fLine")
                    box->line = value.trimmed() != "0";
                else if (name == "fFilled")
                    box->filled = value.trimmed() != "0";
                else if (name == "fFitShapeToText")
                    box->fitToText = value.trimmed() != "0";
                name.clear();
            }
            text = nullptr;
        } else if (t.kind == Token::Text && text) {
            text->append(t.data.data(), t.data.size());
        } else if (t.kind == Token::Word) {
            // A word without a number is 0 here, where wordValue gives 1.
            const int v = t.hasParam ? t.param : 0;
            if (t.name == "sn" || t.name == "sv") {
                text = t.name == "sn" ? &name : &value;
                text->clear();
                continue;
            }
            if (t.name == "shptxt" || t.name == "shprslt") {
                hasText = hasText || t.name == "shptxt";
                // skipGroup also consumes the closing brace, which the loop then never sees, so
                // depth is lowered by hand.
                tok.skipGroup();  // the text, and the copy for other readers, say nothing of the place
                --depth;
                continue;
            }
            // Only the shape's own words place it ({\shp{\*\shpinst ...}), not a shape's inside it.
            if (depth > 2)
                continue;
            if (t.name == "shpleft") box->left = v;
            else if (t.name == "shptop") box->top = v;
            else if (t.name == "shpright") box->right = v;
            else if (t.name == "shpbottom") box->bottom = v;
            else if (t.name == "shpbxmargin") box->across = TextBox::Margin;
            else if (t.name == "shpbxpage") box->across = TextBox::Page;
            else if (t.name == "shpbxcolumn") box->across = TextBox::Column;
            else if (t.name == "shpbymargin") box->down = TextBox::MarginTop;
            else if (t.name == "shpbypage") box->down = TextBox::PageTop;
            else if (t.name == "shpbypara") box->down = TextBox::Paragraph;
            else if (t.name == "shpwr") box->wrap = v;
        }
    }
    return hasText;
}

} // namespace

// A box is opened by the fragment that carries the kept \shp group, and the shape text that
// follows lengthens it. Shapes without \shptxt give no box.
std::vector<TextBox> textBoxes(const QTextDocument &doc)
{
    std::vector<TextBox> out;
    int end = -1;  // where the last box's text ends
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (!format.property(ShapeTextProperty).toBool())
                continue;
            // The kept shape stands before its text's first character, after whatever was kept there.
            const QByteArray before = format.property(RawBeforeProperty).toByteArray();
            Tokenizer tok(before);
            qsizetype shape = -1, shapeEnd = -1;
            // Goes through the top-level groups kept before the fragment; other groups are skipped
            // whole, so a \shp nested in one is not taken. If there are several, the last \shp
            // counts.
            for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
                if (t.kind != Token::GroupOpen)
                    continue;
                const qsizetype start = t.offset;
                const Token w = tok.next();
                if (w.kind == Token::Word && w.name == "shp") {
                    shape = start;
                    shapeEnd = tok.skipGroup();
                } else if (w.kind != Token::GroupClose) {
                    tok.skipGroup();
                }
            }
            // A fragment without a shape of its own continues the last box if it starts at most
            // one position past the end, the room of a paragraph break: after a text ending at 40
            // it may start at 40 or 41.
            if (shape >= 0) {
                TextBox box;
                box.position = f.position();
                if (!shapeWords(QByteArrayView(before).sliced(shape, shapeEnd - shape), &box)) {
                    end = -1;  // a picture shape: its picture stands in the text
                    continue;
                }
                out.push_back(box);
            } else if (out.empty() || end < 0 || f.position() > end + 1) {
                continue;  // shape text without its shape: not a box this can place
            }
            end = f.position() + f.length();
            // Measured from the box's start, so the paragraph breaks between its fragments are
            // included.
            out.back().length = end - out.back().position;
        }
    }
    return out;
}

std::vector<TableRows> tableRows(const QTextDocument &doc)
{
    std::vector<TableRows> out;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        // The cast gives null both for a paragraph, which has no current frame, and for a frame
        // that is no table. Tables nested in cells are not visited.
        QTextTable *table = qobject_cast<QTextTable *>(it.currentFrame());
        if (!table)
            continue;
        const QByteArrayList rows = table->format().property(RowWordsProperty).value<QByteArrayList>();
        TableRows t;
        t.position = table->firstPosition();
        // Header rows count as an unbroken run from the top: rows marked yes, yes, no, yes give 2.
        bool leading = true;
        for (int r = 0; r < rows.size(); ++r) {
            int v = 0;
            const bool header = wordValue(rows[r], "trhdr", &v) && v != 0;
            leading = leading && header;
            if (leading)
                t.headerRows = r + 1;
            if (wordValue(rows[r], "trkeepfollow", &v) && v != 0)
                t.keepWithNext.append(r);
        }
        // A table all of header rows has none to repeat.
        if (t.headerRows >= table->rows())
            t.headerRows = 0;
        // Tables with neither are left out, so an entry belongs to its table by position, not by
        // index.
        if (t.headerRows > 0 || !t.keepWithNext.isEmpty())
            out.push_back(t);
    }
    return out;
}

// The notes come in the order of their marks in the body. One whose group cannot be read is left
// out.
std::vector<Note> notes(const QTextDocument &doc)
{
    std::vector<Note> out;
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return out;
    QByteArray prefix;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QByteArray raw = f.charFormat().property(RawRtfProperty).toByteArray();
            const qsizetype at = raw.indexOf("{\\footnote");
            const qsizetype star = raw.indexOf("{\\*\\footnote");
            // Takes the earlier of the two spellings: at 30 and star 5 give 5. With neither, star
            // is -1 and the fragment is passed over.
            const qsizetype from = at >= 0 && (star < 0 || at < star) ? at : star;
            if (from < 0)
                continue;
            if (prefix.isEmpty())
                prefix = tables(*kept);
            const QByteArrayView group = QByteArrayView(raw).sliced(from);
            Note note;
            note.position = f.position();
            note.markLength = f.length();
            int v = 0;
            // \ftnalt is looked for near the start of the group, so that the whole note need not
            // be read for it. first() must not be asked for more than there is, hence the minimum.
            note.endnote = wordValue(group.first(std::min<qsizetype>(group.size(), 64)), "ftnalt", &v);
            note.text = readGroup(prefix, group, doc);
            if (!note.text)
                continue;
            // The fragment's text is the mark as the body shows it, and the note takes over the
            // same one. A note without a mark of its own gets -1 and length 0.
            note.noteMark = numberMark(note.text.get(), f.text());
            note.noteMarkLength = note.noteMark >= 0 ? int(f.text().size()) : 0;
            out.push_back(std::move(note));
        }
    }
    return out;
}

NoteNumbering noteNumbering(const QTextDocument &doc)
{
    NoteNumbering out;
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return out;
    int v = 0;
    const QByteArray &words = kept->docWords;
    struct Kind { const char *word; NoteNumbering::Style style; };
    static const Kind kinds[] = {
        {"ftnnar", NoteNumbering::Arabic}, {"ftnnalc", NoteNumbering::LowerLetters},
        {"ftnnauc", NoteNumbering::UpperLetters}, {"ftnnrlc", NoteNumbering::LowerRoman},
        {"ftnnruc", NoteNumbering::UpperRoman}, {"ftnnchi", NoteNumbering::Symbols},
    };
    // No break: if several of these words are there, the last in the table wins, whatever their
    // order in the text.
    for (const Kind &k : kinds)
        if (wordValue(words, k.word, &v))
            out.style = k.style;
    if (wordValue(words, "ftnstart", &v) && v > 0)
        out.start = v;
    out.restartEachPage = wordValue(words, "ftnrstpg", &v);
    for (const auto &[name, group] : keptGroups(kept->docGroups)) {
        if (name != "ftnsep")
            continue;
        // The usual separator is \chftnsep alone: the short rule, drawn on paper as it is.
        auto text = readGroup(tables(*kept), group, doc);
        if (text && !text->toPlainText().trimmed().isEmpty())
            out.separator = text;
        // Only the first \ftnsep group is tried. If it is blank or cannot be read, the separator
        // stays unset.
        break;
    }
    return out;
}

} // namespace rtf
