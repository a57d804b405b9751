/*
 * Builds an OpenDocument text package in memory from a QTextDocument. Page styles and section
 * starts are planned first, then one walk over the frames writes the body, and headers and footers
 * go through the same methods with the writer, style set and source switched. Automatic styles,
 * fonts and pictures gather in the builder as the text meets them, so the files that list them can
 * be put together only after both passes. Notes, fields, bookmarks, text boxes and sections are
 * looked up by character position while the walk runs. The finished XML parts go into a zip
 * archive whose entries are not compressed.
 */
#include "OdtWriter.h"

#include "PageLayout.h"
#include "rtf/Bookmarks.h"
#include "rtf/Codec.h"
#include "rtf/ListPieces.h"
#include "rtf/Outline.h"
#include "rtf/PageSetup.h"
#include "rtf/ParagraphWords.h"
#include "rtf/Sections.h"
#include "rtf/ShownLayout.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamWriter>

#include <array>
#include <map>

namespace converter {
namespace {

// Used twice, and both have to agree: as the content of the mimetype entry and as the media type
// of the package root in the manifest.
constexpr char OdtMime[] = "application/vnd.oasis.opendocument.text";

// ---- A zip archive with stored entries, all ODF needs (the mimetype must be stored first).

quint32 crc32(const QByteArray &data)
{
    // Built at the first call and kept for later ones; C++ makes the start of a local static
    // thread-safe.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight steps, one for each bit of the index: a low bit of 1 shifts right and mixes in
            // the polynomial in its bit-reversed form, a low bit of 0 only shifts.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting with all bits set makes leading zero bytes count. With no data the loop does
    // nothing and the last line flips the bits back, so empty input gives 0.
    quint32 c = 0xFFFFFFFFu;
    // The cast to uchar matters where char is signed: a byte of 0x80 or more would be widened with
    // ones in its upper bits before the exclusive or.
    for (const char b : data)
        c = table[(c ^ uchar(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Little-endian, as every number in a zip archive.
void putLE(QByteArray &o, quint64 v, int bytes)
{
    // Lowest byte first: the signature 0x04034b50 in 4 bytes comes out as 50 4b 03 04. Bits of v
    // above the given number of bytes are dropped.
    for (int i = 0; i < bytes; ++i)
        o.append(char((v >> (8 * i)) & 0xFF));
}

// Collects a zip archive in two buffers side by side: the entries with their data, and the central
// directory that will follow them. add() is called once for each file, in the order the archive is
// to have, and finish() joins the two.
class StoredZip {
public:
    // Writes the entry twice: a local header, name and data into the first buffer, and a directory
    // record with the same name into the second. A name given twice makes two entries, as nothing
    // is looked up.
    void add(const QByteArray &name, const QByteArray &data)
    {
        const quint32 crc = crc32(data);
        // Taken before the local header is added, because the directory must point at the header's
        // first byte. The first entry is at 0; "mimetype" with its 39 bytes of data takes 30 + 8 +
        // 39 = 77 bytes, so the second entry is at 77.
        const quint32 offset = quint32(m_out.size());
        header(0x04034b50, name, data.size(), crc, false, 0);
        // The name follows its header without a gap, and the data follows the name: a reader finds
        // the data by adding the lengths the header gives.
        m_out.append(name).append(data);
        header(0x02014b50, name, data.size(), crc, true, offset);
        m_central.append(name);
        ++m_count;
    }
    // Works on a copy, so the two buffers stay as they are. The closing record is 22 bytes long
    // and is what a reader looks for first, from the end of the archive.
    QByteArray finish()
    {
        // The directory starts right where the entries end, so its offset is the size of the first
        // buffer.
        const quint32 at = quint32(m_out.size());
        QByteArray out = m_out + m_central;
        const auto put = [&out](quint64 v, int bytes) { putLE(out, v, bytes); };
        put(0x06054b50, 4);
        put(0, 2);
        put(0, 2);
        // The number of entries on this disk and in all, the same as there is one disk. The fields
        // are 16 bits wide for the counts and 32 for sizes and offsets, the limits of a plain zip
        // archive.
        put(m_count, 2);
        put(m_count, 2);
        put(quint32(m_central.size()), 4);
        put(at, 4);
        // The length of the archive's comment; with 0 the record ends here.
        put(0, 2);
        return out;
    }

private:
    // Writes the fixed part of a local header (30 bytes) or of a directory record (46 bytes). Both
    // share the fields from the needed version to the extra length; the directory adds one field
    // before them and five after. The caller must append the name next.
    void header(quint32 signature, const QByteArray &name, qsizetype size, quint32 crc, bool central,
                quint32 offset)
    {
        QByteArray &o = central ? m_central : m_out;
        const auto put = [&o](quint64 v, int bytes) { putLE(o, v, bytes); };
        put(signature, 4);
        if (central)
            put(20, 2);  // made by
        put(20, 2);      // needed to extract
        put(0, 2);       // flags
        put(0, 2);       // stored
        put(0, 2);       // time
        // A zip date packs the day in the low five bits, the month above them and the years since
        // 1980 on top: day 1 + month 1 * 32 = 33 = 0x21. A fixed date makes the headers depend on
        // the content alone.
        put(0x21, 2);    // date: 1980-01-01
        put(crc, 4);
        // Compressed and plain size, equal because the data is stored as it is.
        put(quint32(size), 4);
        put(quint32(size), 4);
        put(quint32(name.size()), 2);
        put(0, 2);       // extra
        if (central) {
            put(0, 2);   // comment
            put(0, 2);   // disk
            put(0, 2);   // internal attributes
            put(0, 4);   // external attributes
            put(offset, 4);
        }
    }
    QByteArray m_out, m_central;
    quint32 m_count = 0;
};

// ---- The document's content.

QString pt(double px) { return QString::number(px * 0.75, 'f', 2) + QStringLiteral("pt"); }
// The form #rrggbb, without the alpha channel: a half transparent colour is written as its opaque
// one.
QString colorName(const QColor &c) { return c.name(QColor::HexRgb); }

// Declared on the root element of content.xml, styles.xml and meta.xml alike. The parts put
// together as raw text rely on it, since their prefixes are bound only there.
const char *const Namespaces[][2] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
};

// Leaves the root element open. The caller closes it, through the writer or by adding the end tag
// as text.
void startDocument(QXmlStreamWriter &w, const char *root)
{
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(root));
    for (const auto &ns : Namespaces)
        w.writeAttribute(QLatin1String(ns[0]), QLatin1String(ns[1]));
    w.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
}

using Props = QList<std::pair<QString, QString>>;

// A style's name as ODF spells one (an XML name): "Heading 1" is "Heading_20_1", as
// LibreOffice writes it.
QString styleName(const QString &display)
{
    // Each other character becomes its hexadecimal code between underscores. The underscore is
    // written so too ("_" gives "_5f_"), which keeps a style called "Heading_20_1" apart from
    // "Heading 1".
    QString out;
    for (const QChar c : display) {
        const bool plain = (c.isLetterOrNumber() && c.unicode() < 0x80) || c == QLatin1Char('-') || c == QLatin1Char('.');
        // An XML name may not begin with a digit, a hyphen or a full stop, so in first place these
        // are spelled by their code as well: "1st" gives "_31_st", while "a1" stays "a1".
        if (plain && !(out.isEmpty() && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.'))))
            out += c;
        else
            out += QStringLiteral("_%1_").arg(c.unicode(), 0, 16);
    }
    return out;
}

// Automatic styles are local to the file that holds them: content.xml's serve the body, and
// styles.xml's the headers and footers of the master pages.
struct StyleSet {
    // Set in front of each generated name: empty for the body, "M" for headers and footers, so
    // that the first paragraph styles are P1 and MP1.
    QString prefix;
    // The finished style elements one after another, ready to be placed inside
    // office:automatic-styles.
    QByteArray xml;
    // From a key made of the properties to the name given for them. The last map is shared by
    // tables, columns, rows and text boxes, so their numbers run on together: Tbl1, Col2, Row3.
    QHash<QString, QString> para, text, cell, other;
    // By the list's address, which holds as long as the documents being written live and are not
    // edited.
    QHash<const QTextList *, QString> lists;
};

// The document being written: the body, or a header, footer or note read as one of its own.
struct Source {
    // Not owned. Positions in the other members count in this document and mean nothing in another
    // one.
    const QTextDocument *doc = nullptr;
    QHash<int, rtf::FieldResult> fields;  // by position
    // By the position of the mark in the text; the pointers go into the builder's vector of notes,
    // which must not change once they are taken.
    std::map<int, const rtf::Note *> notes;
    // Bookmarks by position, each written once where the text reaches it.
    QMultiHash<int, QString> starts, ends, points;
};

// Fills in the fields only. Notes and bookmarks are added for the body alone in package(), so
// inside a header, footer or note the lookups for them find nothing.
Source sourceOf(const QTextDocument *doc)
{
    Source s;
    s.doc = doc;
    for (const rtf::FieldResult &f : rtf::fieldResults(*doc))
        s.fields.insert(f.position, f);
    return s;
}

// A page style: the page, its margins (points) and its headers and footers.
struct MasterPage {
    // The name as XML spells it, the name shown to the user, and the name of the page style that
    // follows after one page; an empty last one lets the style go on by itself.
    QString name, display, next;
    // In points, width by height, already turned for landscape paper.
    QSizeF size;
    QMarginsF margins;
    int headerY = 720, footerY = 720;  // twips
    int columns = 1;
    double columnGap = 0;  // points
    // Not owned: they point into the builder's vectors of bands, which therefore must not be
    // refilled once page styles exist. Null means the page has no such band, or for the left ones
    // that the main band serves both sides.
    const rtf::HeaderFooter *header = nullptr, *headerLeft = nullptr, *footer = nullptr, *footerLeft = nullptr;
};

// Writes one document once. Three pointers, to the writer, the style set and the source, say where
// output goes and whose positions count; methods that switch them put the old ones back before
// they return, so that the common code for blocks and tables serves the body, notes, headers and
// footers alike.
class OdtBuilder {
public:
    // The page styles' set gets its prefix here, while the body's stays empty.
    explicit OdtBuilder(const QTextDocument &doc) : m_doc(doc), m_body(&m_bodyXml) { m_master.prefix = QStringLiteral("M"); }

    // To be called once for each builder: the buffers, counters and tables of known styles are
    // never emptied.
    QByteArray package();

private:
    void frame(QTextFrame *f);
    void block(const QTextBlock &b);
    void table(QTextTable *t);
    void runs(const QTextBlock &b);
    void text(QStringView s, bool &atStart);
    bool field(const QTextBlock &b, const rtf::FieldResult &f, const QTextCharFormat &format);
    void note(const rtf::Note &n, const QTextFragment &mark);
    void bookmarksAt(int position);
    void image(const QTextImageFormat &f);
    // The text box a paragraph of the body belongs to, if any.
    const rtf::TextBox *boxOf(const QTextBlock &b) const;
    void textBox(const rtf::TextBox &box);

    QString paragraphStyle(const QTextBlock &b);
    QString textStyle(const QTextCharFormat &f);
    QString cellStyle(const QTextTableCellFormat &cell, const QTextTableFormat &table);
    QString listStyle(const QTextList *list);
    QString font(const QString &family);
    // A style of the given family from its properties, one name for the same ones.
    QString style(const char *family, const char *propsElement, const Props &props, const char *prefix,
                  QHash<QString, QString> &known, const QList<QTextOption::Tab> &tabs = {},
                  const QString &masterPage = QString(), const Props &textProps = {},
                  const QString &parent = QString());
    // The master page the next paragraph or table of the body starts, if any.
    QString takeMasterPage();
    // Tells whether a new section's page break is waiting, and clears it so that one paragraph or
    // table alone gets it.
    bool takeBreak();
    QByteArray band(const rtf::HeaderFooter &b);
    // The page style's headers and footers from a section's.
    void setBands(const std::vector<rtf::HeaderFooter> &bands, MasterPage *m) const;
    void planPages();
    void sections(const MasterPage &standard);
    void writeMasterPages();

    QByteArray content() const;
    QByteArray styles() const;

    const QTextDocument &m_doc;
    // Declared before the writer that is built on its address, since members are set up in the
    // order of declaration.
    QByteArray m_bodyXml;
    QXmlStreamWriter m_body;
    // These three pointers start at the builder's own members. Headers and footers replace all
    // three, a note only the source, as its text is part of the body's XML and uses the body's
    // styles.
    QXmlStreamWriter *m_w = &m_body;
    StyleSet m_content, m_master;
    StyleSet *m_styles = &m_content;
    Source m_root;
    Source *m_src = &m_root;
    // Filled once, before the body is written; the source's map points at its elements.
    std::vector<rtf::Note> m_notes;
    QString m_pendingMaster;  // for the body's next paragraph or table
    bool m_pendingBreak = false;
    // Where a later section starts a page: the master page it takes when its page differs,
    // and the number its pages start from.
    struct SectionStart {
        // Empty when the section keeps the page style before it: then a plain page break is
        // written instead.
        QString master;
        // 0 means the pages go on counting.
        int number = 0;
    };
    QHash<int, SectionStart> m_sectionStarts;
    QHash<int, int> m_headerRows;  // by a top-level table's first position
    // Also set from each section start. It waits here until a paragraph that takes a master page
    // writes it, because ODF reads a page number only together with one.
    int m_pageNumber = 0;     // the first page's number, when it is not 1
    QString m_skipMark;       // a note's own mark, shown by the note's citation instead
    int m_noteCount = 0;
    // Also tells whether pages face each other, which holds for later sections as well.
    rtf::PageBands m_bands;
    std::vector<std::vector<rtf::HeaderFooter>> m_sectionBands;  // each section's, the first's in m_bands
    std::vector<MasterPage> m_masters;
    QByteArray m_pageLayouts, m_masterPages;
    // The families met so far, in the order they came, each once. Complete only when the body, the
    // headers and the footers have been written.
    QStringList m_fonts;
    // Path in the package and bytes. The count also numbers the next path.
    QList<std::pair<QString, QByteArray>> m_pictures;
    int m_tables = 0;
    // Set once before the walk; pending boxes and the one being written are pointers to its
    // elements.
    std::vector<rtf::TextBox> m_boxes;
    QHash<int, QString> m_styleNames;        // the style sheet's paragraph styles by number
    // Sorted by name, each entry once, however many paragraphs name it. The body, headers and
    // footers share it, since these styles are common ones and not automatic.
    std::map<QString, QString> m_usedStyles;  // those the paragraphs name: style name, display name
    std::vector<const rtf::TextBox *> m_pendingBoxes;  // for the body's next paragraph
    const rtf::TextBox *m_inBox = nullptr;              // the one being written
};

// Notes the family for the font declarations and hands it back, so a caller can name the font and
// have it declared in one step. An empty family is returned without being noted.
QString OdtBuilder::font(const QString &family)
{
    if (!family.isEmpty() && !m_fonts.contains(family))
        m_fonts << family;
    return family;
}

// Finds or makes an automatic style. The properties are turned into a key; a known key gives the
// old name, a new one a numbered name and a style element added to the current set. Neither family
// nor prefix is part of the key, so families that share a map must differ in the names of their
// properties, as tables, columns, rows and text boxes do.
QString OdtBuilder::style(const char *family, const char *propsElement, const Props &props, const char *prefix,
                          QHash<QString, QString> &known, const QList<QTextOption::Tab> &tabs,
                          const QString &masterPage, const Props &textProps, const QString &parent)
{
    // With nothing to say there is no style: the empty name tells the caller to leave out the
    // attribute, and for text the whole span.
    if (props.isEmpty() && tabs.isEmpty() && masterPage.isEmpty() && textProps.isEmpty() && parent.isEmpty())
        return QString();
    // The master page and the parent come first, so paragraphs that look the same but start
    // another page style or name another parent get styles of their own. A plain one has a key
    // such as ";;fo:margin-top=6.00pt;fo:margin-bottom=0.00pt;".
    QString key = masterPage + QLatin1Char(';') + parent + QLatin1Char(';');
    for (const auto &[k, v] : props)
        key += k + QLatin1Char('=') + v + QLatin1Char(';');
    // The bar keeps a property of the text apart from one of the paragraph with the same name and
    // value.
    for (const auto &[k, v] : textProps)
        key += QLatin1Char('|') + k + QLatin1Char('=') + v + QLatin1Char(';');
    for (const QTextOption::Tab &t : tabs)
        key += QStringLiteral("tab=%1/%2;").arg(t.position).arg(int(t.type));
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // The number is read before the new key is inserted: the first style of an empty map is 1, the
    // next 2.
    const QString name = m_styles->prefix + QLatin1String(prefix) + QString::number(known.size() + 1);
    known.insert(key, name);
    QByteArray xml;  // a writer on a byte array starts it anew: each style goes in its own
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("style:style"));
    w.writeAttribute(QStringLiteral("style:name"), name);
    w.writeAttribute(QStringLiteral("style:family"), QLatin1String(family));
    if (!parent.isEmpty())
        w.writeAttribute(QStringLiteral("style:parent-style-name"), parent);
    if (!masterPage.isEmpty())
        w.writeAttribute(QStringLiteral("style:master-page-name"), masterPage);
    w.writeStartElement(QLatin1String(propsElement));
    for (const auto &[k, v] : props)
        w.writeAttribute(k, v);
    // Tab stops are child elements, so they come after all attributes of the properties element;
    // once a child is begun, the writer can't add an attribute to its parent.
    if (!tabs.isEmpty()) {
        w.writeStartElement(QStringLiteral("style:tab-stops"));
        for (const QTextOption::Tab &t : tabs) {
            w.writeEmptyElement(QStringLiteral("style:tab-stop"));
            w.writeAttribute(QStringLiteral("style:position"), pt(t.position));
            switch (t.type) {
            case QTextOption::RightTab: w.writeAttribute(QStringLiteral("style:type"), QStringLiteral("right")); break;
            case QTextOption::CenterTab: w.writeAttribute(QStringLiteral("style:type"), QStringLiteral("center")); break;
            // A tab at a character needs to name it; without one in the format the full stop is
            // taken, as for decimal numbers.
            case QTextOption::DelimiterTab:
                w.writeAttribute(QStringLiteral("style:type"), QStringLiteral("char"));
                w.writeAttribute(QStringLiteral("style:char"), t.delimiter.isNull() ? QStringLiteral(".") : QString(t.delimiter));
                break;
            default: break;
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    if (!textProps.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("style:text-properties"));
        for (const auto &[k, v] : textProps)
            w.writeAttribute(k, v);
    }
    w.writeEndElement();
    // Added only when the element is complete. Styles thus land in the set in the order they were
    // first needed, while the body's own writer may stand in the middle of an open element.
    m_styles->xml += xml;
    return name;
}

bool OdtBuilder::takeBreak()
{
    // Text of a note, header or footer must not use up what is meant for the body, so both the
    // source and the writer have to be the body's.
    if (m_src != &m_root || m_w != &m_body)
        return false;
    return std::exchange(m_pendingBreak, false);
}

QString OdtBuilder::takeMasterPage()
{
    // The same test as for the break: a master page can be started only by the body's own
    // paragraphs and tables.
    if (m_src != &m_root || m_w != &m_body)
        return QString();
    return std::exchange(m_pendingMaster, QString());
}

// Gathers the paragraph's whole look into one automatic style. It also uses up the pending page
// break, master page and page number, so it must be called exactly once for each paragraph
// written, and before the contents of any text box anchored there. The two vertical margins are
// set for each paragraph, so the name it returns is never empty.
QString OdtBuilder::paragraphStyle(const QTextBlock &b)
{
    const QTextBlockFormat f = rtf::fileBlockFormat(b.blockFormat());  // its own spacing, not the shown
    Props p;
    // Leaves only the horizontal part. Left, the usual case, matches none of the tests and writes
    // nothing.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        p.append({QStringLiteral("fo:text-align"), QStringLiteral("justify")});
    else if (a & Qt::AlignHCenter)
        p.append({QStringLiteral("fo:text-align"), QStringLiteral("center")});
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        p.append({QStringLiteral("fo:text-align"), QStringLiteral("end")});
    // A list item's indents come from its list style's levels; written here too, they would take
    // the place of those.
    if (!b.textList()) {
        if (f.leftMargin() != 0)
            p.append({QStringLiteral("fo:margin-left"), pt(f.leftMargin())});
        if (f.textIndent() != 0)
            p.append({QStringLiteral("fo:text-indent"), pt(f.textIndent())});
    }
    if (f.rightMargin() != 0)
        p.append({QStringLiteral("fo:margin-right"), pt(f.rightMargin())});
    // Between two paragraphs that leave out their space next to each other, none.
    const bool contextual = rtf::contextualSpacing(b.blockFormat());
    // Both neighbours must leave out the space: with 8 pixels below the first and above the
    // second, both flags give 0.00pt on the facing sides. If only one of them asks for it, both
    // margins stay.
    const bool alike = contextual && b.previous().isValid() && rtf::contextualSpacing(b.previous().blockFormat());
    const bool alikeNext = contextual && b.next().isValid() && rtf::contextualSpacing(b.next().blockFormat());
    // Written even at zero, so that no margin comes in from a parent or from the reader's
    // defaults.
    p.append({QStringLiteral("fo:margin-top"), pt(alike ? 0 : f.topMargin())});
    p.append({QStringLiteral("fo:margin-bottom"), pt(alikeNext ? 0 : f.bottomMargin())});
    // A proportional height is a percentage (150 gives "150%"), the other two are lengths. Any
    // other kind writes nothing and leaves the line to the reader.
    if (f.hasProperty(QTextFormat::LineHeightType)) {
        switch (f.lineHeightType()) {
        // A percentage of zero or less is left out rather than written as a line without height.
        case QTextBlockFormat::ProportionalHeight:
            if (f.lineHeight() > 0)
                p.append({QStringLiteral("fo:line-height"), QString::number(qRound(f.lineHeight())) + QLatin1Char('%')});
            break;
        case QTextBlockFormat::MinimumHeight:
            p.append({QStringLiteral("style:line-height-at-least"), pt(f.lineHeight())});
            break;
        case QTextBlockFormat::FixedHeight:
            p.append({QStringLiteral("fo:line-height"), pt(f.lineHeight())});
            break;
        default:
            break;
        }
    }
    if (f.background().style() != Qt::NoBrush)
        p.append({QStringLiteral("fo:background-color"), colorName(f.background().color())});
    // The paragraph's border lines, each as far from the text as the file says.
    const auto borders = rtf::paragraphBorders(b.blockFormat(), b.document());
    static const char *const BorderSides[] = {"top", "bottom", "left", "right"};
    // The four borders are taken by index, so the order of the names above has to match the order
    // in which they are delivered: top, bottom, left, right.
    for (int side = 0; side < 4; ++side) {
        const rtf::ParagraphBorder &line = borders[size_t(side)];
        if (!line.style)
            continue;
        const char *kind = line.style == 5 ? "double" : line.style == 6 ? "dotted" : line.style == 7 ? "dashed" : "solid";
        // Widths are in twips: 15 to a pixel, which pt() turns into points, so 15 gives "0.75pt".
        // At least one twip is taken, so that a line with a style but no width still shows, and
        // black stands in for a colour that is not set.
        p.append({QStringLiteral("fo:border-") + QLatin1String(BorderSides[side]),
                  pt(std::max(line.width, 1) / 15.0) + QLatin1Char(' ') + QLatin1String(kind) + QLatin1Char(' ')
                      + colorName(line.color.isValid() ? line.color : QColor(Qt::black))});
        p.append({QStringLiteral("fo:padding-") + QLatin1String(BorderSides[side]), pt(line.space / 15.0)});
    }
    // takeBreak() comes first in the test, so the waiting break is cleared even when a master page
    // makes it needless. The master page itself is only looked at here; it is taken further down,
    // and must not be taken earlier.
    const bool sectionBreak = takeBreak() && m_pendingMaster.isEmpty();  // a page style starts a page
    if ((f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || sectionBreak)
        p.append({QStringLiteral("fo:break-before"), QStringLiteral("page")});
    if (f.layoutDirection() == Qt::RightToLeft)
        p.append({QStringLiteral("style:writing-mode"), QStringLiteral("rl-tb")});
    // A paragraph's margins are relative to its text area, as tab stops are to the margin.
    QList<QTextOption::Tab> tabs = f.tabPositions();
    // Stops are moved from the page's margin to the paragraph's: a stop at 96 pixels in a
    // paragraph indented by 48 becomes 48 pixels, or 36.00pt. List items keep theirs, as their
    // indent is not written here.
    for (QTextOption::Tab &t : tabs)
        t.position -= b.textList() ? 0 : f.leftMargin();
    // Empty for most paragraphs. Otherwise it becomes part of the style, which makes the reader
    // start a new page in that page style.
    const QString master = takeMasterPage();
    // Written only together with a master page, and cleared in the same step so that later
    // paragraphs don't start the count again.
    if (!master.isEmpty() && m_pageNumber > 0)
        p.append({QStringLiteral("style:page-number"), QString::number(std::exchange(m_pageNumber, 0))});
    // An empty paragraph is as high as its mark's font: it has no text to say it.
    Props text;
    const QTextCharFormat mark = b.charFormat();
    // A length of 1 is the paragraph separator alone. The mark's size is used only when the format
    // states it; otherwise the default style's size holds.
    if (b.length() == 1 && mark.hasProperty(QTextFormat::FontPointSize) && mark.fontPointSize() > 0) {
        const QString size = QString::number(mark.fontPointSize()) + QStringLiteral("pt");
        for (const char *k : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"})
            text.append({QLatin1String(k), size});
        const QStringList families = mark.property(QTextFormat::FontFamilies).toStringList();
        // Through font(), so that a family used by empty paragraphs alone is declared too.
        if (!families.isEmpty())
            text.append({QStringLiteral("style:font-name"), font(families.first())});
    }
    // The style sheet's style the paragraph names, under its own name: the paragraph's own
    // properties still say its whole look.
    QString named;
    // A paragraph that names no style, or a number the style sheet has no name for, gets no
    // parent.
    if (const int number = rtf::paragraphStyle(b.blockFormat()); number >= 0 && m_styleNames.contains(number)) {
        named = styleName(m_styleNames.value(number));
        // Remembered so that styles() declares the parent: the automatic style refers to it by
        // this spelling, and the user sees the second, original one.
        m_usedStyles.emplace(named, m_styleNames.value(number));
    }
    return style("paragraph", "style:paragraph-properties", p, "P", m_styles->para, tabs, master, text, named);
}

// The look of a run as an automatic text style, holding just what its format states. A run that
// states nothing gives an empty name, and its caller then writes no span around it.
QString OdtBuilder::textStyle(const QTextCharFormat &f)
{
    Props p;
    // The list of families goes before the older single name, which is used only when the list is
    // empty. The first family of the list is the one written.
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    const QString family = !families.isEmpty() ? families.first() : f.property(QTextFormat::FontFamily).toString();
    if (!family.isEmpty()) {
        // The same font for Latin, East Asian and complex-script text, as the run gives one.
        const QString name = font(family);
        for (const char *k : {"style:font-name", "style:font-name-asian", "style:font-name-complex"})
            p.append({QLatin1String(k), name});
    }
    // Written for all three script groups, as ODF keeps a size for each; with the first alone,
    // East Asian and complex text would stay at the default.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0) {
        const QString size = QString::number(f.fontPointSize()) + QStringLiteral("pt");
        for (const char *k : {"fo:font-size", "style:font-size-asian", "style:font-size-complex"})
            p.append({QLatin1String(k), size});
    }
    // Tested by property and not by value: a run that states a normal weight says so, while one
    // that states none leaves it open.
    if (f.hasProperty(QTextFormat::FontWeight)) {
        const QString weight = rtf::isBold(f) ? QStringLiteral("bold") : QStringLiteral("normal");
        for (const char *k : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
            p.append({QLatin1String(k), weight});
    }
    // Only italic is written, as upright is the default of the styles made here.
    if (f.fontItalic())
        for (const char *k : {"fo:font-style", "style:font-style-asian", "style:font-style-complex"})
            p.append({QLatin1String(k), QStringLiteral("italic")});
    if (rtf::isUnderlined(f)) {
        const bool dbl = f.underlineStyle() == QTextCharFormat::DashUnderline;
        // A dashed line is kept as dashed; other underlines come out as one solid line.
        p.append({QStringLiteral("style:text-underline-style"), dbl ? QStringLiteral("dash") : QStringLiteral("solid")});
        // The width is left to the reader, and the line follows the colour of the text.
        p.append({QStringLiteral("style:text-underline-width"), QStringLiteral("auto")});
        p.append({QStringLiteral("style:text-underline-color"), QStringLiteral("font-color")});
    }
    if (f.fontStrikeOut())
        p.append({QStringLiteral("style:text-line-through-style"), QStringLiteral("solid")});
    // Text a reader does not see (hidden, or deleted in a tracked change) is hidden here too:
    // the see-through colour that hides it in the document would come out black.
    if (rtf::isHidden(f))
        p.append({QStringLiteral("text:display"), QStringLiteral("none")});
    else if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p.append({QStringLiteral("fo:color"), colorName(f.foreground().color())});
    // A brush without a pattern is no background, even where the property is present; without the
    // second test its colour would be painted behind the text.
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p.append({QStringLiteral("fo:background-color"), colorName(f.background().color())});
    // The percentage is the size of the raised or lowered letters against the line's own. How far
    // they move is left to the reader through "super" and "sub".
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p.append({QStringLiteral("style:text-position"), QStringLiteral("super 58%")});
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p.append({QStringLiteral("style:text-position"), QStringLiteral("sub 58%")});
    if (f.fontCapitalization() == QFont::AllUppercase)
        p.append({QStringLiteral("fo:text-transform"), QStringLiteral("uppercase")});
    else if (f.fontCapitalization() == QFont::SmallCaps)
        p.append({QStringLiteral("fo:font-variant"), QStringLiteral("small-caps")});
    return style("text", "style:text-properties", p, "T", m_styles->text);
}

// The borders, background, padding and vertical place of a cell. All four borders and all four
// paddings are written for each cell, so the name is never empty and nothing is left to the
// reader's defaults.
QString OdtBuilder::cellStyle(const QTextTableCellFormat &cell, const QTextTableFormat &table)
{
    Props p;
    // One row for each side: the ODF attribute and the three properties Qt keeps for it, so that
    // the loop below treats the sides alike.
    static const struct Side {
        const char *attr;
        QTextFormat::Property width, brush, style;
    } Sides[] = {
        {"fo:border-top", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellTopBorderStyle},
        {"fo:border-bottom", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellBottomBorderStyle},
        {"fo:border-left", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellLeftBorderStyle},
        {"fo:border-right", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellRightBorderStyle},
    };
    for (const Side &s : Sides) {
        // Only a cell's own borders: the table's grid is the editor's, for tables without any.
        double width = 0;
        QBrush brush;
        int kind = 0;
        // Without a width of its own the side keeps 0 and comes out as "none". With a width but no
        // style it is taken as solid.
        if (cell.hasProperty(s.width)) {
            width = cell.doubleProperty(s.width);
            brush = cell.brushProperty(s.brush);
            kind = cell.hasProperty(s.style) ? cell.intProperty(s.style) : int(QTextFrameFormat::BorderStyle_Solid);
        }
        // Indexed by QTextFrameFormat::BorderStyle, so the order must follow that enumeration from
        // none to outset. Its two kinds of dots mixed with dashes have no counterpart here and
        // become dotted.
        static const char *const Kinds[] = {"none", "dotted", "dashed", "solid", "double", "dotted", "dotted",
                                            "groove", "ridge", "inset", "outset"};
        // The range test guards the lookup in Kinds. A solid side of 1 pixel without a brush gives
        // "0.75pt solid #000000".
        const QString line = width <= 0 || kind <= 0 || kind >= int(std::size(Kinds))
            ? QStringLiteral("none")
            : pt(width) + QLatin1Char(' ') + QLatin1String(Kinds[kind]) + QLatin1Char(' ')
                + colorName(brush.style() != Qt::NoBrush ? brush.color() : QColor(Qt::black));
        p.append({QLatin1String(s.attr), line});
    }
    if (cell.background().style() != Qt::NoBrush)
        p.append({QStringLiteral("fo:background-color"), colorName(cell.background().color())});
    // Where the cell states none, a word processor's own: no room above and below the text,
    // and the usual gap between cells (\trgaph108) at the sides, not the editor's padding.
    Q_UNUSED(table);
    // 108 / 15 = 7.2 pixels, which is written as 5.40pt.
    constexpr double Gap = 108 / 15.0;  // twips to pixels
    // Each side is tested by its property, since a padding of 0 that the cell states must win over
    // the default at the sides.
    p.append({QStringLiteral("fo:padding-top"), pt(cell.hasProperty(QTextFormat::TableCellTopPadding) ? cell.topPadding() : 0)});
    p.append({QStringLiteral("fo:padding-bottom"), pt(cell.hasProperty(QTextFormat::TableCellBottomPadding) ? cell.bottomPadding() : 0)});
    p.append({QStringLiteral("fo:padding-left"), pt(cell.hasProperty(QTextFormat::TableCellLeftPadding) ? cell.leftPadding() : Gap)});
    p.append({QStringLiteral("fo:padding-right"), pt(cell.hasProperty(QTextFormat::TableCellRightPadding) ? cell.rightPadding() : Gap)});
    // Top is the reader's default, so only the middle and the bottom are written.
    switch (cell.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle: p.append({QStringLiteral("style:vertical-align"), QStringLiteral("middle")}); break;
    case QTextCharFormat::AlignBottom: p.append({QStringLiteral("style:vertical-align"), QStringLiteral("bottom")}); break;
    default: break;
    }
    return style("table-cell", "style:table-cell-properties", p, "Cell", m_styles->cell);
}

// Gives the list's style, made at the first call. block() looks into the same map beforehand to
// learn whether an item is the list's first, so nothing else may insert a list there earlier.
QString OdtBuilder::listStyle(const QTextList *list)
{
    if (auto it = m_styles->lists.constFind(list); it != m_styles->lists.constEnd())
        return *it;
    // Taken from the count before the insertion: L1 for the body's first list, ML1 for the first
    // in a header or footer.
    const QString name = m_styles->prefix + QStringLiteral("L%1").arg(m_styles->lists.size() + 1);
    m_styles->lists.insert(list, name);
    const QTextListFormat lf = list->format();
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("text:list-style"));
    w.writeAttribute(QStringLiteral("style:name"), name);
    // Every level looks like the list: a reader nests it as deep as its indent.
    for (int level = 1; level <= 10; ++level) {
        // Stays empty for bullets and for styles without a number format, which is what sends them
        // to the bullet branch below.
        QString format;
        switch (lf.style()) {
        case QTextListFormat::ListDecimal: format = QStringLiteral("1"); break;
        case QTextListFormat::ListLowerAlpha: format = QStringLiteral("a"); break;
        case QTextListFormat::ListUpperAlpha: format = QStringLiteral("A"); break;
        case QTextListFormat::ListLowerRoman: format = QStringLiteral("i"); break;
        case QTextListFormat::ListUpperRoman: format = QStringLiteral("I"); break;
        default: break;
        }
        // A list without a style of its own becomes a numbered one with an empty format: no label
        // is shown, but the items keep their list and indent.
        if (lf.style() == QTextListFormat::ListStyleUndefined) {
            w.writeStartElement(QStringLiteral("text:list-level-style-number"));
            w.writeAttribute(QStringLiteral("style:num-format"), QString());
        } else if (format.isEmpty()) {
            w.writeStartElement(QStringLiteral("text:list-level-style-bullet"));
            // A circle and a square have their own signs; any other style without a number format
            // gets the round bullet.
            const QChar bullet = lf.style() == QTextListFormat::ListCircle ? QChar(0x25E6)
                : lf.style() == QTextListFormat::ListSquare                 ? QChar(0x25AA)
                                                                            : QChar(0x2022);
            w.writeAttribute(QStringLiteral("text:bullet-char"), QString(bullet));
        } else {
            w.writeStartElement(QStringLiteral("text:list-level-style-number"));
            w.writeAttribute(QStringLiteral("style:num-format"), format);
            // The prefix is left out when empty, while the suffix is always stated, even an empty
            // one: otherwise a list that wants none would not be told from one that says nothing.
            if (!lf.numberPrefix().isEmpty())
                w.writeAttribute(QStringLiteral("style:num-prefix"), lf.numberPrefix());
            // Qt's lists end their numbers with a full stop unless told otherwise.
            w.writeAttribute(QStringLiteral("style:num-suffix"),
                             lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral("."));
        }
        w.writeAttribute(QStringLiteral("text:level"), QString::number(level));
        w.writeStartElement(QStringLiteral("style:list-level-properties"));
        w.writeAttribute(QStringLiteral("text:list-level-position-and-space-mode"), QStringLiteral("label-alignment"));
        w.writeStartElement(QStringLiteral("style:list-level-label-alignment"));
        w.writeAttribute(QStringLiteral("text:label-followed-by"), QStringLiteral("listtab"));
        // An indent below 1 counts as 1. An indent of 2 puts the text at 1in and the label a
        // quarter inch before it, at 0.75in; the tab stop at 1in brings the text after the label
        // to the same edge as the lines below.
        const int indent = std::max(1, lf.indent());
        w.writeAttribute(QStringLiteral("text:list-tab-stop-position"), QStringLiteral("%1in").arg(0.5 * indent));
        w.writeAttribute(QStringLiteral("fo:text-indent"), QStringLiteral("-0.25in"));
        w.writeAttribute(QStringLiteral("fo:margin-left"), QStringLiteral("%1in").arg(0.5 * indent));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    m_styles->xml += xml;
    return name;
}

// Walks a frame in document order and sends each child to its writer. It serves the root frames of
// the body, notes, headers and footers, and plain frames inside them, which leave no element of
// their own: their blocks are written in line.
void OdtBuilder::frame(QTextFrame *f)
{
    // True for the body's root frame alone; section starts are positions in the body and would
    // match by chance in another document.
    const bool top = f == m_doc.rootFrame();
    for (QTextFrame::iterator it = f->begin(); !it.atEnd(); ++it) {
        // A section that starts on a new page starts one here too, with its own page style when
        // its paper, margins or columns differ.
        if (top) {
            // A table has no block at this level, so its first position stands for it. It must be
            // the same measure the section starts are stored by, since the lookup asks for an
            // exact match.
            const int at = it.currentFrame() ? it.currentFrame()->firstPosition() : it.currentBlock().position();
            // Only noted here. The next paragraph or table takes it while making its style, as ODF
            // hangs a page break and a page style on a style and has no element for them.
            if (const auto s = m_sectionStarts.constFind(at); s != m_sectionStarts.constEnd()) {
                m_pendingBreak = true;
                m_pendingMaster = s->master;
                m_pageNumber = s->number;
            }
        }
        // The iterator stands either at a child frame or at a block. A table is a frame as well,
        // so the cast has to come before the plain recursion.
        if (QTextFrame *child = it.currentFrame()) {
            if (QTextTable *t = qobject_cast<QTextTable *>(child))
                table(t);
            else
                frame(child);
        } else if (it.currentBlock().isValid()) {
            block(it.currentBlock());
        }
    }
}

// Writes one paragraph with the lists and text boxes around it. A paragraph of a text box is held
// back: its box waits in m_pendingBoxes, and textBox() later calls this method again with m_inBox
// set, which is what lets the same paragraph through then.
void OdtBuilder::block(const QTextBlock &b)
{
    // A text box's paragraphs go in a frame of their own, anchored to the paragraph after them,
    // where the shape stood.
    if (!m_inBox) {
        if (const rtf::TextBox *box = boxOf(b)) {
            // The paragraphs of one box come one after another, so comparing with the last entry
            // is enough to list a box of three paragraphs once.
            if (m_pendingBoxes.empty() || m_pendingBoxes.back() != box)
                m_pendingBoxes.push_back(box);
            return;
        }
    }
    QTextList *list = b.textList();
    int depth = 0;
    if (list) {
        // Each item its own list, continuing the numbering of the one before, nested to its level.
        depth = std::clamp(list->format().indent(), 1, 10);
        // For an indent of 3 this opens list, item, list, item, list, item, and the paragraph
        // stands in the innermost one. The lists inside name no style and take the outer one's.
        for (int d = 0; d < depth; ++d) {
            m_w->writeStartElement(QStringLiteral("text:list"));
            if (d == 0) {
                // The first item names the list; the others continue it, whatever came between.
                const QTextList *whole = rtf::wholeList(list);
                // Asked before listStyle() is called, as that call inserts the list and would make
                // each item look like a later one.
                const bool first = !m_styles->lists.contains(whole);
                const QString style = listStyle(whole);
                m_w->writeAttribute(QStringLiteral("text:style-name"), style);
                // The first item's list gets an id such as "list-L1"; later ones point back to it,
                // which keeps the numbers running although each item is a list of its own.
                m_w->writeAttribute(first ? QStringLiteral("xml:id") : QStringLiteral("text:continue-list"),
                                      QStringLiteral("list-") + style);
            }
            m_w->writeStartElement(QStringLiteral("text:list-item"));
        }
    }
    // The level is 0 for ordinary text. A heading inside a list is written as a paragraph, so its
    // level is given only outside one.
    const int heading = b.blockFormat().headingLevel();
    m_w->writeStartElement(heading > 0 && !list ? QStringLiteral("text:h") : QStringLiteral("text:p"));
    if (heading > 0 && !list)
        m_w->writeAttribute(QStringLiteral("text:outline-level"), QString::number(heading));
    // The style is made before the boxes and the text are written, so the page break and master
    // page go to this paragraph and not to the first one inside an anchored box.
    if (const QString s = paragraphStyle(b); !s.isEmpty())
        m_w->writeAttribute(QStringLiteral("text:style-name"), s);
    // Boxes go in at the start of the paragraph that follows them. The list is emptied in the same
    // step, before textBox() comes back into this method.
    if (!m_inBox && m_src == &m_root)
        for (const rtf::TextBox *box : std::exchange(m_pendingBoxes, {}))
            textBox(*box);
    runs(b);
    m_w->writeEndElement();
    // Closes what the loop above opened, item before list, as many times.
    for (int d = 0; d < depth; ++d) {
        m_w->writeEndElement();  // item
        m_w->writeEndElement();  // list
    }
}

// Writes a paragraph's fragments in order. At each one a note, a field and an image are tried
// before plain text, because their marks are characters in the text too. Bookmarks due at a
// fragment are written before it, outside its span or link.
void OdtBuilder::runs(const QTextBlock &b)
{
    bool atStart = true;
    // A note's paragraphs begin with its number, which the reader shows by itself.
    int skip = 0;
    // Compared with the paragraph's whole text, since the number may be spread over several
    // fragments with different looks.
    if (!m_skipMark.isEmpty() && b.text().startsWith(m_skipMark))
        skip = int(m_skipMark.size());
    // Cleared whether it was found or not, so that only the first paragraph of a note can lose its
    // number.
    m_skipMark.clear();
    int fieldEnd = -1;  // the end of a field written as one element
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        // Passes over fragments that end within a field already written: a field at 10 of length 2
        // gives 12, and a second fragment from 11 to 12 is left out, as its text went out with the
        // field.
        if (!frag.isValid() || frag.position() + frag.length() <= fieldEnd)
            continue;
        bookmarksAt(frag.position());
        const QTextCharFormat f = frag.charFormat();
        // The fragment at a note's position is the mark itself; note() uses its text and look, so
        // nothing more of it is written.
        if (const auto n = m_src->notes.find(frag.position()); n != m_src->notes.end()) {
            note(*n->second, frag);
            atStart = false;
            continue;
        }
        // field() writes nothing when it returns false, and the fragment then goes on as ordinary
        // text.
        if (const auto fr = m_src->fields.constFind(frag.position()); fr != m_src->fields.constEnd() && field(b, *fr, f)) {
            fieldEnd = fr->position + fr->length;
            atStart = false;
            continue;
        }
        if (f.isImageFormat()) {
            image(f.toImageFormat());
            atStart = false;
            continue;
        }
        // An anchor without an address, such as a mere target, gets no link element.
        const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
        if (link) {
            m_w->writeStartElement(QStringLiteral("text:a"));
            m_w->writeAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
            m_w->writeAttribute(QStringLiteral("xlink:href"), f.anchorHref());
        }
        // The span goes inside the link, so the end tags below come in the reverse order.
        const QString s = textStyle(f);
        if (!s.isEmpty()) {
            m_w->writeStartElement(QStringLiteral("text:span"));
            m_w->writeAttribute(QStringLiteral("text:style-name"), s);
        }
        QString t = frag.text();
        // Takes the note's number off the front, over several fragments if need be: for "12" split
        // into "1" and "2 text" the first fragment loses one character and the second the other.
        if (skip > 0) {
            const int n = std::min(skip, int(t.size()));
            t.remove(0, n);
            skip -= n;
        }
        text(t, atStart);
        if (!s.isEmpty())
            m_w->writeEndElement();
        if (link)
            m_w->writeEndElement();
    }
    // The last position is the paragraph separator, at which no fragment starts. A paragraph at
    // 100 of length 6 is asked for 105, so a bookmark that ends with the text is closed inside the
    // paragraph.
    bookmarksAt(b.position() + b.length() - 1);
}

// Writes the bookmarks of the current source that lie at or before the position and removes them,
// so each goes out once. Bookmark elements may stand only inside a paragraph, which is why this is
// called from runs().
void OdtBuilder::bookmarksAt(int position)
{
    // Also any the text passed without stopping where they are, so that each start has its end.
    const auto write = [&](QMultiHash<int, QString> &marks, const char *element) {
        if (marks.isEmpty())
            return;
        // Positions are gathered first and removed later: a hash has no order, repeats a key for
        // each of its values, and must not lose entries while it is being walked.
        QList<int> due;
        for (auto it = marks.keyBegin(); it != marks.keyEnd(); ++it)
            if (*it <= position && !due.contains(*it))
                due.append(*it);
        std::sort(due.begin(), due.end());
        for (const int at : std::as_const(due)) {
            QStringList names = marks.values(at);
            std::reverse(names.begin(), names.end());  // in the order they were added
            for (const QString &name : std::as_const(names)) {
                m_w->writeEmptyElement(QLatin1String(element));
                m_w->writeAttribute(QStringLiteral("text:name"), name);
            }
            marks.remove(at);
        }
    };
    // Starts go first and ends last: when both ends of a bookmark were passed since the last call,
    // its start still precedes its end.
    write(m_src->starts, "text:bookmark-start");
    write(m_src->points, "text:bookmark");
    write(m_src->ends, "text:bookmark-end");
}

// Page numbers and counts as fields that each page works out; false for any other field, whose
// result stays as it was read.
bool OdtBuilder::field(const QTextBlock &b, const rtf::FieldResult &f, const QTextCharFormat &format)
{
    // The first word of the instruction in capitals: " page \* MERGEFORMAT" gives "PAGE", because
    // empty parts before the first word are skipped.
    const QString kind = f.instruction.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
    QString element;
    if (kind == QLatin1String("PAGE"))
        element = QStringLiteral("text:page-number");
    else if (kind == QLatin1String("NUMPAGES") || kind == QLatin1String("SECTIONPAGES"))
        element = QStringLiteral("text:page-count");
    else
        return false;
    // The field's position counts in the whole document; text() starts at the block.
    const int from = f.position - b.position();
    // Cut off at the paragraph's end, without its separator: in a block of length 10 a field at
    // offset 5 shows at most 4 characters.
    const QString shown = b.text().mid(from, std::min(f.length, int(b.length()) - 1 - from));
    const QString s = textStyle(format);
    if (!s.isEmpty()) {
        m_w->writeStartElement(QStringLiteral("text:span"));
        m_w->writeAttribute(QStringLiteral("text:style-name"), s);
    }
    m_w->writeStartElement(element);
    if (element == QLatin1String("text:page-number"))
        m_w->writeAttribute(QStringLiteral("text:select-page"), QStringLiteral("current"));
    // The result as it was read, shown until the reader works out the number anew.
    m_w->writeCharacters(shown);
    m_w->writeEndElement();
    if (!s.isEmpty())
        m_w->writeEndElement();
    return true;
}

// Writes a note where its mark stands, citation and whole text, into the current paragraph. The
// text is a document of its own, so frame() is run on it with another source; the writer and the
// style set remain those in use.
void OdtBuilder::note(const rtf::Note &n, const QTextFragment &mark)
{
    // The citation takes the look of the mark but its raised place from the reader's own style.
    QTextCharFormat look = mark.charFormat();
    // The place is removed from a copy of the format, before the style is made from it.
    look.setVerticalAlignment(QTextCharFormat::AlignNormal);
    const QString s = textStyle(look);
    if (!s.isEmpty()) {
        m_w->writeStartElement(QStringLiteral("text:span"));
        m_w->writeAttribute(QStringLiteral("text:style-name"), s);
    }
    const QString number = mark.text();
    m_w->writeStartElement(QStringLiteral("text:note"));
    // Footnotes and endnotes share one count, so the ids differ throughout the body.
    m_w->writeAttribute(QStringLiteral("text:id"), QStringLiteral("ftn%1").arg(++m_noteCount));
    m_w->writeAttribute(QStringLiteral("text:note-class"), n.endnote ? QStringLiteral("endnote") : QStringLiteral("footnote"));
    m_w->writeStartElement(QStringLiteral("text:note-citation"));
    // A mark of the author's own, not the running number, is the note's label.
    bool numeric = false;
    // Only whether it reads as a number counts, not its value: "3" gets no label, while "*" or
    // "iv" does.
    number.toInt(&numeric);
    if (!numeric)
        m_w->writeAttribute(QStringLiteral("text:label"), number);
    m_w->writeCharacters(number);
    m_w->writeEndElement();
    m_w->writeStartElement(QStringLiteral("text:note-body"));
    Source inner = sourceOf(n.text.get());
    // The new source is a local variable. The old one has to be back before this method returns,
    // or the pointer would be left on something that no longer exists.
    Source *outer = std::exchange(m_src, &inner);
    // Tells runs() to drop the number the note's first paragraph begins with, as the citation
    // already shows it.
    m_skipMark = number;
    frame(n.text->rootFrame());
    // Cleared again in case no paragraph used it up, so that it can't cut text from the body.
    m_skipMark.clear();
    m_src = outer;
    m_w->writeEndElement();
    m_w->writeEndElement();
    if (!s.isEmpty())
        m_w->writeEndElement();
}

// Writes text so that spaces, tabs and line breaks survive. Characters gather in one string and
// spaces in a count; flush() writes the string first, then the spaces that follow it. atStart
// lasts over the fragments of a paragraph, since only its very first character is at the start.
void OdtBuilder::text(QStringView s, bool &atStart)
{
    QString plain;
    int spaces = 0;
    // A single space is text:s without a count, more get text:c. With nothing gathered it does
    // nothing, so calling it once too often is harmless.
    auto flush = [&] {
        if (!plain.isEmpty())
            m_w->writeCharacters(plain);
        plain.clear();
        if (spaces > 0) {
            m_w->writeEmptyElement(QStringLiteral("text:s"));
            if (spaces > 1)
                m_w->writeAttribute(QStringLiteral("text:c"), QString::number(spaces));
        }
        spaces = 0;
    };
    // White space collapses in ODF: a second space, or one at the start, is written as text:s.
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == ' ' && (atStart || (plain.isEmpty() && spaces > 0) || plain.endsWith(QLatin1Char(' ')))) {
            // For "a  b" the first space was added to the text. At the second it is taken back,
            // "a" is written and the count becomes 1, then 2 just below; "b" then flushes them as
            // one text:s with a count of 2.
            if (!plain.isEmpty() && plain.endsWith(QLatin1Char(' ')) && spaces == 0) {
                plain.chop(1);
                flush();
                spaces = 1;
            }
            ++spaces;
            atStart = false;
            continue;
        }
        // Whatever has gathered must go out before an element is written, or before ordinary text
        // after counted spaces, to keep the order of the line.
        if (spaces > 0 || u == '\t' || u == 0x2028 || u == QChar::ObjectReplacementCharacter)
            flush();
        // Tabs, line breaks and characters left out count as a start as well: a space after them
        // is no longer the first.
        atStart = false;
        if (u == '\t')
            m_w->writeEmptyElement(QStringLiteral("text:tab"));
        else if (u == 0x2028)
            m_w->writeEmptyElement(QStringLiteral("text:line-break"));
        else if (u == QChar::ObjectReplacementCharacter || (u < 0x20 && u != '\n'))
            continue;  // nothing XML can hold
        else
            plain.append(c);
    }
    // Writes what is left, including spaces at the end, which stay in the count until here.
    flush();
}

// Adds the picture to the package and writes a frame that refers to it by path. Metafiles are told
// by bytes at fixed places, and the rest is decoded and saved again as PNG. A picture that can't
// be decoded leaves neither an entry nor an element.
void OdtBuilder::image(const QTextImageFormat &f)
{
    // A metafile goes as its own bytes, which ODF readers draw; anything else as PNG.
    const QVariant resource = m_src->doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray bytes;
    QString kind = QStringLiteral("png");
    // Filled when the resource is held as an image; when it is held as bytes, it is decoded below
    // unless they are a metafile's.
    QImage img = resource.value<QImage>();
    if (resource.userType() == QMetaType::QByteArray) {
        bytes = resource.toByteArray();
        if (bytes.startsWith("\xd7\xcd\xc6\x9a"))
            kind = QStringLiteral("wmf");
        else if (bytes.size() > 44 && bytes.mid(40, 4) == " EMF")
            kind = QStringLiteral("emf");
        else
            img = QImage::fromData(bytes);
    }
    if (kind == QLatin1String("png")) {
        // Must come before the picture is numbered, so that a missing one leaves no gap and no
        // dead reference.
        if (img.isNull())
            return;
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
    }
    // Numbered by what is already in the list, from image1 on. A picture shown twice is stored
    // twice, once for each place.
    const QString path = QStringLiteral("Pictures/image%1.%2").arg(m_pictures.size() + 1).arg(kind);
    m_pictures.append({path, bytes});
    // The size the document gives wins, else the picture's own in pixels. At least 1 is taken,
    // which keeps a frame from having no size; a metafile has no decoded image to measure.
    const double w = f.width() > 0 ? f.width() : std::max(1, img.width());
    const double h = f.height() > 0 ? f.height() : std::max(1, img.height());
    m_w->writeStartElement(QStringLiteral("draw:frame"));
    // Placed like a character, so the picture flows with the text around it.
    m_w->writeAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("as-char"));
    m_w->writeAttribute(QStringLiteral("svg:width"), pt(w));
    m_w->writeAttribute(QStringLiteral("svg:height"), pt(h));
    m_w->writeEmptyElement(QStringLiteral("draw:image"));
    m_w->writeAttribute(QStringLiteral("xlink:href"), path);
    m_w->writeAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
    m_w->writeAttribute(QStringLiteral("xlink:show"), QStringLiteral("embed"));
    m_w->writeAttribute(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
    m_w->writeEndElement();
}

// Finds the box whose range holds the whole paragraph, separator position included, or null. The
// pointer goes into m_boxes, and textBox() counts on that.
const rtf::TextBox *OdtBuilder::boxOf(const QTextBlock &b) const
{
    // Box ranges are positions in the body; a note's or header's paragraphs have positions of
    // their own that could fall into them.
    if (m_src != &m_root)
        return nullptr;
    const int start = b.position(), end = b.position() + b.length() - 1;
    for (const rtf::TextBox &box : m_boxes)
        if (start >= box.position && end <= box.position + box.length)
            return &box;
    return nullptr;
}

// Writes a box as a frame anchored to the open paragraph: its look as a graphic style, its place
// and size as attributes, then its paragraphs through block(). The box must be an element of
// m_boxes.
void OdtBuilder::textBox(const rtf::TextBox &box)
{
    // 20 twips make a point: 1440 gives "72.00pt".
    const auto twips = [](int v) { return QString::number(v / 20.0, 'f', 2) + QStringLiteral("pt"); };
    // Indexed by the box's two references, which have to be 0, 1 or 2: measured from the
    // paragraph, from the page's text area or from the edge of the page.
    static const char *const rel[] = {"paragraph", "page-content", "page"};
    Props g;
    // \shpwr3 lays the box over the text; 1 keeps the text above and below it; others wrap around it.
    g.append({QStringLiteral("style:wrap"), box.wrap == 3 ? QStringLiteral("run-through")
                                            : box.wrap == 1 ? QStringLiteral("none") : QStringLiteral("parallel")});
    if (box.wrap == 3)
        g.append({QStringLiteral("style:run-through"), QStringLiteral("foreground")});
    g.append({QStringLiteral("style:vertical-pos"), QStringLiteral("from-top")});
    g.append({QStringLiteral("style:vertical-rel"), QLatin1String(rel[box.down])});
    g.append({QStringLiteral("style:horizontal-pos"), QStringLiteral("from-left")});
    g.append({QStringLiteral("style:horizontal-rel"), QLatin1String(rel[box.across])});
    g.append({QStringLiteral("fo:border"), box.line ? QStringLiteral("0.75pt solid #000000") : QStringLiteral("none")});
    g.append({QStringLiteral("draw:fill"), box.filled ? QStringLiteral("solid") : QStringLiteral("none")});
    if (box.filled)
        g.append({QStringLiteral("draw:fill-color"), QStringLiteral("#ffffff")});
    // Word's insets: a tenth of an inch at the sides, a twentieth above and below.
    g.append({QStringLiteral("fo:padding-left"), QStringLiteral("7.20pt")});
    g.append({QStringLiteral("fo:padding-right"), QStringLiteral("7.20pt")});
    g.append({QStringLiteral("fo:padding-top"), QStringLiteral("3.60pt")});
    g.append({QStringLiteral("fo:padding-bottom"), QStringLiteral("3.60pt")});
    const QString styleName = style("graphic", "style:graphic-properties", g, "fr", m_styles->other);
    m_w->writeStartElement(QStringLiteral("draw:frame"));
    m_w->writeAttribute(QStringLiteral("draw:style-name"), styleName);
    // The number is the box's place in m_boxes, counted from 1, found from its address.
    m_w->writeAttribute(QStringLiteral("draw:name"), QStringLiteral("Text box %1").arg(&box - m_boxes.data() + 1));
    m_w->writeAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("paragraph"));
    m_w->writeAttribute(QStringLiteral("svg:x"), twips(box.left));
    m_w->writeAttribute(QStringLiteral("svg:y"), twips(box.top));
    // At least one twip, so edges given the wrong way round or on top of each other still make a
    // valid length.
    m_w->writeAttribute(QStringLiteral("svg:width"), twips(std::max(1, box.right - box.left)));
    // A box with a fixed size states its height on the frame. One that grows with its text states
    // it below as the least height of the text box, and the frame has none.
    if (!box.fitToText)
        m_w->writeAttribute(QStringLiteral("svg:height"), twips(std::max(1, box.bottom - box.top)));
    m_w->writeAttribute(QStringLiteral("draw:z-index"), QStringLiteral("0"));
    m_w->writeStartElement(QStringLiteral("draw:text-box"));
    if (box.fitToText)
        m_w->writeAttribute(QStringLiteral("fo:min-height"), twips(std::max(1, box.bottom - box.top)));
    // While this is set, block() writes the box's paragraphs instead of putting the box back on
    // the waiting list, and leaves the waiting list alone.
    const rtf::TextBox *outer = std::exchange(m_inBox, &box);
    // The paragraphs are taken straight from the document by position, since the walk in frame()
    // has already passed them without writing.
    for (QTextBlock b = m_doc.findBlock(box.position); b.isValid() && b.position() < box.position + box.length; b = b.next())
        block(b);
    m_inBox = outer;
    m_w->writeEndElement();
    m_w->writeEndElement();
}

// Writes columns first, then rows with their cells, and goes down into nested tables and frames.
// It takes the pending break and master page before any cell is written, as the first paragraph of
// a cell would otherwise take them.
void OdtBuilder::table(QTextTable *t)
{
    const QTextTableFormat tf = t->format();
    const QString name = QStringLiteral("Table%1").arg(++m_tables);
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    double total = 0;
    // The table has a width of its own only if all its columns are fixed; a sum over percentages
    // would be no length. No column widths at all count as not fixed.
    bool fixed = !widths.isEmpty();
    for (const QTextLength &l : widths) {
        fixed = fixed && l.type() == QTextLength::FixedLength;
        total += l.rawValue();
    }
    Props tp;
    if (fixed)
        tp.append({QStringLiteral("style:width"), pt(total)});
    tp.append({QStringLiteral("table:align"), QStringLiteral("left")});
    if (tf.leftMargin() != 0)
        tp.append({QStringLiteral("fo:margin-left"), pt(tf.leftMargin())});
    // As for a paragraph: the break is always used up here, and written only when no master page
    // is about to start the page anyway.
    const bool sectionBreak = takeBreak() && m_pendingMaster.isEmpty();
    if ((tf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || sectionBreak)
        tp.append({QStringLiteral("fo:break-before"), QStringLiteral("page")});
    // The alignment above is in each table's properties, so the name is never empty. The master
    // page is taken in this call, after the line above has looked at it.
    const QString tableStyle = style("table", "style:table-properties", tp, "Tbl", m_styles->other, {}, takeMasterPage());
    m_w->writeStartElement(QStringLiteral("table:table"));
    m_w->writeAttribute(QStringLiteral("table:name"), name);
    m_w->writeAttribute(QStringLiteral("table:style-name"), tableStyle);
    for (int c = 0; c < t->columns(); ++c) {
        Props cp;
        // The list may be shorter than the number of columns; a column beyond it gets no style.
        // Percentages become relative widths in hundredths: 33.33 gives "3333*".
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength)
            cp.append({QStringLiteral("style:column-width"), pt(widths[c].rawValue())});
        else if (c < widths.size() && widths[c].type() == QTextLength::PercentageLength)
            cp.append({QStringLiteral("style:rel-column-width"), QString::number(qRound(widths[c].rawValue() * 100)) + QLatin1Char('*')});
        m_w->writeEmptyElement(QStringLiteral("table:table-column"));
        if (const QString s = style("table-column", "style:table-column-properties", cp, "Col", m_styles->other); !s.isEmpty())
            m_w->writeAttribute(QStringLiteral("table:style-name"), s);
    }
    // Rows repeated at the top of each page the table goes on to.
    const int headerRows = m_src == &m_root ? m_headerRows.value(t->firstPosition()) : 0;
    for (int r = 0; r < t->rows(); ++r) {
        // Opened before the first row and closed after the last repeated one: with 2 header rows
        // the end tag follows row 1, as 1 + 1 == 2. With none, neither test is met.
        if (r == 0 && headerRows > 0)
            m_w->writeStartElement(QStringLiteral("table:table-header-rows"));
        m_w->writeStartElement(QStringLiteral("table:table-row"));
        // The row's height as its file gives it, at least or exactly.
        if (const int height = rtf::rowHeight(t, r); height != 0) {
            // The sign tells the kind: 300 is a least height, -300 an exact one, and both are 300
            // / 15 = 20 pixels, or 15.00pt.
            const Props rp{{height > 0 ? QStringLiteral("style:min-row-height") : QStringLiteral("style:row-height"),
                            pt(std::abs(height) / 15.0)}};
            m_w->writeAttribute(QStringLiteral("table:style-name"),
                                style("table-row", "style:table-row-properties", rp, "Row", m_styles->other));
        }
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // For a place inside a span Qt returns the cell that covers it, whose own row or
            // column differs. ODF wants a covered cell there, or the later cells of the row would
            // move to the left.
            if (cell.row() != r || cell.column() != c) {
                m_w->writeEmptyElement(QStringLiteral("table:covered-table-cell"));
                continue;
            }
            m_w->writeStartElement(QStringLiteral("table:table-cell"));
            // The format passes through fileCellFormat() first, as a paragraph's does through
            // fileBlockFormat().
            m_w->writeAttribute(QStringLiteral("table:style-name"),
                                cellStyle(rtf::fileCellFormat(cell.format().toTableCellFormat()), tf));
            m_w->writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
            if (cell.columnSpan() > 1)
                m_w->writeAttribute(QStringLiteral("table:number-columns-spanned"), QString::number(cell.columnSpan()));
            if (cell.rowSpan() > 1)
                m_w->writeAttribute(QStringLiteral("table:number-rows-spanned"), QString::number(cell.rowSpan()));
            // The same choice as in frame(), but without section starts, which are looked for only
            // between the body's top-level parts.
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame *child = it.currentFrame()) {
                    if (QTextTable *inner = qobject_cast<QTextTable *>(child))
                        table(inner);
                    else
                        frame(child);
                } else if (it.currentBlock().isValid()) {
                    block(it.currentBlock());
                }
            }
            m_w->writeEndElement();
        }
        m_w->writeEndElement();
        if (r + 1 == headerRows)
            m_w->writeEndElement();
    }
    m_w->writeEndElement();
}

// Declares the fonts that the text styles name. Both content.xml and styles.xml need it, since a
// font is looked up within the file that uses it.
void writeFontFaces(QXmlStreamWriter &w, const QStringList &fonts)
{
    w.writeStartElement(QStringLiteral("office:font-face-decls"));
    for (const QString &f : fonts) {
        w.writeEmptyElement(QStringLiteral("style:font-face"));
        w.writeAttribute(QStringLiteral("style:name"), f);
        // Quoted because family names may hold spaces; the name above is the bare family, which is
        // how the styles refer to it.
        w.writeAttribute(QStringLiteral("svg:font-family"), QLatin1Char('\'') + f + QLatin1Char('\''));
    }
    w.writeEndElement();
}

// Puts content.xml together from the parts written earlier. It only reads them, so it must run
// after the body and after the headers and footers, when the list of fonts is complete.
QByteArray OdtBuilder::content() const
{
    QByteArray out;
    {
        // The writer makes the opening and the font declarations and then goes away; the root
        // element stays open, and its end tag is added as text below.
        QXmlStreamWriter w(&out);
        startDocument(w, "office:document-content");
        writeFontFaces(w, m_fonts);
    }
    // The styles and the body were written apart, the styles as the body met them.
    out += "<office:automatic-styles>" + m_content.xml + "</office:automatic-styles>";
    out += "<office:body><office:text>" + m_bodyXml + "</office:text></office:body>";
    out += "</office:document-content>\n";
    return out;
}

// Makes styles.xml: defaults and named styles through the writer, then page layouts, automatic
// styles and master pages as finished text. It needs writeMasterPages() to have run before.
QByteArray OdtBuilder::styles() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    startDocument(w, "office:document-styles");
    const QFont base = m_doc.defaultFont();
    // A copy, because the default font is declared here even when no run names it.
    QStringList fonts = m_fonts;
    if (!fonts.contains(base.family()))
        fonts << base.family();
    writeFontFaces(w, fonts);
    w.writeStartElement(QStringLiteral("office:styles"));
    w.writeStartElement(QStringLiteral("style:default-style"));
    w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    // Tab stops every so often where a paragraph sets none, as the document has them.
    w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    // Twips to points: a distance of 720 gives 36.00pt.
    w.writeAttribute(QStringLiteral("style:tab-stop-distance"), QString::number(rtf::defaultTabStop(m_doc) / 20.0, 'f', 2) + QStringLiteral("pt"));
    w.writeEmptyElement(QStringLiteral("style:text-properties"));
    w.writeAttribute(QStringLiteral("style:font-name"), base.family());
    // A font sized in pixels reports -1 for its points, and then no size is stated.
    if (base.pointSizeF() > 0)
        w.writeAttribute(QStringLiteral("fo:font-size"), QString::number(base.pointSizeF()) + QStringLiteral("pt"));
    w.writeEndElement();
    // The style sheet's paragraph styles the text names, to be found by name; their look is
    // each paragraph's own.
    for (const auto &[name, display] : m_usedStyles) {
        w.writeEmptyElement(QStringLiteral("style:style"));
        w.writeAttribute(QStringLiteral("style:name"), name);
        w.writeAttribute(QStringLiteral("style:display-name"), display);
        w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        w.writeAttribute(QStringLiteral("style:class"), QStringLiteral("text"));
    }
    w.writeEndElement();
    // Closes everything still open, the root element too, so the end tag that has to come last is
    // now in place too early.
    w.writeEndDocument();
    // The rest was written apart: the master pages with their headers and footers.
    out.chop(out.size() - out.lastIndexOf("</office:document-styles>"));
    // The writer's end tag has been cut off, with whatever followed it, and is added again after
    // these parts. Their order is fixed by the ODF schema: common styles, automatic ones, master
    // pages.
    out += "<office:automatic-styles>" + m_pageLayouts + m_master.xml + "</office:automatic-styles>";
    out += "<office:master-styles>" + m_masterPages + "</office:master-styles>";
    out += "</office:document-styles>\n";
    return out;
}

namespace {

// The first band of the wanted kind, or null. The pointer goes into the vector passed in, so that
// must outlive it.
const rtf::HeaderFooter *bandOf(const std::vector<rtf::HeaderFooter> &bands, bool footer, rtf::HeaderFooter::Pages pages)
{
    for (const rtf::HeaderFooter &b : bands)
        if (b.footer == footer && b.pages == pages)
            return &b;
    return nullptr;
}

// Whether two page styles show the same headers and footers.
bool sameBands(const MasterPage &a, const MasterPage &b)
{
    // Compared by the text document they hold and not by the address of the band: each section has
    // a vector of its own, and bands in two of them may share one text.
    const auto text = [](const rtf::HeaderFooter *h) { return h ? h->text.get() : nullptr; };
    return text(a.header) == text(b.header) && text(a.headerLeft) == text(b.headerLeft)
        && text(a.footer) == text(b.footer) && text(a.footerLeft) == text(b.footerLeft)
        && a.headerY == b.headerY && a.footerY == b.footerY;
}

} // namespace

// Picks the bands of a page style. The document's setting for facing pages decides, so m_bands
// must have been read before.
void OdtBuilder::setBands(const std::vector<rtf::HeaderFooter> &bands, MasterPage *m) const
{
    using P = rtf::HeaderFooter;
    // Right-hand pages take the right band, else the one for all; left-hand ones theirs.
    for (const bool footer : {false, true}) {
        // With facing pages and one band for all, main and other are the same band, and the left
        // one is left null. With a right and a left band, both are set. Without facing pages one
        // band serves: the one for all, else the right, else the left.
        const P *all = bandOf(bands, footer, P::All), *right = bandOf(bands, footer, P::Right);
        const P *left = bandOf(bands, footer, P::Left);
        const P *main = m_bands.facingPages ? (right ? right : all) : (all ? all : right ? right : left);
        const P *other = m_bands.facingPages ? (left ? left : all) : nullptr;
        (footer ? m->footer : m->header) = main;
        (footer ? m->footerLeft : m->headerLeft) = other != main ? other : nullptr;
    }
}

// Each later section that starts a page: a page style of its own where its page or its headers
// and footers differ from the one before, and one for its first page when it has a title page.
void OdtBuilder::sections(const MasterPage &standard)
{
    const std::vector<rtf::SectionSetup> setups = rtf::sectionSetups(m_doc);
    // Puts a section's page into a page style, twips to points. A section that gives no page
    // leaves size and margins as they are, but its columns are always set.
    const auto pageOf = [&](const rtf::SectionSetup &s, MasterPage *m) {
        if (s.pageGiven) {
            double w = s.page.paperWidth / 20.0, h = s.page.paperHeight / 20.0;
            // Turned only if the sides are still upright: 612 by 792 becomes 792 by 612, while a
            // size already wider than high stays.
            if (s.page.landscape && w < h)
                std::swap(w, h);
            m->size = QSizeF(w, h);
            m->margins = QMarginsF(s.page.left / 20.0, s.page.top / 20.0, s.page.right / 20.0, s.page.bottom / 20.0);
        }
        m->columns = std::max(1, s.columns);
        m->columnGap = s.columnGap / 20.0;
    };
    if (setups.empty())
        return;
    // The first section describes the pages planned so far, the standard one and the first page's
    // if there is one.
    for (MasterPage &m : m_masters)
        pageOf(setups.front(), &m);
    // The page style in force as the sections go by; each section is compared with it and not with
    // the standard one.
    MasterPage current = m_masters.front();
    for (size_t i = 1; i < setups.size(); ++i) {
        const rtf::SectionSetup &s = setups[i];
        // These don't start a page, and a section at the document's start is covered by the first
        // page styles. Both leave the page style in force unchanged.
        if (s.breakKind == rtf::SectionSetup::Continuous || s.breakKind == rtf::SectionSetup::NewColumn || s.position <= 0)
            continue;
        MasterPage next = standard;
        next.next.clear();
        pageOf(s, &next);
        next.headerY = s.headerY;
        next.footerY = s.footerY;
        // A section without a reading of its bands keeps the standard ones it was copied with.
        if (i < m_sectionBands.size())
            setBands(m_sectionBands[i], &next);
        SectionStart start;
        // A new page style only when something differs. Otherwise the start's master stays empty
        // and the section gets a mere page break, so equal sections share one style.
        if (next.size != current.size || next.margins != current.margins || next.columns != current.columns
            || !sameBands(next, current)) {
            // Numbered from 1 as a reader counts sections: the second one, at index 1, is
            // "Section2".
            next.name = QStringLiteral("Section%1").arg(i + 1);
            next.display = QStringLiteral("Section %1").arg(i + 1);
            m_masters.push_back(next);
            current = next;
            start.master = next.name;
        }
        // A page number can be set only where a page style starts, so here the style is named even
        // if it is the one already in force.
        if (s.restartNumber > 0) {
            start.number = s.restartNumber;
            start.master = current.name;
        }
        // The first page's style is the section's own with other bands, and passes on to it after
        // one page. It takes over as the start's master, while `current` stays the style of the
        // pages that follow, which is what the next section is compared with.
        if (s.titlePage) {
            MasterPage first = current;
            first.name = QStringLiteral("Section%1_20_First").arg(i + 1);
            first.display = QStringLiteral("Section %1 First").arg(i + 1);
            first.next = current.name;
            const std::vector<rtf::HeaderFooter> none;
            const std::vector<rtf::HeaderFooter> &bands = i < m_sectionBands.size() ? m_sectionBands[i] : none;
            first.header = bandOf(bands, false, rtf::HeaderFooter::First);
            first.footer = bandOf(bands, true, rtf::HeaderFooter::First);
            first.headerLeft = first.footerLeft = nullptr;
            m_masters.push_back(first);
            start.master = first.name;
        }
        m_sectionStarts.insert(s.position, start);
    }
}

// Decides the page styles and where they start. It must run before the body is written, which
// takes the pending master page and looks up the section starts, and it must leave the vectors of
// bands alone once page styles point into them.
void OdtBuilder::planPages()
{
    using P = rtf::HeaderFooter;
    m_bands = rtf::pageBands(m_doc);
    // Later sections' headers and footers are told from the first's by their text: all come
    // from one reading.
    if (rtf::sectionSetups(m_doc).size() > 1) {
        m_sectionBands = rtf::sectionBands(m_doc);
        // Done before any page style is made, so that the first section's bands are compared
        // within the same reading as the others'.
        m_bands.bands = m_sectionBands.front();
    }
    // A file that gives no paper is on RTF's own, Letter, as word processors open it.
    const QPageLayout page = pageLayoutFor(m_doc);
    // The page used where nothing else is said. It is also the pattern from which each later
    // section starts.
    MasterPage standard;
    standard.name = QStringLiteral("Standard");
    standard.size = page.fullRect(QPageLayout::Point).size();
    standard.margins = page.margins(QPageLayout::Point);
    standard.headerY = m_bands.headerY;
    standard.footerY = m_bands.footerY;
    setBands(m_bands.bands, &standard);
    if (m_bands.titlePage) {
        // A master page of its own for the first page, followed by the others' (ODF 1.2 has no
        // first-page header).
        MasterPage first = standard;
        first.name = QStringLiteral("First_20_Page");
        first.display = QStringLiteral("First Page");
        first.next = standard.name;
        // Only bands meant for the first page: where there is none, that page stays without,
        // rather than showing the other pages' band.
        first.header = bandOf(m_bands.bands, false, P::First);
        first.footer = bandOf(m_bands.bands, true, P::First);
        first.headerLeft = first.footerLeft = nullptr;
        m_masters.push_back(first);
        // The body's first paragraph or table takes it, which makes the document open with this
        // page.
        m_pendingMaster = first.name;
    }
    // Put in front even when the first page's style is already there, since sections() takes the
    // front element as the style in force.
    m_masters.insert(m_masters.begin(), standard);
    sections(standard);
    if (m_bands.firstPageNumber != 1) {
        // A page number is set where a page style starts.
        m_pageNumber = m_bands.firstPageNumber;
        if (m_pendingMaster.isEmpty())
            m_pendingMaster = standard.name;
    }
}

// Writes a header or footer with the code that writes the body. Another writer, style set and
// source make its text, its styles and its positions separate from the body's; fonts and pictures
// still go into the common lists.
QByteArray OdtBuilder::band(const rtf::HeaderFooter &b)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    Source src = sourceOf(b.text.get());
    QXmlStreamWriter *outerWriter = std::exchange(m_w, &w);
    StyleSet *outerStyles = std::exchange(m_styles, &m_master);
    Source *outerSource = std::exchange(m_src, &src);
    frame(b.text->rootFrame());
    // All three are put back together, as the replaced writer and source are local variables and
    // end with this method.
    m_w = outerWriter;
    m_styles = outerStyles;
    m_src = outerSource;
    return xml;
}

// The height a header or footer takes at the width of the page's text, in points: the reader
// lays it out again, but where it sits on the page must be known beforehand.
double bandHeight(const rtf::HeaderFooter &b, double width)
{
    // The band is const, but the document it holds is not: its margin and text width are changed
    // here and stay so.
    QTextDocument &d = *b.text;
    d.setDocumentMargin(0);
    // The width comes in points and the layout counts in pixels: 468 points are 624 pixels.
    d.setTextWidth(width / 0.75);
    return d.documentLayout()->documentSize().height() * 0.75;
}

// Turns each planned page style into a page layout and a master page. It runs after the body, and
// band() fills the "M" style set and the list of fonts on the way, so both files are put together
// after it.
void OdtBuilder::writeMasterPages()
{
    const auto points = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("pt"); };
    for (const MasterPage &m : m_masters) {
        const QString layout = QStringLiteral("pm%1").arg(&m - m_masters.data() + 1);
        // The width of the text, which the footer's lines are broken at to measure it.
        const double width = m.size.width() - m.margins.left() - m.margins.right();
        QMarginsF margins = m.margins;
        // The body keeps its margins; a header stands at \headery from the top edge and takes
        // the room down to the body's top, growing into the body only when it is taller. A
        // footer's foot stands at \footery from the bottom edge.
        double headerHeight = 0, footerHeight = 0, footerGap = 0;
        if (m.header) {
            // A top margin of 72 and a header at 720 twips give a page margin of 36 and a header
            // of 36 points, so the body still begins at 72. A header set lower than the body's top
            // is held at the margin, with a height of 1.
            margins.setTop(std::min(m.margins.top(), m.headerY / 20.0));
            headerHeight = std::max(1.0, m.margins.top() - margins.top());
        }
        if (m.footer) {
            // The same from below, but the footer gets its measured height and the rest becomes a
            // gap above it: a margin of 72, the footer at 36 and 14 points of text leave a gap of
            // 36 - 14 = 22.
            margins.setBottom(std::min(m.margins.bottom(), m.footerY / 20.0));
            const double room = m.margins.bottom() - margins.bottom();
            footerHeight = std::max(1.0, bandHeight(*m.footer, width));
            footerGap = std::max(0.0, room - footerHeight);
        }
        QByteArray xml;
        {
            QXmlStreamWriter w(&xml);
            w.writeStartElement(QStringLiteral("style:page-layout"));
            w.writeAttribute(QStringLiteral("style:name"), layout);
            // Left bands are shown only if the layout tells left pages from right ones.
            if (m.headerLeft || m.footerLeft)
                w.writeAttribute(QStringLiteral("style:page-usage"), QStringLiteral("mirrored"));
            w.writeStartElement(QStringLiteral("style:page-layout-properties"));
            w.writeAttribute(QStringLiteral("fo:page-width"), points(m.size.width()));
            w.writeAttribute(QStringLiteral("fo:page-height"), points(m.size.height()));
            w.writeAttribute(QStringLiteral("style:print-orientation"),
                             m.size.width() > m.size.height() ? QStringLiteral("landscape") : QStringLiteral("portrait"));
            w.writeAttribute(QStringLiteral("fo:margin-top"), points(margins.top()));
            w.writeAttribute(QStringLiteral("fo:margin-bottom"), points(margins.bottom()));
            w.writeAttribute(QStringLiteral("fo:margin-left"), points(margins.left()));
            w.writeAttribute(QStringLiteral("fo:margin-right"), points(margins.right()));
            // One column is the default and needs no element.
            if (m.columns > 1) {
                w.writeStartElement(QStringLiteral("style:columns"));
                w.writeAttribute(QStringLiteral("fo:column-count"), QString::number(m.columns));
                w.writeAttribute(QStringLiteral("fo:column-gap"), points(m.columnGap));
                w.writeEndElement();
            }
            w.writeEndElement();
            // The height is a least one, so a taller band can still grow, and the spacing is
            // fixed, so the gap is not eaten up when it does.
            const auto bandStyle = [&](const char *element, double height, const char *gapSide, double gap) {
                w.writeStartElement(QLatin1String(element));
                w.writeEmptyElement(QStringLiteral("style:header-footer-properties"));
                w.writeAttribute(QStringLiteral("fo:min-height"), points(height));
                w.writeAttribute(QLatin1String(gapSide), points(gap));
                w.writeAttribute(QStringLiteral("style:dynamic-spacing"), QStringLiteral("false"));
                w.writeEndElement();
            };
            // Given only for bands that exist: a style without its band would keep room on the
            // page for nothing.
            if (m.header)
                bandStyle("style:header-style", headerHeight, "fo:margin-bottom", 0);
            if (m.footer)
                bandStyle("style:footer-style", footerHeight, "fo:margin-top", footerGap);
            w.writeEndElement();
        }
        m_pageLayouts += xml;
        xml.clear();
        {
            QXmlStreamWriter w(&xml);
            w.writeStartElement(QStringLiteral("style:master-page"));
            w.writeAttribute(QStringLiteral("style:name"), m.name);
            if (!m.display.isEmpty())
                w.writeAttribute(QStringLiteral("style:display-name"), m.display);
            w.writeAttribute(QStringLiteral("style:page-layout-name"), layout);
            if (!m.next.isEmpty())
                w.writeAttribute(QStringLiteral("style:next-style-name"), m.next);
            w.writeCharacters(QString());  // the start tag closed before the bands go in
        }
        // Written in the order the ODF schema asks for, a left band right after its main one.
        const std::pair<const char *, const rtf::HeaderFooter *> bands[] = {
            {"style:header", m.header}, {"style:header-left", m.headerLeft},
            {"style:footer", m.footer}, {"style:footer-left", m.footerLeft}};
        for (const auto &[element, b] : bands) {
            if (!b)
                continue;
            // Joined as text, since band() hands back finished XML that the writer would escape.
            xml += '<' + QByteArray(element) + '>' + band(*b) + "</" + QByteArray(element) + '>';
        }
        xml += "</style:master-page>";
        m_masterPages += xml;
    }
}

// Runs the steps in the order they depend on each other: pages planned, lookups filled, body
// written, headers and footers written, then the files that list what was found, and last the
// archive.
QByteArray OdtBuilder::package()
{
    // Line breaks and indents added for the eye would become white space inside paragraphs.
    m_w->setAutoFormatting(false);
    planPages();
    // Stored in the member first, as the map takes the addresses of its elements.
    m_notes = rtf::notes(m_doc);
    for (const rtf::Note &n : m_notes)
        m_root.notes.emplace(n.position, &n);
    for (const rtf::FieldResult &f : rtf::fieldResults(m_doc))
        m_root.fields.insert(f.position, f);
    m_root.doc = &m_doc;
    for (const rtf::TableRows &t : rtf::tableRows(m_doc))
        m_headerRows.insert(t.position, t.headerRows);
    // The first bookmark of a name wins, and later ones are left out.
    QSet<QString> named;  // a name is a bookmark's once
    for (const rtf::Bookmark &b : rtf::bookmarks(m_doc)) {
        if (named.contains(b.name))
            continue;
        named.insert(b.name);
        // A bookmark without a range becomes a single point; a pair of start and end marks is used
        // only where there is text between them.
        if (b.end <= b.start) {
            m_root.points.insert(b.start, b.name);
        } else {
            m_root.starts.insert(b.start, b.name);
            m_root.ends.insert(b.end, b.name);
        }
    }
    // Needed by the walk that follows: without them a box's paragraphs would be written as
    // ordinary text.
    m_boxes = rtf::textBoxes(m_doc);
    m_styleNames = rtf::paragraphStyleNames(m_doc);
    frame(m_doc.rootFrame());
    // A box waits for the next paragraph outside it, and after the last one there is none to come.
    if (!m_pendingBoxes.empty()) {
        // Boxes after the last paragraph: one of their own holds them.
        m_w->writeStartElement(QStringLiteral("text:p"));
        for (const rtf::TextBox *box : std::exchange(m_pendingBoxes, {}))
            textBox(*box);
        m_w->writeEndElement();
    }
    // Before content(), although this goes into styles.xml: a font that only a header uses is in
    // the common list of fonts as well.
    writeMasterPages();
    const QByteArray contentXml = content();
    const QByteArray stylesXml = styles();

    QByteArray meta;
    QXmlStreamWriter mw(&meta);
    startDocument(mw, "office:document-meta");
    mw.writeStartElement(QStringLiteral("office:meta"));
    mw.writeTextElement(QStringLiteral("meta:generator"), QStringLiteral("wrenpad-rtf"));
    mw.writeEndElement();
    mw.writeEndDocument();

    QByteArray manifest;
    QXmlStreamWriter w(&manifest);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("manifest:manifest"));
    w.writeAttribute(QStringLiteral("xmlns:manifest"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
    w.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    // One line of the manifest; the package itself, "/", also gives the version.
    auto entry = [&w](const QString &path, const QString &type) {
        w.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        w.writeAttribute(QStringLiteral("manifest:full-path"), path);
        if (path == QLatin1String("/"))
            w.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        w.writeAttribute(QStringLiteral("manifest:media-type"), type);
    };
    entry(QStringLiteral("/"), QLatin1String(OdtMime));
    for (const char *f : {"content.xml", "styles.xml", "meta.xml"})
        entry(QLatin1String(f), QStringLiteral("text/xml"));
    // The type follows from the ending that image() gave the path, which is one of three.
    for (const auto &[path, data] : std::as_const(m_pictures))
        entry(path, path.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                  : path.endsWith(QLatin1String(".wmf"))  ? QStringLiteral("image/x-wmf")
                                                          : QStringLiteral("image/x-emf"));
    w.writeEndElement();
    w.writeEndDocument();

    StoredZip zip;
    // First in the archive, so that its bytes stand at a fixed place near the front, where the
    // type can be read without unpacking.
    zip.add("mimetype", OdtMime);
    zip.add("content.xml", contentXml);
    zip.add("styles.xml", stylesXml);
    zip.add("meta.xml", meta);
    for (const auto &[path, data] : std::as_const(m_pictures))
        zip.add(path.toUtf8(), data);
    // Neither the manifest itself nor the mimetype entry is listed in the manifest.
    zip.add("META-INF/manifest.xml", manifest);
    return zip.finish();
}

} // namespace

// A new builder for each call, so nothing is carried over from one document to the next.
QByteArray odtPackage(const QTextDocument &doc)
{
    return OdtBuilder(doc).package();
}

} // namespace converter
