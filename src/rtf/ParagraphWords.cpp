/*
 * Reads paragraph properties that the text format has no field for out of the RTF words kept with
 * it: contextual spacing, style number and borders. Each reader first does a cheap byte search,
 * then runs the tokenizer over the words, letting later words override earlier ones. Style names
 * come from the document's kept style sheet instead. Border colours are indexes into a colour
 * table, which has to be carried over to a copied document before its borders are read.
 */
#include "rtf/ParagraphWords.h"

#include "core/Kept.h"
#include "core/Keywords.h"
#include "core/Record.h"
#include "core/Tokenizer.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <QVariant>

namespace rtf {

bool contextualSpacing(const QTextBlockFormat &format)
{
    const QByteArray words = format.property(KeptWordsProperty).toByteArray();
    if (!words.contains("contextualspace"))
        return false;
    Tokenizer tok(words);
    bool on = false;
    // A parameter of 0 switches the property off, and a bare word switches it on.
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
        if (t.kind == Token::Word && t.name == "contextualspace")
            on = !t.hasParam || t.param != 0;
    return on;
}

int paragraphStyle(const QTextBlockFormat &format)
{
    const QByteArray words = format.property(KeptWordsProperty).toByteArray();
    // This also matches words such as \sb240; the exact name test in the loop tells them apart,
    // and -1 still comes back when no \s is found.
    if (!words.contains("\\s"))
        return -1;
    Tokenizer tok(words);
    int style = -1;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next())
        if (t.kind == Token::Word && t.name == "s")
            style = t.hasParam ? t.param : 0;
    return style;
}

QHash<int, QString> paragraphStyleNames(const QTextDocument &doc)
{
    QHash<int, QString> out;
    const KeptDocument *kept = keptOf(&doc);
    if (!kept)
        return out;
    // The last style sheet kept; each entry {\sN words Name;}, a character, section or table
    // style (\cs, \ds, \ts) none of the paragraphs'.
    const qsizetype at = kept->docGroups.lastIndexOf("{\\stylesheet");
    if (at < 0)
        return out;
    Tokenizer tok(QByteArrayView(kept->docGroups).sliced(at));
    int depth = 0, number = 0;
    bool paragraph = true;
    QByteArray name;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind == Token::GroupOpen) {
            if (++depth == 2) {
                // An entry that names no \s number counts as style 0, so the number is reset for
                // each entry.
                number = 0;
                paragraph = true;
                name.clear();
            }
        } else if (t.kind == Token::GroupClose) {
            if (--depth == 1) {
                const qsizetype end = name.indexOf(';');
                const QString text = QString::fromLatin1(end >= 0 ? name.left(end) : name).trimmed();
                // The first entry with a given number keeps it; later duplicates and entries
                // without a name are dropped.
                if (paragraph && !text.isEmpty() && !out.contains(number))
                    out.insert(number, text);
            }
            // The style sheet's own group has closed, and the groups kept after it must not be
            // read as styles.
            if (depth <= 0)
                break;
        } else if (depth == 2 && t.kind == Token::Word) {
            if (t.name == "s")
                number = t.hasParam ? t.param : 0;
            else if (t.name == "cs" || t.name == "ds" || t.name == "ts" || t.name == "tsrowd")
                paragraph = false;
        } else if (depth == 2 && t.kind == Token::Text) {
            // Text in groups nested inside an entry lies deeper than 2 and stays out of the name.
            // For {\s1 heading 1;} the text up to the semicolon gives "heading 1" under 1.
            name.append(t.data.data(), t.data.size());
        }
    }
    return out;
}

namespace {

const char *const CopiedColours = "wrenpad.colourTable";

// The colours \brdrcfN counts through: the file's, or those a copy was given.
QList<QColor> colourTable(const QTextDocument *doc)
{
    if (!doc)
        return {};
    // A kept record wins over the copied property, even when its own table is empty.
    if (const KeptDocument *kept = keptOf(doc))
        return QList<QColor>(kept->colors.begin(), kept->colors.end());
    return doc->property(CopiedColours).value<QList<QColor>>();
}

} // namespace

// Call this before asking for borders on the copy, or their colours come out as the invalid
// default. It also works from a document that is itself a copy, and an empty table leaves the
// target as it was.
void keepColourTable(const QTextDocument &from, QTextDocument *copy)
{
    const QList<QColor> colours = colourTable(&from);
    if (!colours.isEmpty())
        copy->setProperty(CopiedColours, QVariant::fromValue(colours));
}

// Works as a small state machine: a side word selects which borders the following style, width,
// colour and spacing words change. \brdrb\brdrs\brdrw10\brdrcf2 gives the bottom border width 10
// and entry 2 of the colour table.
std::array<ParagraphBorder, 4> paragraphBorders(const QTextBlockFormat &format, const QTextDocument *doc)
{
    std::array<ParagraphBorder, 4> out;
    const QByteArray words = format.property(KeptWordsProperty).toByteArray();
    if (!words.contains("\\brdr") && !words.contains("\\box"))
        return out;
    const QList<QColor> colours = colourTable(doc);
    Tokenizer tok(words);
    // The sides the words that follow describe: one, or all four after \box.
    int first = -1, last = -1;
    for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
        if (t.kind != Token::Word)
            continue;
        const Keyword *k = findKeyword(t.name.data(), t.name.size());
        if (!k || k->part != KwPart::Border)
            continue;
        if (k->id == K_borderOf) {
            // Borders that are not a paragraph's clear the selection, so the words after them
            // change nothing: with last at -1 the loops below do not run.
            first = last = -1;
            if (k->symbol / 16 != BorderPara)
                continue;
            const int side = k->symbol % 16;
            if (side <= SideRight) {
                // The side numbers of the words and of ParagraphBorderSide agree.
                first = last = side;
            } else if (t.name == "box") {
                first = 0;
                last = 3;
            }
            // A side named with no line style has no line (Google Docs names all four so).
            for (int s = std::max(first, 0); s <= last; ++s)
                out[size_t(s)] = ParagraphBorder{};
            continue;
        }
        // For border owners the symbol packs owner and side as owner * 16 + side; for these words
        // it tells the kind: 1 width, 2 colour, 3 no line, above 3 a line style.
        for (int s = std::max(first, 0); s <= last; ++s) {
            ParagraphBorder &b = out[size_t(s)];
            if (k->symbol >= 3)
                b.style = k->symbol == 3 ? 0 : k->symbol;
            else if (k->symbol == 1)
                b.width = std::clamp(t.param, 0, 1000);
            else if (k->symbol == 2)
                b.color = t.param > 0 && t.param < colours.size() ? colours[t.param] : QColor();
            else if (t.name == "brsp")
                b.space = std::clamp(t.param, 0, 1000);
        }
    }
    return out;
}

} // namespace rtf
