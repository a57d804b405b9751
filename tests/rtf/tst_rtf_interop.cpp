// Interoperability with a real word processor: LibreOffice, run headless with a private profile.
// What wrenpad writes must show in LibreOffice with the same text, bold, italic, underline,
// alignment, size and colour; and the RTF LibreOffice writes must read back the same here.
#include "CodecTestMain.h"
#include "rtf/Codec.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// alignName uses the numeric value as an array index, so the order here and in its table must
// agree. A new value also needs a case in toQt, fromQt, odfAlign and FodtReader::alignOf.
enum class Align { Left, Right, Centre, Justify };

// What the comparison looks at for one character. The defaults are also what the two readers fall
// back to when a size or colour is not set, so an unformatted character compares equal to a plain
// 12 pt one. a() fills the members by position, so their order matters.
struct Attrs {
    bool bold = false, italic = false, underline = false;
    double pt = 12;
    QString colour; // "#rrggbb", or empty for the automatic colour
    bool operator==(const Attrs &o) const
    {
        // The size is compared with a relative tolerance, because it may come from parsed text or
        // from a format property. A real half-point step such as 14 against 14.5 still counts as
        // different.
        return bold == o.bold && italic == o.italic && underline == o.underline && qFuzzyCompare(pt, o.pt)
            && colour == o.colour;
    }
};

struct Run {
    QString text;
    Attrs attrs;
};

struct Para {
    Align align = Align::Left;
    QList<Run> runs;
};

// A paragraph as seen: its text, alignment and the attributes of every character.
struct Seen {
    QString text;
    Align align = Align::Left;
    // Runs parallel to text, one entry per UTF-16 unit. Holding attributes per character makes the
    // comparison independent of how each side splits its text into fragments or spans.
    QList<Attrs> chars;
};

Attrs a(bool b, bool i, bool u, double pt = 12, const char *colour = "")
{
    return Attrs{b, i, u, pt, QString::fromLatin1(colour)};
}

// The sample: each attribute alone and combined, every alignment, sizes, colours, non-Latin text.
QList<Para> sample()
{
    const Attrs plain = a(false, false, false);
    // The same list feeds expected(), build() and writeFodt(), so a change here reaches both sides
    // of the comparisons. Colours must be in lower case, because both readers yield lower-case
    // names and the strings are compared exactly. Avoid two spaces in a row: writeFodt() writes
    // them as plain characters, and OpenDocument collapses them.
    return {
        {Align::Left,
         {{QStringLiteral("Plain "), plain}, {QStringLiteral("bold"), a(true, false, false)},
          {QStringLiteral(" and "), plain}, {QStringLiteral("italic"), a(false, true, false)},
          {QStringLiteral(", "), plain}, {QStringLiteral("underlined"), a(false, false, true)},
          {QStringLiteral(" and "), plain}, {QStringLiteral("all three"), a(true, true, true)},
          {QStringLiteral("."), plain}}},
        {Align::Centre, {{QStringLiteral("Centred heading"), a(true, false, false, 18)}}},
        {Align::Right,
         {{QStringLiteral("Red on the right "), a(false, false, false, 12, "#c00000")},
          {QStringLiteral("small blue"), a(false, false, false, 9, "#0070c0")}}},
        {Align::Justify,
         {{QStringLiteral("Justified text wraps across the width of the page so that both of its edges "
                          "line up, which needs a long enough line of ordinary words to show."),
           a(false, false, false, 11)}}},
        {Align::Left,
         {{QStringLiteral("Ελληνικά"), a(false, true, false, 14, "#00b050")},
          {QStringLiteral(", кириллица"), a(true, false, false, 14, "#00b050")},
          {QStringLiteral(", "), a(false, false, false, 14, "#00b050")},
          {QStringLiteral("中文"), a(true, false, false, 14, "#00b050")},
          {QStringLiteral(" and “quotes” — café"), a(false, false, true, 14, "#00b050")}}},
    };
}

// Flattens the runs into the per-character form that the readers return. In the first paragraph
// "Plain " fills indexes 0 to 5 with plain attributes and "bold" fills 6 to 9 with bold ones.
QList<Seen> expected(const QList<Para> &paras)
{
    QList<Seen> out;
    for (const Para &p : paras) {
        Seen s;
        s.align = p.align;
        for (const Run &r : p.runs) {
            s.text += r.text;
            for (int i = 0; i < r.text.size(); ++i)
                s.chars.append(r.attrs);
        }
        out.append(s);
    }
    return out;
}

// --- our side: QTextDocument ------------------------------------------------------------------

Qt::Alignment toQt(Align al)
{
    // There is no default label, so a compiler can warn when a new Align value has no case. Left
    // leaves the switch and takes the return below.
    switch (al) {
    case Align::Right: return Qt::AlignRight;
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Justify: return Qt::AlignJustify;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

Align fromQt(Qt::Alignment al)
{
    // Tests single flags rather than equality, since a Qt alignment may carry vertical bits as
    // well. A value with none of these flags counts as left.
    if (al & Qt::AlignHCenter)
        return Align::Centre;
    if (al & Qt::AlignJustify)
        return Align::Justify;
    if (al & (Qt::AlignRight | Qt::AlignTrailing))
        return Align::Right;
    return Align::Left;
}

void build(const QList<Para> &paras, QTextDocument *doc)
{
    QTextCursor c(doc);
    // A new QTextDocument already holds one empty block. The first paragraph takes that block over
    // and only later ones insert a new one; otherwise an empty paragraph would lead the document
    // and shift every index, and difference() trims only at the end.
    bool first = true;
    for (const Para &p : paras) {
        QTextBlockFormat bf;
        bf.setAlignment(toQt(p.align));
        if (first)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        first = false;
        for (const Run &r : p.runs) {
            QTextCharFormat cf;
            // The family is set but not compared: Attrs has no field for it.
            cf.setFontFamilies({QStringLiteral("DejaVu Sans")});
            cf.setFontWeight(r.attrs.bold ? QFont::Bold : QFont::Normal);
            cf.setFontItalic(r.attrs.italic);
            cf.setFontUnderline(r.attrs.underline);
            cf.setFontPointSize(r.attrs.pt);
            // The automatic colour is expressed by leaving the foreground property out, which
            // seenIn() reads back as an empty string. Setting black instead would read back as
            // "#000000" and differ.
            if (!r.attrs.colour.isEmpty())
                cf.setForeground(QColor(r.attrs.colour));
            c.insertText(r.text, cf);
        }
    }
}

// Turns a document into the comparable form, one Seen per block. An empty block gives an entry
// with no text and no attributes, which difference() drops if it stands at the end.
QList<Seen> seenIn(const QTextDocument &doc)
{
    QList<Seen> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Seen s;
        s.align = fromQt(b.blockFormat().alignment());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            Attrs at;
            // Bold and underline are judged by the codec's own helpers, so this test shares the
            // codec's notion of both.
            at.bold = rtf::isBold(cf);
            at.italic = cf.fontItalic();
            at.underline = rtf::isUnderlined(cf);
            at.pt = cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize() : 12;
            // Without this check an unset foreground would still give a colour name, and automatic
            // text would look explicitly coloured.
            if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush)
                at.colour = cf.foreground().color().name();
            s.text += f.text();
            // A fragment has one format throughout, so its attributes are repeated once per UTF-16
            // unit, as expected() does.
            for (int i = 0; i < f.text().size(); ++i)
                s.chars.append(at);
        }
        out.append(s);
    }
    return out;
}

// --- LibreOffice's side: flat OpenDocument text (.fodt) -----------------------------------------

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
// Elements are recognised by these URIs, whatever prefix the file gives them. Formatting
// properties are the exception: FodtReader stores those under their prefixed names.
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

// OpenDocument's "start" and "end" follow the writing direction. For the left-to-right sample they
// mean left and right, and alignOf() maps them back that way.
QString odfAlign(Align al)
{
    switch (al) {
    case Align::Right: return QStringLiteral("end");
    case Align::Centre: return QStringLiteral("center");
    case Align::Justify: return QStringLiteral("justify");
    case Align::Left: break;
    }
    return QStringLiteral("start");
}

// Makes two passes over the paragraphs: the first writes the styles, the second the text that
// refers to them. Both derive the names from the same indexes, so paragraph 0 uses P0 and its
// second run T0_1; change the naming in both places or the text loses its formatting.
QByteArray writeFodt(const QList<Para> &paras)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Added line breaks and indents between spans would become white space in the paragraph text.
    w.setAutoFormatting(false);
    w.writeStartDocument();
    // No element is open yet, so these declarations are held back and land on the root element,
    // where they cover the whole document.
    w.writeNamespace(kOffice, QStringLiteral("office"));
    w.writeNamespace(kStyle, QStringLiteral("style"));
    w.writeNamespace(kText, QStringLiteral("text"));
    w.writeNamespace(kFo, QStringLiteral("fo"));
    w.writeStartElement(kOffice, QStringLiteral("document"));
    w.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.3"));
    // A flat file has no package around it to name its type, so the root element has to say that
    // this is a text document.
    w.writeAttribute(kOffice, QStringLiteral("mimetype"), QStringLiteral("application/vnd.oasis.opendocument.text"));
    w.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    for (int p = 0; p < paras.size(); ++p) {
        w.writeStartElement(kStyle, QStringLiteral("style"));
        w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("P%1").arg(p));
        w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
        // The empty element stays open for attributes until the next element starts or ends. The
        // text-align attribute therefore belongs to it, while the writeEndElement that follows
        // closes the enclosing style.
        w.writeEmptyElement(kStyle, QStringLiteral("paragraph-properties"));
        w.writeAttribute(kFo, QStringLiteral("text-align"), odfAlign(paras[p].align));
        w.writeEndElement();
        for (int r = 0; r < paras[p].runs.size(); ++r) {
            const Attrs &at = paras[p].runs[r].attrs;
            w.writeStartElement(kStyle, QStringLiteral("style"));
            w.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("T%1_%2").arg(p).arg(r));
            w.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("text"));
            w.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
            const QString weight = at.bold ? QStringLiteral("bold") : QStringLiteral("normal");
            const QString slant = at.italic ? QStringLiteral("italic") : QStringLiteral("normal");
            const QString size = QStringLiteral("%1pt").arg(at.pt);
            // OpenDocument keeps separate weight, slant and size for Western, Asian and complex
            // scripts. With the Western attributes alone, the bold Chinese run of the sample would
            // not be bold.
            w.writeAttribute(kFo, QStringLiteral("font-weight"), weight);
            w.writeAttribute(kStyle, QStringLiteral("font-weight-asian"), weight);
            w.writeAttribute(kStyle, QStringLiteral("font-weight-complex"), weight);
            w.writeAttribute(kFo, QStringLiteral("font-style"), slant);
            w.writeAttribute(kStyle, QStringLiteral("font-style-asian"), slant);
            w.writeAttribute(kStyle, QStringLiteral("font-style-complex"), slant);
            w.writeAttribute(kFo, QStringLiteral("font-size"), size);
            w.writeAttribute(kStyle, QStringLiteral("font-size-asian"), size);
            w.writeAttribute(kStyle, QStringLiteral("font-size-complex"), size);
            if (at.underline) {
                w.writeAttribute(kStyle, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
                w.writeAttribute(kStyle, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
                w.writeAttribute(kStyle, QStringLiteral("text-underline-color"), QStringLiteral("font-color"));
            }
            if (!at.colour.isEmpty())
                w.writeAttribute(kFo, QStringLiteral("color"), at.colour);
            w.writeEndElement();
        }
    }
    w.writeEndElement(); // automatic-styles
    w.writeStartElement(kOffice, QStringLiteral("body"));
    w.writeStartElement(kOffice, QStringLiteral("text"));
    for (int p = 0; p < paras.size(); ++p) {
        w.writeStartElement(kText, QStringLiteral("p"));
        w.writeAttribute(kText, QStringLiteral("style-name"), QStringLiteral("P%1").arg(p));
        for (int r = 0; r < paras[p].runs.size(); ++r) {
            w.writeStartElement(kText, QStringLiteral("span"));
            w.writeAttribute(kText, QStringLiteral("style-name"), QStringLiteral("T%1_%2").arg(p).arg(r));
            w.writeCharacters(paras[p].runs[r].text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // Also closes the elements still open here: text, body and the root.
    w.writeEndDocument();
    return out;
}

// Reads the paragraphs of a flat ODF text document with their effective character attributes,
// resolving automatic styles, named styles, their parents and the default paragraph style.
class FodtReader {
public:
    // Walks the file once, collecting styles first and then paragraphs. Formatting is resolved as
    // soon as text is met, so the styles must come before the body, as they do in OpenDocument
    // files. On a parse error the paragraphs read so far are still returned, so callers check
    // error first.
    QList<Seen> read(const QByteArray &xml, QString *error)
    {
        QXmlStreamReader r(xml);
        QList<Seen> out;
        QString currentStyle;      // style being read (styles section)
        QStringList spanStack;     // span styles, innermost last (body)
        QString paraStyle;
        bool inBody = false, inPara = false;
        Seen para;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto name = r.name();
                const auto attrs = r.attributes();
                if (r.namespaceUri() == kStyle && (name == u"style" || name == u"default-style")) {
                    const QString family = attrs.value(kStyle, QStringLiteral("family")).toString();
                    // Keys have the form family:name, such as "paragraph:P0" or "text:T0_1", and
                    // "default:paragraph" for a family's default. The family keeps a paragraph
                    // style and a text style of the same name apart.
                    currentStyle = name == u"default-style"
                        ? QStringLiteral("default:") + family
                        : family + QLatin1Char(':') + attrs.value(kStyle, QStringLiteral("name")).toString();
                    // A style without a named parent inherits from its family's default. The
                    // default itself gets an empty parent, which ends the walk in lookup().
                    m_parent[currentStyle] = attrs.hasAttribute(kStyle, QStringLiteral("parent-style-name"))
                        ? family + QLatin1Char(':') + attrs.value(kStyle, QStringLiteral("parent-style-name")).toString()
                        : (name == u"default-style" ? QString() : QStringLiteral("default:") + family);
                } else if (r.namespaceUri() == kStyle
                           && (name == u"text-properties" || name == u"paragraph-properties")
                           && !currentStyle.isEmpty()) {
                    // Properties are stored under the qualified name as written, for example
                    // "fo:font-size". The keys passed to lookup() therefore rely on the file using
                    // the customary fo and style prefixes.
                    for (const QXmlStreamAttribute &at : attrs)
                        m_props[currentStyle][at.qualifiedName().toString()] = at.value().toString();
                } else if (r.namespaceUri() == kOffice && name == u"body") {
                    // Paragraphs that come before the body, such as those of page headers kept
                    // among the styles, are not document text and are passed over.
                    inBody = true;
                } else if (inBody && r.namespaceUri() == kText && (name == u"p" || name == u"h")) {
                    inPara = true;
                    para = Seen();
                    paraStyle = QStringLiteral("paragraph:") + attrs.value(kText, QStringLiteral("style-name")).toString();
                    para.align = alignOf(lookup({paraStyle}, QStringLiteral("fo:text-align")));
                    spanStack.clear();
                } else if (inPara && r.namespaceUri() == kText && name == u"span") {
                    spanStack.append(QStringLiteral("text:") + attrs.value(kText, QStringLiteral("style-name")).toString());
                } else if (inPara && r.namespaceUri() == kText && name == u"s") {
                    // A missing count converts to 0 and is raised to 1, since the element alone
                    // stands for one space; a count of 3 gives three spaces.
                    const int n = qMax(1, attrs.value(kText, QStringLiteral("c")).toInt());
                    addText(para, QString(n, QLatin1Char(' ')), spanStack, paraStyle);
                } else if (inPara && r.namespaceUri() == kText && name == u"tab") {
                    addText(para, QStringLiteral("\t"), spanStack, paraStyle);
                } else if (inPara && r.namespaceUri() == kText && name == u"line-break") {
                    // The character QTextDocument itself uses for a line break within a paragraph,
                    // so both sides would show the same text.
                    addText(para, QString(QChar::LineSeparator), spanStack, paraStyle);
                } else if (inPara && r.namespaceUri() == kText && name != u"a" && name != u"bookmark"
                           && name != u"bookmark-start" && name != u"bookmark-end"
                           && name != u"soft-page-break") {
                    // Notes, fields and frames inside a paragraph: not part of this sample.
                    spanStack.append(QString());
                }
            } else if (r.isEndElement()) {
                const auto name = r.name();
                if (r.namespaceUri() == kStyle && (name == u"style" || name == u"default-style")) {
                    // Property elements can also occur outside these styles, in list levels for
                    // instance. Clearing the name keeps them from being credited to the style read
                    // last.
                    currentStyle.clear();
                } else if (inPara && r.namespaceUri() == kText && (name == u"p" || name == u"h")) {
                    inPara = false;
                    out.append(para);
                } else if (inPara && r.namespaceUri() == kText && name != u"s" && name != u"tab"
                           && name != u"line-break" && name != u"a" && name != u"bookmark"
                           && name != u"bookmark-start" && name != u"bookmark-end"
                           && name != u"soft-page-break" && !spanStack.isEmpty()) {
                    // Pops what the matching start element pushed, either a span's style or an
                    // empty placeholder. The names excluded above are exactly those that push
                    // nothing; if the two lists drifted apart, an element such as a bookmark would
                    // end the formatting of the span around it.
                    spanStack.removeLast();
                }
            } else if (r.isCharacters() && inPara) {
                // White space between elements outside a paragraph is ignored. A paragraph's text
                // may arrive in several pieces, and each is appended to what is already there.
                addText(para, r.text().toString(), spanStack, paraStyle);
            }
        }
        if (r.hasError())
            *error = r.errorString();
        return out;
    }

private:
    static Align alignOf(const QString &v)
    {
        if (v == u"center")
            return Align::Centre;
        if (v == u"end" || v == u"right")
            return Align::Right;
        if (v == u"justify")
            return Align::Justify;
        // Covers "start", "left" and an empty value from a paragraph whose styles set no
        // alignment.
        return Align::Left;
    }

    // The first style in `chain` (innermost first) that sets `key`, following each one's parents.
    QString lookup(const QStringList &chain, const QString &key) const
    {
        for (const QString &start : chain) {
            QString s = start;
            // Climbs from the style through its parents and stops at the first one that sets the
            // key. An unknown style has no recorded parent, so the name becomes empty and the walk
            // ends. The limit of 32 steps ends it as well if parents form a loop.
            for (int guard = 0; !s.isEmpty() && guard < 32; ++guard) {
                const auto props = m_props.constFind(s);
                if (props != m_props.constEnd() && props->contains(key))
                    return props->value(key);
                s = m_parent.value(s);
            }
        }
        // Reached when nothing in the chain sets the key, for example when the paragraph names a
        // style that was never recorded and so has no link to the default. An empty result means
        // that the property is not set.
        return m_props.value(QStringLiteral("default:paragraph")).value(key);
    }

    void addText(Seen &para, const QString &text, const QStringList &spans, const QString &paraStyle)
    {
        QStringList chain;
        // The stack holds the innermost span last, while lookup() wants it first, so it is walked
        // backwards. Placeholders for notes and fields have no style and are left out; the
        // paragraph style goes last, so a span's setting wins over it.
        for (auto it = spans.crbegin(); it != spans.crend(); ++it)
            if (!it->isEmpty())
                chain << *it;
        chain << paraStyle;
        for (const QChar ch : text) {
            // The script decides which set of properties applies to a character: a Chinese one
            // reads style:font-weight-asian, a Greek or Cyrillic one fo:font-weight. Spaces and
            // punctuation belong to no single script and use the Western set. Underline and colour
            // have one attribute for all scripts.
            const QChar::Script sc = ch.script();
            const bool asian = sc == QChar::Script_Han || sc == QChar::Script_Hiragana
                || sc == QChar::Script_Katakana || sc == QChar::Script_Hangul;
            auto key = [asian](const char *western, const char *eastern) {
                return QString::fromLatin1(asian ? eastern : western);
            };
            Attrs at;
            const QString weight = lookup(chain, key("fo:font-weight", "style:font-weight-asian"));
            // The weight may be a word or a number. "700" is bold by the comparison, while
            // "normal" converts to 0 and is not.
            at.bold = weight == u"bold" || weight.toInt() >= 600;
            const QString slant = lookup(chain, key("fo:font-style", "style:font-style-asian"));
            at.italic = slant == u"italic" || slant == u"oblique";
            const QString under = lookup(chain, QStringLiteral("style:text-underline-style"));
            at.underline = !under.isEmpty() && under != u"none";
            QString size = lookup(chain, key("fo:font-size", "style:font-size-asian"));
            // "14pt" loses its last two characters and becomes 14. A size that is missing or given
            // in another unit counts as 12.
            at.pt = size.endsWith(u"pt") ? size.chopped(2).toDouble() : 12;
            const QString colour = lookup(chain, QStringLiteral("fo:color"));
            if (!colour.isEmpty())
                at.colour = colour.toLower();
            para.text += ch;
            para.chars.append(at);
        }
    }

    // Both maps are keyed by family:name and fill up while styles are read. Nothing clears them,
    // so use a fresh reader for each document.
    QHash<QString, QString> m_parent;
    QHash<QString, QHash<QString, QString>> m_props;
};

// --- comparison --------------------------------------------------------------------------------

QString describe(const Attrs &at)
{
    return QStringLiteral("%1%2%3 %4pt %5")
        .arg(at.bold ? "bold " : "", at.italic ? "italic " : "", at.underline ? "underline" : "plain")
        .arg(at.pt)
        .arg(at.colour.isEmpty() ? QStringLiteral("auto") : at.colour);
}

const char *alignName(Align al)
{
    static const char *names[] = {"left", "right", "centre", "justify"};
    return names[int(al)];
}

// Empty paragraphs at the end (a final paragraph mark) do not count.
void trimTrailingEmpty(QList<Seen> &paras)
{
    // Paragraphs of white space alone count as empty too. The loop stops at the first one with
    // text, so an empty paragraph in the middle stays and is compared.
    while (!paras.isEmpty() && paras.last().text.trimmed().isEmpty())
        paras.removeLast();
}

// Returns a description of the first difference, or an empty string when both sides agree. The
// lists are taken by value because trimming changes them.
QString difference(QList<Seen> want, QList<Seen> got)
{
    trimTrailingEmpty(want);
    trimTrailingEmpty(got);
    // The counts must agree before the loop below may index both lists with the same p. The
    // message lists the texts found, which shows where a paragraph was split or lost.
    if (want.size() != got.size())
        return QStringLiteral("%1 paragraphs, expected %2; got texts: %3")
            .arg(got.size())
            .arg(want.size())
            .arg([&] {
                QStringList t;
                for (const Seen &s : got)
                    t << s.text;
                return t.join(QStringLiteral(" | "));
            }());
    for (int p = 0; p < want.size(); ++p) {
        // Equal texts also mean equally long attribute lists, so this check must stay ahead of the
        // character loop, which indexes both with the same i.
        if (got[p].text != want[p].text)
            return QStringLiteral("paragraph %1 text\n  Actual:   %2\n  Expected: %3").arg(p).arg(got[p].text, want[p].text);
        if (got[p].align != want[p].align)
            return QStringLiteral("paragraph %1 alignment: %2, expected %3")
                .arg(p)
                .arg(QLatin1String(alignName(got[p].align)), QLatin1String(alignName(want[p].align)));
        for (int i = 0; i < want[p].chars.size(); ++i)
            if (!(got[p].chars[i] == want[p].chars[i]))
                return QStringLiteral("paragraph %1, character %2 '%3': %4, expected %5")
                    .arg(p)
                    .arg(i)
                    .arg(want[p].text.at(i))
                    .arg(describe(got[p].chars[i]), describe(want[p].chars[i]));
    }
    return QString();
}

} // namespace

// initTestCase() writes the input files, convertOnce() runs LibreOffice on first demand, and the
// tests compare the results with m_expected. Because the conversion is put off, the round trip
// through our own codec is tested even where LibreOffice is not installed.
class TstRtfInterop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sampleSurvivesOurOwnRoundTrip();
    void libreOfficeShowsWhatWeWrite();
    void libreOfficeRtfReadsBackTheSame_data();
    void libreOfficeRtfReadsBackTheSame();

private:
    // LibreOffice's conversions, made once for the tests that need them; false with a message.
    bool convertOnce(QString *why);
    // Converts every file to `format` into outDir; false with a message on failure or timeout.
    bool convert(const QString &format, const QStringList &files, const QString &outDir, QString *why);
    QByteArray readAll(const QString &path);

    // Empty when soffice is not on the PATH; the tests that need it then skip.
    const QString m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    int m_converted = -1;  // -1 not yet, 0 failed, 1 done
    // Kept so that later tests report the first failure again instead of waiting for another
    // attempt.
    QString m_convertError;
    // Holds the input files, the converted output and LibreOffice's profile; the whole folder is
    // removed with the test object.
    QTemporaryDir m_dir;
    QList<Seen> m_expected;
};

void TstRtfInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_expected = expected(sample());

    // One round of conversions serves every check: our RTF to .fodt and to LibreOffice's RTF,
    // and a .fodt of the sample (written without our codec) to LibreOffice's RTF.
    QTextDocument doc;
    build(sample(), &doc);
    QFile ours(m_dir.filePath(QStringLiteral("ours.rtf")));
    QVERIFY(ours.open(QIODevice::WriteOnly));
    ours.write(rtf::writeDocument(&doc));
    // Closing flushes the file, so LibreOffice and readAll() see its full content.
    ours.close();
    QFile fodt(m_dir.filePath(QStringLiteral("theirs.fodt")));
    QVERIFY(fodt.open(QIODevice::WriteOnly));
    fodt.write(writeFodt(sample()));
    fodt.close();
}

bool TstRtfInterop::convertOnce(QString *why)
{
    if (m_converted < 0) {
        const QString ours = m_dir.filePath(QStringLiteral("ours.rtf"));
        const QString theirs = m_dir.filePath(QStringLiteral("theirs.fodt"));
        // Output needs a folder of its own: ours.rtf is also converted to RTF, and the result
        // would otherwise have the same path as its source.
        const QString out = m_dir.filePath(QStringLiteral("lo"));
        // The first call makes lo/ours.fodt, the second lo/ours.rtf and lo/theirs.rtf. If the
        // first fails the second does not run, so m_convertError keeps the first message. The
        // result is stored as 0 or 1, and either value prevents another run.
        m_converted = convert(QStringLiteral("fodt"), {ours}, out, &m_convertError)
            && convert(QStringLiteral("rtf"), {ours, theirs}, out, &m_convertError);
    }
    *why = m_convertError;
    return m_converted == 1;
}

bool TstRtfInterop::convert(const QString &format, const QStringList &files, const QString &outDir, QString *why)
{
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this HOME and the profile folder below, the run neither uses the user's settings nor
    // gets handed to a LibreOffice that is already open.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    lo.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                     QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir};
    lo.start(m_soffice, args + files);
    const int budgetMs = 60000;
    if (!lo.waitForFinished(budgetMs)) {
        lo.kill();
        // Waits for the killed process to go, so that the QProcess is not destroyed while it is
        // still running.
        lo.waitForFinished(5000);
        *why = QStringLiteral("LibreOffice did not finish converting to %1 within %2 s").arg(format).arg(budgetMs / 1000);
        return false;
    }
    const QString log = QString::fromLocal8Bit(lo.readAll());
    // Success is judged by the output files; the exit code and the log only go into the message.
    // For ours.rtf and format fodt the file looked for is lo/ours.fodt, and it must not be empty.
    for (const QString &f : files) {
        const QString out = outDir + QLatin1Char('/') + QFileInfo(f).completeBaseName() + QLatin1Char('.') + format;
        if (!QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
            *why = QStringLiteral("LibreOffice wrote no %1 (exit %2): %3").arg(out).arg(lo.exitCode()).arg(log);
            return false;
        }
    }
    return true;
}

QByteArray TstRtfInterop::readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty one. The tests still
    // fail then, since the expected paragraphs are not found.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The comparisons below mean nothing if our own reader and writer disagree on the sample.
void TstRtfInterop::sampleSurvivesOurOwnRoundTrip()
{
    QTextDocument doc;
    const rtf::Status s = rtf::readDocument(readAll(m_dir.filePath(QStringLiteral("ours.rtf"))), &doc);
    QVERIFY2(s.ok(), qPrintable(s.message));
    const QString diff = difference(m_expected, seenIn(doc));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TstRtfInterop::libreOfficeShowsWhatWeWrite()
{
    // Must come before convertOnce(), which would otherwise try to start a program with an empty
    // path.
    if (m_soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it");
    QString why;
    QVERIFY2(convertOnce(&why), qPrintable(why));
    QString error;
    // Here only our writer is under test: LibreOffice reads the RTF, and FodtReader, which does
    // not use the codec, reads what LibreOffice made of it.
    const QList<Seen> seen = FodtReader().read(readAll(m_dir.filePath(QStringLiteral("lo/ours.fodt"))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString diff = difference(m_expected, seen);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TstRtfInterop::libreOfficeRtfReadsBackTheSame_data()
{
    QTest::addColumn<QString>("file");
    // LibreOffice's RTF of a document it read from our RTF, and of one it read from its own format.
    QTest::newRow("our RTF, saved again by LibreOffice") << QStringLiteral("lo/ours.rtf");
    // Our writer has no part in this row, so it tests the reader alone. A failure in the other row
    // only points to the RTF that we wrote or to what LibreOffice made of it.
    QTest::newRow("the sample written by LibreOffice") << QStringLiteral("lo/theirs.rtf");
}

void TstRtfInterop::libreOfficeRtfReadsBackTheSame()
{
    QFETCH(QString, file);
    if (m_soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed; scripts/install-deps.sh installs it");
    QString why;
    QVERIFY2(convertOnce(&why), qPrintable(why));
    QTextDocument doc;
    const rtf::Status s = rtf::readDocument(readAll(m_dir.filePath(file)), &doc);
    QVERIFY2(s.ok(), qPrintable(s.message));
    // Compared with the original sample, not with another conversion, so a loss at either step
    // shows up here.
    const QString diff = difference(m_expected, seenIn(doc));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

WRENPAD_CODEC_TEST_MAIN(TstRtfInterop)

#include "tst_rtf_interop.moc"
