// The RTF reader: tokens in, QTextDocument content out through one QTextCursor.
#include "RtfCodePages.h"
#include "RtfCodec.h"
#include "RtfInternal.h"
#include "RtfTokenizer.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtf {
namespace {

// One value per meaning, not per spelling: "striked" shares K_strike with "strike", and "chcbpat"
// shares K_cb with "cb". K_skipdest and K_rawdest stand for whole families of destination words
// that get the same treatment. K_none is what an unknown word turns into, and it doubles as the
// default of an empty index slot.
enum Kw : int {
    K_none,
    // header and code pages
    K_ansi, K_mac, K_pc, K_pca, K_ansicpg, K_deff, K_uc, K_u, K_upr, K_ud,
    K_fonttbl, K_f, K_fcharset, K_cpg, K_colortbl, K_red, K_green, K_blue,
    // destinations
    K_skipdest, K_rawdest, K_info, K_footnote, K_chftn,
    // breaks and special characters
    K_par, K_line, K_tab, K_page, K_sect, K_pagebb,
    K_emdash, K_endash, K_bullet, K_lquote, K_rquote, K_ldblquote, K_rdblquote, K_emspace,
    K_enspace, K_qmspace, K_zwj, K_zwnj, K_ltrmark, K_rtlmark,
    // character formatting
    K_plain, K_b, K_i, K_ul, K_ulnone, K_strike, K_super, K_sub, K_nosupersub, K_fs, K_cf,
    K_cb, K_highlight, K_v, K_caps, K_scaps, K_up, K_dn, K_ab, K_ai, K_afs, K_loch, K_hich, K_dbch,
    // paragraph formatting
    K_pard, K_ql, K_qc, K_qr, K_qj, K_li, K_ri, K_fi, K_sb, K_sa, K_sl, K_slmult, K_tx, K_tb,
    K_tqr, K_tqc, K_tqdec, K_rtlpar, K_ltrpar,
    // tables
    K_trowd, K_cellx, K_clmgf, K_clmrg, K_clvmgf, K_clvmrg, K_intbl, K_itap, K_cell, K_row, K_nestcell, K_nestrow, K_nesttableprops,
    // lists
    K_listtable, K_list, K_listlevel, K_levelnfc, K_levelstartat, K_listid, K_listoverridetable,
    K_listoverride, K_ls, K_ilvl, K_listtext, K_pn, K_pnlvlblt, K_pnlvlbody, K_pndec, K_pnucltr,
    K_pnlcltr, K_pnucrm, K_pnlcrm,
    // pictures, fields, objects
    K_pict, K_shppict, K_pngblip, K_jpegblip, K_otherblip, K_picw, K_pich, K_picwgoal, K_pichgoal,
    K_picscalex, K_picscaley, K_field, K_fldinst, K_fldrslt, K_result,
    K_shp, K_shpinst, K_shptxt, K_shprslt,
};

// The one place where a word gets its meaning. A new word needs an entry here and a case in
// handleWord under the destination where it should work.
const std::unordered_map<std::string_view, int> &keywords()
{
    // Built on the first call and kept until the program ends. The keys are views of string
    // literals, so KeywordIndex can hold on to their raw pointers.
    static const std::unordered_map<std::string_view, int> table = [] {
        std::unordered_map<std::string_view, int> t = {
            {"ansi", K_ansi}, {"mac", K_mac}, {"pc", K_pc}, {"pca", K_pca}, {"ansicpg", K_ansicpg},
            {"deff", K_deff}, {"uc", K_uc}, {"u", K_u}, {"upr", K_upr}, {"ud", K_ud},
            {"fonttbl", K_fonttbl}, {"f", K_f}, {"fcharset", K_fcharset}, {"cpg", K_cpg},
            {"colortbl", K_colortbl}, {"red", K_red}, {"green", K_green}, {"blue", K_blue},
            {"info", K_info}, {"footnote", K_footnote}, {"chftn", K_chftn},
            {"par", K_par}, {"line", K_line}, {"tab", K_tab}, {"page", K_page}, {"sect", K_sect},
            {"pagebb", K_pagebb}, {"emdash", K_emdash}, {"endash", K_endash}, {"bullet", K_bullet},
            {"lquote", K_lquote}, {"rquote", K_rquote}, {"ldblquote", K_ldblquote},
            {"rdblquote", K_rdblquote}, {"emspace", K_emspace}, {"enspace", K_enspace},
            {"qmspace", K_qmspace}, {"zwj", K_zwj}, {"zwnj", K_zwnj}, {"ltrmark", K_ltrmark},
            {"rtlmark", K_rtlmark},
            {"plain", K_plain}, {"b", K_b}, {"i", K_i}, {"ul", K_ul}, {"ulnone", K_ulnone},
            {"strike", K_strike}, {"striked", K_strike}, {"super", K_super}, {"sub", K_sub},
            {"nosupersub", K_nosupersub}, {"fs", K_fs}, {"cf", K_cf}, {"cb", K_cb},
            {"chcbpat", K_cb}, {"highlight", K_highlight}, {"v", K_v}, {"webhidden", K_v},
            {"caps", K_caps}, {"scaps", K_scaps}, {"up", K_up}, {"dn", K_dn},
            {"ab", K_ab}, {"ai", K_ai}, {"afs", K_afs}, {"loch", K_loch}, {"hich", K_hich},
            {"dbch", K_dbch},
            {"pard", K_pard}, {"ql", K_ql}, {"qc", K_qc}, {"qr", K_qr}, {"qj", K_qj}, {"qd", K_qj},
            {"li", K_li}, {"lin", K_li}, {"ri", K_ri}, {"rin", K_ri}, {"fi", K_fi}, {"sb", K_sb},
            {"sa", K_sa}, {"sl", K_sl}, {"slmult", K_slmult}, {"tx", K_tx}, {"tb", K_tb},
            {"tqr", K_tqr}, {"tqc", K_tqc}, {"tqdec", K_tqdec}, {"rtlpar", K_rtlpar},
            {"ltrpar", K_ltrpar},
            {"trowd", K_trowd}, {"cellx", K_cellx}, {"clmgf", K_clmgf}, {"clmrg", K_clmrg},
            {"clvmgf", K_clvmgf}, {"clvmrg", K_clvmrg}, {"intbl", K_intbl}, {"itap", K_itap},
            {"cell", K_cell}, {"row", K_row}, {"nestcell", K_nestcell}, {"nestrow", K_nestrow},
            {"nesttableprops", K_nesttableprops},
            {"listtable", K_listtable}, {"list", K_list}, {"listlevel", K_listlevel},
            {"levelnfc", K_levelnfc}, {"levelnfcn", K_levelnfc}, {"levelstartat", K_levelstartat},
            {"listid", K_listid}, {"listoverridetable", K_listoverridetable},
            {"listoverride", K_listoverride}, {"ls", K_ls}, {"ilvl", K_ilvl},
            {"listtext", K_listtext}, {"pntext", K_listtext}, {"pn", K_pn},
            {"pnlvlblt", K_pnlvlblt}, {"pnlvlbody", K_pnlvlbody}, {"pndec", K_pndec},
            {"pnucltr", K_pnucltr}, {"pnlcltr", K_pnlcltr}, {"pnucrm", K_pnucrm},
            {"pnlcrm", K_pnlcrm},
            {"pict", K_pict}, {"shppict", K_shppict}, {"pngblip", K_pngblip},
            {"jpegblip", K_jpegblip}, {"emfblip", K_otherblip}, {"wmetafile", K_otherblip},
            {"macpict", K_otherblip}, {"dibitmap", K_otherblip}, {"wbitmap", K_otherblip},
            {"pmmetafile", K_otherblip}, {"picw", K_picw}, {"pich", K_pich},
            {"picwgoal", K_picwgoal}, {"pichgoal", K_pichgoal}, {"picscalex", K_picscalex},
            {"picscaley", K_picscaley}, {"field", K_field}, {"fldinst", K_fldinst},
            {"fldrslt", K_fldrslt}, {"result", K_result},
            {"shp", K_shp}, {"shpinst", K_shpinst}, {"shptxt", K_shptxt}, {"shprslt", K_shprslt},
        };
        // CharState knows underline just as on or off, so these styles fold into K_ul and are
        // shown as a plain underline. emplace leaves an existing entry alone, so a word listed
        // twice keeps its first meaning.
        for (const char *w : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                              "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                              "ululdbwave", "ulw", "ulwave"})
            t.emplace(w, K_ul);
        // Headers and footers are not shown in the body. For a whole document handleWord keeps
        // their markup through keepRaw; in a paste they are skipped.
        for (const char *w : {"header", "headerl", "headerr", "headerf", "footer", "footerl",
                              "footerr", "footerf"})
            t.emplace(w, K_rawdest);
        // Destinations whose content is never shown.
        for (const char *w :
             {"stylesheet", "xe", "tc", "tcn", "txe", "rxe", "bkmkstart", "bkmkend", "atnid",
              "atnauthor", "annotation", "atrfstart", "atrfend", "atnref", "atndate", "atnicn",
              "atnparent", "atntime", "comment", "doccomm", "fldtype", "falt", "panose", "ftnsep",
              "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "revtbl", "listpicture",
              "objdata", "objclass", "objname", "objalias", "objsect", "objitem", "objtopic",
              "blipuid", "leveltext", "levelnumbers", "listname", "nonshppict", "nonesttables",
              "filetbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
              "datastore", "latentstyles", "pgdsctbl", "mmathPr", "pntxta", "pntxtb",
              "private", "template", "userprops", "docvar", "fldtitle", "background", "pnseclvl",
              "protusertbl", "wgrffmtfilter", "pgptbl", "do", "picprop", "sp", "sn", "sv",
              "author", "operator", "title", "subject", "keywords", "company", "buptim",
              "creatim", "printim", "revtim", "hlinkbase", "category", "manager",
              "expandedcolortbl", "htmltag", "mhtmltag", "formfield", "datafield", "xmlattrname",
              "xmlattrvalue", "pxe", "ebcstart", "ebcend", "oldcprops", "oldpprops", "oldsprops",
              "oldtprops", "fchars", "lchars", "mmath", "factoidname", "ftnalt", "bookmark"})
            t.emplace(w, K_skipdest);
        return t;
    }();
    return table;
}

// The keyword table as open addressing over a small array: one hash and usually one compare
// per control word, which matters at a few hundred thousand words per megabyte.
class KeywordIndex {
public:
    // Fills the slots by linear probing: a name whose slot is taken moves on to the next free one,
    // wrapping at the end. The names come from a map and are therefore distinct, so no check for
    // duplicates is made.
    KeywordIndex()
    {
        for (const auto &[name, kw] : keywords()) {
            // Masking with Size - 1 picks a slot only because Size is a power of two.
            size_t i = hash(name.data(), name.size()) & (Size - 1);
            while (m_slots[i].name)
                i = (i + 1) & (Size - 1);
            m_slots[i] = Slot{name.data(), int(name.size()), kw};
        }
    }
    // Probes from the word's home slot until it meets the word or an empty slot. An empty slot
    // proves the word absent because entries are never removed, so no gap can open in front of a
    // stored name.
    int find(const char *name, qsizetype len) const
    {
        size_t i = hash(name, size_t(len)) & (Size - 1);
        for (;;) {
            const Slot &slot = m_slots[i];
            if (!slot.name)
                return K_none;
            // The length is compared first, so memcmp stays inside both strings and "par" cannot
            // match the start of "pard". The name from the token is taken with its length and
            // needs no terminating zero.
            if (slot.len == len && std::memcmp(slot.name, name, size_t(len)) == 0)
                return slot.kw;
            i = (i + 1) & (Size - 1);
        }
    }

private:
    // Must stay a power of two for the masking, and larger than the number of keywords: with no
    // empty slot left, find() would not end for an unknown word.
    static constexpr size_t Size = 2048;  // well over twice the keywords
    // 32-bit FNV-1a. The constructor and find() must use the same function, or stored words would
    // be looked for in the wrong slots.
    static size_t hash(const char *p, size_t n)
    {
        uint32_t h = 2166136261u;
        for (size_t k = 0; k < n; ++k)
            h = (h ^ uchar(p[k])) * 16777619u;
        return h;
    }
    // A null name marks a free slot; the other two fields mean something only when name is set.
    struct Slot {
        const char *name = nullptr;
        int len = 0;
        int kw = K_none;
    };
    std::array<Slot, Size> m_slots{};
};

// Built on first use from keywords() and then shared, read-only, by the readers of all threads.
// Initialisation of a function-local static is thread-safe in C++.
const KeywordIndex &keywordIndex()
{
    static const KeywordIndex index;
    return index;
}

// All fields are int so that the struct compares and hashes as plain bytes.
struct CharState {
    // On/off values apart from valign, which is 0 for the baseline, 1 for superscript and 2 for
    // subscript.
    int bold = 0, italic = 0, underline = 0, strike = 0, hidden = 0, valign = 0;
    // font is the \f number, -1 while none is given. fs counts half points, so 24 is 12 pt. fg and
    // bg index the colour table and link indexes m_links; in those three 0 means none.
    int font = -1, fs = 24, fg = 0, bg = 0, link = 0;
    int caps = 0;  // 1 all capitals, 2 small capitals
    // Double-byte runs (\dbch) take the associated \ab \ai \afs given while \dbch is on
    // (how LibreOffice writes East Asian formatting); -1: not given, the plain ones apply.
    int dbch = 0, abold = -1, aitalic = -1, afs = -1;
    // Comparing raw bytes works only while the struct has no padding. A bool or char field would
    // bring padding bytes of unknown content, and equal states could then compare as different.
    bool operator==(const CharState &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
// Hashes the same bytes that operator== compares, so equal states have equal hashes, which QHash
// depends on.
size_t qHash(const CharState &s, size_t seed = 0) { return qHashBits(&s, sizeof s, seed); }

// A stop position in twips. The type is used directly as an index into the tab type table in
// blockFormat, so the two orders must agree.
struct TabStop {
    int pos = 0;
    int type = 0;  // 0 left, 1 right, 2 centre, 3 decimal
    bool operator==(const TabStop &o) const { return pos == o.pos && type == o.type; }
};

// The paragraph settings in force in a group. They are copied into inner groups, restored when
// those close, and put back to these defaults by \pard.
struct ParaState {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justified
    // Measures in twips, 1/1440 inch. The sign of sl matters: positive is a minimum or a multiple,
    // negative an exact height, 0 means no line height is set.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false, intbl = false, pagebb = false, rtl = false;
    int itap = -1;  // -1: not given
    int ls = 0, ilvl = 0;
    int pnKind = 0;  // legacy numbering: 0 none, 1 bullet, 2 numbered
    // 0 decimal, 1 upper roman, 2 lower roman, 3 upper letters, 4 lower letters; set by the \pn
    // words and read in listFor.
    int pnStyle = 0;
    // Identifies the \pn group the numbering came from. Paragraphs that inherit the same serial
    // can go on in one list; a new \pn group gets a new serial.
    int pnSerial = 0;
    // Alignment words come before the position they belong to: \tqr\tx1440 makes a right tab at
    // 1440. The value is held here until the \tx and then goes back to 0.
    int nextTabType = 0;
    std::vector<TabStop> tabs;
    // Tells whether the block format already set can stay. Table level and list fields are not
    // compared, so states that differ just there count as alike.
    bool sameLook(const ParaState &o) const
    {
        return align == o.align && li == o.li && ri == o.ri && fi == o.fi && sb == o.sb
            && sa == o.sa && sl == o.sl && slmult == o.slmult && pagebb == o.pagebb
            && rtl == o.rtl && tabs == o.tabs;
    }
};

// Where the content of a group goes. An inner group inherits the value, and the brace that closes
// a group brings back the one outside it. Drop means that content is still tokenized but thrown
// away.
enum class Dest : uint8_t {
    Body, FontTable, ColorTable, FieldInst, Pict, ListTable, ListOverrideTable, Pn, Drop, ListText
};

// Bits for work that closeGroup must finish when a group ends. They sit on the group that opened
// the destination and are cleared in the copies made for inner groups, so the work is done once.
enum Owns : uint8_t {
    OwnsNothing = 0, OwnsPict = 1, OwnsField = 2, OwnsListText = 4, OwnsNestProps = 8, OwnsPn = 16,
    OwnsFontEntry = 32,
};

// One entry per open brace. It starts as a copy of the group around it, which is how RTF
// properties are inherited, and popping it restores the outer state with no undo step.
struct Group {
    CharState chr;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Body;
    Dest outerDest = Dest::Body;  // what \ud returns to inside \upr
    uint8_t owns = OwnsNothing;
    // Set by \* at the start of the group and cleared by the first word, which decides whether the
    // group is skipped.
    bool star = false;
    bool first = true;  // no token seen in the group yet
    bool nestProps = false;
    // Inside a shape's instructions; from its text on, the table level the shape sits at
    // (a text box's own \pard\itap0 must not end the table around it).
    bool shapeInst = false;
    // -1 outside the text of a shape. Once it is set, the words for rows and table levels are
    // ignored in this group and in those inside it.
    int shapeLevel = -1;
    // Offset of the opening brace in the input; keepRaw and finishPict cut the group's original
    // bytes out from here.
    qsizetype start = 0;
};

struct FontDef {
    QString name;
    // -1 when the entry has no \fcharset.
    int charset = -1;
    // 0 when neither \cpg nor a charset gave one; text in this font is then decoded with m_ansiCp.
    int codePage = 0;
    QByteArray nameBytes;
};

// One level of a list definition: its number format and its indent. An li of -1 means none was
// given, and listFor then derives the indent from the level number.
struct ListLevelDef {
    int nfc = 0;
    int li = -1;
};

// A list from the list table. Paragraphs don't name its id directly: their \ls number leads to the
// id through m_overrides.
struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

// How a cell joins its neighbours: the first of a horizontal or vertical run of merged cells,
// or one merged into the cell before it or above it.
enum CellMerge : uint8_t { MergeFirst = 1, MergeInto = 2, VMergeFirst = 4, VMergeInto = 8 };

// State of one open table. m_tables holds one for each nesting level, the outermost first, so the
// table at level n is entry n - 1.
struct TableCtx {
    QTextTable *table = nullptr;
    // The cell to fill next, counted as cells of the input. With a grid in use col is not a table
    // column; cellColumn does the conversion.
    int row = 0, col = 0;
    // False from the end of a cell or row until content needs the next cell. Moving that late
    // means the last \cell of a row doesn't create a cell that is never filled.
    bool positioned = true;
    int usedRows = 1;  // rows the input reached; the table grows ahead of them
    std::vector<std::vector<uint8_t>> merges;  // per row, per column; applied when the table ends
    // A top-level table's column boundaries, the union of its rows' \cellx: a cell wider than
    // a column of another row spans columns. Empty: cells take columns in order.
    std::vector<int> grid;
    // Parallel and inclusive: cell k covers columns cellStart[k] to cellEnd[k]. layoutRow rebuilds
    // them when a row starts.
    std::vector<int> cellStart, cellEnd;  // the columns of the current row's cells
};

// What the open picture group has given so far. The goal sizes are in twips and the scales in
// percent.
struct PictState {
    int kind = 0;  // 1 png, 2 jpeg, 3 other
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    // The first hex digit of a byte whose second digit has not come yet, or -1. Kept here because
    // a pair may be split between two tokens.
    int nibble = -1;
};

// One open field. Fields nest, so they are kept on a stack and text of an instruction goes to the
// innermost one.
struct FieldState {
    QString inst;
    // The value of m_shown when the result group began, or -1 when there was none. If m_shown is
    // unchanged at the end of the field, the result was empty.
    qint64 resultMark = -1;  // characters shown when the result began
};

// The base text of a ruby annotation written as an EQ field with an empty result, as in
// EQ \* jc3 \* hps12 \o\al(\s\up 11(ruby),base); empty for any other field.
static QString rubyBase(const QString &inst)
{
    const QString s = inst.trimmed();
    if (!s.startsWith(QLatin1String("EQ"), Qt::CaseInsensitive))
        return QString();
    // Finds the overstrike switch and then the first parenthesis after it, so that switches in
    // between, such as \al, are passed over.
    const int o = s.indexOf(QLatin1String("\\o"));
    const int open = o < 0 ? -1 : s.indexOf(QLatin1Char('('), o);
    if (open < 0)
        return QString();
    QStringList args;
    QString arg;
    int depth = 0;
    bool closed = false;
    for (int i = open + 1; i < s.size() && !closed; ++i) {
        const QChar c = s[i];
        // An escaped parenthesis, comma or backslash is plain text: it loses its backslash and
        // neither splits arguments nor changes the depth.
        if (c == QLatin1Char('\\') && i + 1 < s.size()
            && QStringLiteral("(),\\").contains(s[i + 1])) {
            arg.append(s[++i]);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0) {
                args.append(arg);
                closed = true;
                continue;
            }
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args.append(arg);
            arg.clear();
            continue;
        }
        arg.append(c);
    }
    // Without the closing parenthesis or a second argument this is no ruby field, and the caller
    // shows nothing for it.
    if (!closed || args.size() < 2)
        return QString();
    bool ruby = false;
    QString base;
    // The raised argument proves that this is ruby; the last argument that does not start with a
    // backslash is the base text. Both are needed for a result.
    for (const QString &a : std::as_const(args)) {
        const QString t = a.trimmed();
        if (t.startsWith(QLatin1String("\\s\\up"), Qt::CaseInsensitive))
            ruby = true;
        else if (!t.startsWith(QLatin1Char('\\')))
            base = t;
    }
    return ruby ? base : QString();
}

// Deepest table level. paraLevel clamps to it, and the row definition vectors have one entry more
// so that levels 1 to 32 index them directly.
constexpr int MaxTableDepth = 32;
// Real documents nest a few thousand groups at most (Outlook's HTML wrapping). Deeper groups
// share the state of the deepest real one and are only counted, so memory follows the
// document rather than its count of braces.
constexpr qsizetype MaxGroupDepth = 10000;

// Converters are costly to open: one set per thread serves every read.
CodePageDecoder &sharedDecoder()
{
    // A Reader keeps a reference to the decoder of the thread that created it, so it must also run
    // on that thread.
    static thread_local CodePageDecoder decoder;
    return decoder;
}
// 64 << 20, or 67108864 bytes of decoded picture data. A \bin payload that would go past it is
// left out whole; hex digits are refused once the data has reached it.
constexpr qsizetype MaxPictBytes = qsizetype(64) << 20;

// Turns one input into edits at one cursor. run() pulls tokens; braces push and pop Group entries,
// words change the top entry or act on the document, and bytes collect in m_bytes. From there text
// is decoded into m_run and written by flushRun. Two orders hold throughout: bytes are decoded
// before a word or brace can change the font, and the run is written before the cursor moves or
// its position is read. Nothing is reset after a read, so each input needs its own Reader.
class Reader {
public:
    // whole is true when a complete document is read and false for a paste at the cursor, where
    // the formats and lists around the cursor must be respected.
    Reader(QByteArrayView bytes, QTextDocument *doc, QTextCursor cursor, bool whole)
        : m_tok(bytes), m_doc(doc), m_cur(cursor), m_whole(whole)
    {
        m_groups.reserve(64);
        // The root entry stands for the space outside the braces. It is never popped, so g() is
        // valid at any time, and a size of 1 means that no group is open.
        m_groups.emplace_back();
    }
    Status run();
    QTextCursor cursor() const { return m_cur; }

private:
    // The innermost group. The reference points into a vector: a push or pop makes it invalid, so
    // fetch it again after opening, closing or skipping a group.
    Group &g() { return m_groups.back(); }
    void handleWord(const Token &t, bool first);
    const ParaState &bodyPara() const;
    void handleSymbol(char c);
    void handleBytes(QByteArrayView bytes);
    void flushBytes();
    void appendUnit(char16_t u);
    void deliver(QStringView s);
    void bodyText(QStringView s);
    void resolveHigh();
    int codePage();

    void openGroup(const Token &t);
    void closeGroup();
    void beginDest(Dest d) { g().dest = d; }
    void skipGroup();
    void keepRaw(QByteArray *target);

    void flushRun();
    void ensureContext();
    int paraLevel(const ParaState &p) const;
    void setLevel(int level);
    void positionCell();
    void endParagraph(bool pageBreak);
    void endCell(int level);
    void endRow(int level);
    void applyWidths(TableCtx &ctx, int level);
    static void applyMerges(TableCtx &ctx);
    void layoutRow(TableCtx &ctx);
    static int cellColumn(const TableCtx &ctx, int cell);
    void finishParagraphFormat(const ParaState &p);
    // Returns a copy, so callers can add properties of their own without changing the shared
    // entry.
    QTextCharFormat charFormat(const CharState &s) { return m_formatList[size_t(formatId(s))]; }
    int formatId(const CharState &s);
    QTextCharFormat buildFormat(const CharState &s);
    CharState normalized(const CharState &s);
    QTextBlockFormat blockFormat(const ParaState &p) const;
    QTextList *listFor(const ParaState &p);
    void removeListText();
    void insertSpecial(const QString &text, const QTextCharFormat &fmt);
    void finishPict();
    void finishFontEntry();
    QString linkFrom(const QString &inst) const;

    Tokenizer m_tok;
    QTextDocument *m_doc;
    QTextCursor m_cur;
    bool m_whole;
    std::vector<Group> m_groups;
    bool m_rootClosed = false;

    // Text not yet decoded, and its code page.
    QByteArray m_bytes;
    // Scratch space for decoded text that can't go straight into the run.
    QString m_text;
    CodePageDecoder &m_decoder = sharedDecoder();
    // Applies to everything in m_bytes; handleBytes flushes before it lets a different code page
    // in.
    int m_bytesCp = 1252;
    int m_skip = 0;
    // A high surrogate waiting for its low half; 0 when there is none.
    char16_t m_high = 0;

    // The run being gathered and its character state.
    QString m_run;
    // Character states map to distinct formats: states that look the same share one run.
    int m_runId = -1;
    // Two steps lead from a state to its format id: this map takes the state as written, m_normIds
    // the normalized one. Several entries here may give the same id.
    QHash<CharState, int> m_stateIds;
    QHash<CharState, int> m_normIds;
    QHash<QRgb, int> m_canonColors;
    // For each colour number the first number with the same RGB value, or 0 for an entry without a
    // valid colour.
    std::vector<int> m_canonColorIndex;
    // Size of the colour table the map above was built for. The initial value matches no real
    // size, so the first use builds it.
    size_t m_canonColorsFor = size_t(-1);
    QHash<QString, int> m_canonFonts;
    // The version goes up whenever a font entry is stored; normalized() rebuilds its font map when
    // the two differ.
    int m_fontVersion = 0, m_canonFontsFor = -1;
    // The index is the format id. Entries are only added, so an id stays good for the whole read.
    std::vector<QTextCharFormat> m_formatList;
    // The last lookup, remembered because text mostly arrives in long stretches with one state;
    // formatId then answers without hashing.
    CharState m_lastState;
    int m_lastId = -1;

    // Code page of text whose font doesn't set one, from \ansi, \mac, \pc, \pca or \ansicpg.
    int m_ansiCp = 1252;
    int m_deff = 0;
    std::unordered_map<int, FontDef> m_fonts;
    // Font numbers in the order of their first definition, which the unordered m_fonts can't give.
    std::vector<int> m_fontOrder;
    // The \f number of the font table entry being read, -1 between entries.
    int m_fontEntry = -1;
    FontDef m_fontDef;
    QString m_fontText;
    std::vector<QColor> m_colors;
    // Components of the colour being read, -1 while not given. If the semicolon finds none of them
    // set, the entry is the automatic colour.
    int m_red = -1, m_green = -1, m_blue = -1;
    // Starts with one empty entry, so that index 0 can mean no link in CharState.
    QStringList m_links{QString()};

    // Paragraph and table structure.
    bool m_pendingBreak = false;
    // Set by \page; the next block that ensureContext makes gets the page break.
    bool m_pageBreakNext = false;
    bool m_blockPageBreak = false;  // the current block was made after a page break
    bool m_brokeAny = false;
    // Tells run() whether the last block holds anything that still needs its paragraph format.
    bool m_blockHasContent = false;
    // The paragraph state last applied to the current block. finishParagraphFormat compares
    // against it to avoid setting the same format again.
    ParaState m_blockState;
    std::vector<TableCtx> m_tables;
    std::vector<std::vector<int>> m_rowDefs = std::vector<std::vector<int>>(MaxTableDepth + 1);
    std::vector<std::vector<uint8_t>> m_rowMerges =
        std::vector<std::vector<uint8_t>>(MaxTableDepth + 1);
    uint8_t m_cellMerge = 0;  // merge words seen before the next \cellx
    // Document positions and block number of the number text from a \listtext group, -1 when there
    // is none. removeListText deletes that range once a real list draws the number.
    int m_listTextStart = -1, m_listTextEnd = -1, m_listTextBlock = -1;

    // Lists.
    std::vector<ListDef> m_listDefs;
    std::unordered_map<int, size_t> m_listIndex;
    size_t m_listIndexFor = 0;
    std::unordered_map<int, int> m_overrides;  // \ls -> list id
    // Keyed by \ls number and level, see listFor.
    std::unordered_map<long long, QTextList *> m_lists;
    int m_pnSerial = 0;
    QTextList *m_pnList = nullptr;
    int m_pnListSerial = -1;
    // Serial of the \pn numbering of the last finished paragraph, -1 if it had none. A plain
    // paragraph in between thus starts a new list.
    int m_lastBlockPn = -1;

    PictState m_pict;
    std::vector<FieldState> m_fields;
    // A measure of whether something was shown: it is compared at the two ends of a field result.
    qint64 m_shown = 0;  // characters given to the body so far
    int m_footnotes = 0;
    bool m_shapeTextShown = false;
    // Position of a footnote mark just written by \chftn, -1 as soon as other text follows. A
    // footnote group that comes right after it attaches to the mark.
    int m_markerPos = -1;
    QByteArray m_info, m_sections;
    bool m_keptRaw = false;
    int m_extraDepth = 0;  // groups open beyond MaxGroupDepth
    // Paragraph state of the outermost group, saved when it closes. run() finishes the last
    // paragraph after the groups are gone and has no other source for it.
    ParaState m_finalPara;
    QTextBlockFormat m_tailFormat;
    // Guarded pointers, because Qt deletes a list when its last block leaves it, and the edits of
    // this read can cause that.
    QPointer<QTextList> m_tailList, m_headList;
};

// Reads the tokens to the end, then finishes what is still open in a fixed order: undecoded bytes,
// a lone surrogate, open groups, the run, the last paragraph, and at last the tables.
Status Reader::run()
{
    // Makes the read a single undo step. The matching endEditBlock is at the end, so an early
    // return in between would leave the block open.
    m_cur.beginEditBlock();
    if (!m_whole) {
        // The paragraph the paste ends in keeps its own format.
        QTextCursor end(m_cur);
        end.setPosition(m_cur.selectionEnd());
        // Must be taken before the selection is removed, since the removal joins the first and
        // last paragraphs into one.
        m_tailFormat = end.blockFormat();
        m_tailList = end.block().textList();
        QTextCursor start(m_cur);
        start.setPosition(m_cur.selectionStart());
        m_headList = start.block().textList();
    }
    if (m_cur.hasSelection())
        m_cur.removeSelectedText();
    // The paragraph a paste starts in has a format of its own: the first mark of the markup
    // always sets it.
    m_blockState = ParaState();
    // No alignment word sets -1, so sameLook fails at the first paragraph mark and the block
    // format is written.
    if (!m_whole)
        m_blockState.align = -1;
    for (;;) {
        Token t = m_tok.next();
        if (t.kind == Token::End)
            break;
        // Bytes wait across neighbouring text and hex tokens, so a double-byte character split
        // between \'xx escapes is decoded in one piece. Other tokens may change the font or the
        // destination, so the bytes are decoded first.
        if (t.kind != Token::Text && t.kind != Token::Hex)
            flushBytes();
        Group &gr = g();
        // Remembered before the flag is cleared: it decides whether \* and destination words stand
        // at the start of their group.
        const bool wasFirst = gr.first;
        gr.first = false;
        switch (t.kind) {
        case Token::GroupOpen:
            // Fallback text doesn't reach across a brace, so an unfinished skip ends here.
            m_skip = 0;
            openGroup(t);
            break;
        case Token::GroupClose:
            m_skip = 0;
            closeGroup();
            break;
        case Token::Word:
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            if (m_groups.size() == 1)
                break;  // words after the document's last brace change nothing shown
            handleWord(t, wasFirst);
            break;
        case Token::Symbol:
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            if (t.symbol == '*') {
                if (wasFirst)
                    gr.star = true;
                gr.first = wasFirst;  // \* does not count as the group's first word
                break;
            }
            handleSymbol(t.symbol);
            break;
        case Token::Hex:
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            // A starred group that starts with text instead of a word has no known destination and
            // is skipped whole.
            if (gr.star && wasFirst) {
                skipGroup();
                break;
            }
            if (t.validHex)
                handleBytes(QByteArrayView(reinterpret_cast<const char *>(&t.byte), 1));
            break;
        case Token::Text: {
            QByteArrayView d = t.data;
            if (m_skip > 0) {
                const qsizetype k = std::min<qsizetype>(m_skip, d.size());
                m_skip -= int(k);
                d = d.sliced(k);
            }
            if (d.isEmpty())
                break;
            if (gr.star && wasFirst) {
                skipGroup();
                break;
            }
            handleBytes(d);
            break;
        }
        case Token::Bin:
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            // Binary payloads are used in pictures alone; elsewhere they are read past.
            if (g().dest == Dest::Pict && m_pict.data.size() + t.data.size() <= MaxPictBytes)
                m_pict.data.append(t.data.data(), t.data.size());
            break;
        case Token::End:
            break;
        }
    }
    flushBytes();
    // A high surrogate with nothing after it becomes U+FFFD. This must come before the groups are
    // closed, while its destination is still the current one.
    resolveHigh();
    // Groups left open at the end: close them so that what they hold is finished.
    while (m_groups.size() > 1)
        closeGroup();
    flushRun();
    if (m_whole) {
        // The final paragraph mark of a document makes no empty paragraph.
        if (m_blockHasContent || !m_pendingBreak)
            finishParagraphFormat(m_finalPara);
        // The break is dropped instead of carried out, so a final \par does not leave an empty
        // block behind.
        m_pendingBreak = false;
    } else {
        // A paste ending with a paragraph mark ends its last paragraph there.
        if (m_pendingBreak)
            ensureContext();
        // The pasted text stops inside a list paragraph without ending it. finishParagraphFormat
        // never ran for it, so the number text is removed here.
        if (m_finalPara.ls > 0 || m_finalPara.pnKind > 0)
            removeListText();
        // Once a block was inserted, the rest of the paragraph that was pasted into stands in the
        // last block and needs its former format and list back. Without a break the paragraph was
        // never split and stays as it is.
        if (m_brokeAny) {
            m_cur.setBlockFormat(m_tailFormat);
            const QTextBlock tail = m_cur.block();
            if (m_tailList && !tail.textList())
                m_tailList->add(tail);
        }
    }
    // Closes tables the input left open, which also removes the rows grown ahead and applies the
    // merges.
    setLevel(0);
    // Kept raw groups refer to fonts and colours by number, so the two tables are stored with
    // them. Without raw groups no properties are set.
    if (m_whole && m_keptRaw) {
        m_doc->setProperty(internal::InfoProperty, m_info);
        m_doc->setProperty(internal::SectionsProperty, m_sections);
        QVariantList fonts;
        for (int num : m_fontOrder) {
            const FontDef &f = m_fonts[num];
            fonts.append(QVariant(QVariantList{num, f.name, f.charset}));
        }
        m_doc->setProperty(internal::FontsProperty, fonts);
        QVariantList colors;
        for (const QColor &c : m_colors)
            colors.append(c);
        m_doc->setProperty(internal::ColorsProperty, colors);
    }
    m_cur.endEditBlock();
    return Status();
}

// Inside the font table the entry being read decides, since its name is in its own charset.
// Elsewhere it is the current font, and in both cases m_ansiCp when no code page is known.
int Reader::codePage()
{
    if (g().dest == Dest::FontTable) {
        if (m_fontDef.codePage)
            return m_fontDef.codePage;
        return m_ansiCp;
    }
    auto it = m_fonts.find(g().chr.font);
    if (it != m_fonts.end() && it->second.codePage)
        return it->second.codePage;
    return m_ansiCp;
}

// Collects text for flushBytes, apart from picture data, which is decoded from hex on the spot,
// and destinations that use no text.
void Reader::handleBytes(QByteArrayView bytes)
{
    // Text after the document's last brace is not part of it.
    if (m_groups.size() == 1)
        return;
    const Dest d = g().dest;
    if (d == Dest::Pict) {
        if (m_pict.data.size() >= MaxPictBytes)
            return;
        for (char c : bytes) {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                continue;
            // Two digits make a byte, high half first: "8" then "9" gives 8 * 16 + 9 = 137.
            // Characters that are no hex digits, such as line ends, were passed over above.
            if (m_pict.nibble < 0) {
                m_pict.nibble = v;
            } else {
                m_pict.data.append(char(m_pict.nibble * 16 + v));
                m_pict.nibble = -1;
            }
        }
        return;
    }
    // These destinations are driven by their words alone. The colour table is not among them,
    // because its semicolons end the entries.
    if (d == Dest::Drop || d == Dest::Pn || d == Dest::ListTable || d == Dest::ListOverrideTable)
        return;
    const int cp = codePage();
    // Bytes of two code pages must not share the buffer, as it is decoded as one piece.
    if (!m_bytes.isEmpty() && cp != m_bytesCp)
        flushBytes();
    m_bytesCp = cp;
    m_bytes.append(bytes.data(), bytes.size());
}

// Decodes the waiting bytes for the current destination. For body text without control characters
// it appends straight to the run; the rest goes through deliver().
void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    resolveHigh();
    const Dest d = g().dest;
    if (d == Dest::Body) {
        // Straight into the run when nothing in the bytes needs a look of its own.
        bool plain = true;
        // Control characters other than tab are dropped in bodyText, so text that has one takes
        // the slower path.
        for (char c : std::as_const(m_bytes)) {
            if (uchar(c) < 0x20 && c != '\t') {
                plain = false;
                break;
            }
        }
        if (plain) {
            // Comes before the run is touched: it may start a new block or enter a cell, and it
            // writes the older run to its old place first.
            ensureContext();
            m_markerPos = -1;
            const int id = formatId(g().chr);
            if (!m_run.isEmpty() && m_runId != id)
                flushRun();
            m_runId = id;
            // The decoder appends to the run, so the number of characters shown is the growth of
            // the run, not the number of bytes.
            const qsizetype before = m_run.size();
            m_decoder.decode(m_bytesCp, m_bytes, m_run);
            m_shown += m_run.size() - before;
            m_bytes.resize(0);
            m_blockHasContent = true;
            return;
        }
    }
    m_text.resize(0);
    m_decoder.decode(m_bytesCp, m_bytes, m_text);
    m_bytes.resize(0);
    deliver(m_text);
}

// Replaces a high surrogate that found no partner by U+FFFD. Calling it with nothing waiting does
// nothing.
void Reader::resolveHigh()
{
    if (m_high) {
        m_high = 0;
        const char16_t r = 0xFFFD;
        deliver(QStringView(&r, 1));
    }
}

void Reader::appendUnit(char16_t u)
{
    // The common case: one more character of the run being gathered.
    if (m_bytes.isEmpty() && !m_high && !m_run.isEmpty() && u >= 0x20 && !QChar::isSurrogate(u)
        && !m_pendingBreak && g().dest == Dest::Body && formatId(g().chr) == m_runId
        && (m_tables.empty() || m_tables.back().positioned)
        && paraLevel(g().para) == int(m_tables.size())) {
        // May skip the usual calls because the test above has shown that the format, the table
        // level and the cell are unchanged and no paragraph break is waiting.
        m_run.append(QChar(u));
        ++m_shown;
        return;
    }
    // Waiting bytes came earlier in the input and must reach the run before this unit.
    flushBytes();
    if (QChar::isHighSurrogate(u)) {
        resolveHigh();
        m_high = u;
        return;
    }
    // Completes a waiting pair. A low half with nothing before it becomes U+FFFD.
    if (QChar::isLowSurrogate(u)) {
        if (m_high) {
            const char16_t pair[2] = {m_high, u};
            m_high = 0;
            deliver(QStringView(pair, 2));
        } else {
            const char16_t r = 0xFFFD;
            deliver(QStringView(&r, 1));
        }
        return;
    }
    resolveHigh();
    deliver(QStringView(&u, 1));
}

// Hands decoded text to the current destination. The destinations not listed have no use for text.
void Reader::deliver(QStringView s)
{
    switch (g().dest) {
    case Dest::Body:
    case Dest::ListText:
        bodyText(s);
        break;
    case Dest::FontTable:
        // A font name may come in several pieces, so it is gathered until the semicolon that ends
        // the entry.
        m_fontText.append(s);
        if (m_fontText.contains(QLatin1Char(';')))
            finishFontEntry();
        break;
    case Dest::ColorTable:
        for (QChar c : s) {
            if (c == QLatin1Char(';')) {
                // A bare semicolon gives an invalid QColor, which stands for the automatic colour
                // and still takes up a number. \red255; gives 255, 0, 0, as the missing components
                // are clamped from -1 to 0.
                if (m_red < 0 && m_green < 0 && m_blue < 0)
                    m_colors.emplace_back();
                else
                    m_colors.emplace_back(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255),
                                          std::clamp(m_blue, 0, 255));
                m_red = m_green = m_blue = -1;
            }
        }
        break;
    case Dest::FieldInst:
        // Stops a huge instruction from growing without end. The size is tested before appending,
        // so the last piece may go past the limit.
        if (!m_fields.empty() && m_fields.back().inst.size() < 65536)
            m_fields.back().inst.append(s);
        break;
    default:
        break;
    }
}

// Stores the font gathered so far and clears the state for the next entry. Callers make sure that
// the text holds a semicolon, adding one when the input left it out.
void Reader::finishFontEntry()
{
    const int semi = m_fontText.indexOf(QLatin1Char(';'));
    QString name = m_fontText.left(semi).trimmed();
    m_fontText.clear();
    // An entry without a \f word counts as font 0.
    const int num = m_fontEntry >= 0 ? m_fontEntry : 0;
    FontDef def = m_fontDef;
    def.name = name;
    // A number defined twice takes the later definition but keeps its first place in the order.
    if (!m_fonts.count(num))
        m_fontOrder.push_back(num);
    m_fonts[num] = def;
    // Makes normalized() rebuild its map of font names.
    ++m_fontVersion;
    m_fontEntry = -1;
    m_fontDef = FontDef();
}

// Adds text to the run for the body and for list numbers. A change of format writes the old run
// first, because a run has one format.
void Reader::bodyText(QStringView s)
{
    m_shown += s.size();
    // Control characters other than tab carry nothing visible.
    QString clean;
    QStringView text = s;
    // The text is copied only when it has a control character to drop; otherwise the view is used
    // as it is.
    for (QChar c : s) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            for (QChar d : s)
                if (d.unicode() >= 0x20 || d == QLatin1Char('\t'))
                    clean.append(d);
            text = clean;
            break;
        }
    }
    if (text.isEmpty())
        return;
    // Notes where the number text begins, so that removeListText can delete it later. The run is
    // written and the block made first, or the position would be off by the text still waiting.
    if (g().dest == Dest::ListText && m_listTextStart < 0) {
        flushRun();
        ensureContext();
        m_listTextStart = m_cur.position();
        m_listTextBlock = m_cur.blockNumber();
    }
    ensureContext();
    m_markerPos = -1;
    const int id = formatId(g().chr);
    if (!m_run.isEmpty() && m_runId != id)
        flushRun();
    m_runId = id;
    m_run.append(text);
    m_blockHasContent = true;
}

// Writes the run at the cursor. Whatever moves m_cur, reads its position or inserts something else
// must call this first to keep the text in order.
void Reader::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cur.insertText(m_run, m_formatList[size_t(m_runId)]);
    m_run.resize(0);
}

// Finds the format id in three steps, cheapest first: the last state, the state as written, then
// its normalized form. A new format is built only when all three fail.
int Reader::formatId(const CharState &s)
{
    if (m_lastId >= 0 && s == m_lastState)
        return m_lastId;
    auto it = m_stateIds.constFind(s);
    int id;
    if (it != m_stateIds.constEnd()) {
        id = *it;
    } else {
        // States that give the same format share one: found by hash, never by a scan, so
        // that many distinct states cost linear time.
        const CharState n = normalized(s);
        auto nit = m_normIds.constFind(n);
        if (nit != m_normIds.constEnd()) {
            id = *nit;
        } else {
            // The id is the index the new format is about to get, so it has to be read before
            // push_back.
            id = int(m_formatList.size());
            m_formatList.push_back(buildFormat(n));
            m_normIds.insert(n, id);
        }
        m_stateIds.insert(s, id);
    }
    m_lastState = s;
    m_lastId = id;
    return id;
}

// The state with everything that does not change the format made canonical.
CharState Reader::normalized(const CharState &s)
{
    CharState n;
    const bool db = s.dbch != 0;
    // In a double-byte run an associated value replaces the plain one: bold 1 with abold 0 gives
    // 0. The result leaves dbch and the associated fields at their defaults, so runs that end up
    // alike match.
    n.bold = (db && s.abold >= 0 ? s.abold : s.bold) != 0;
    n.italic = (db && s.aitalic >= 0 ? s.aitalic : s.italic) != 0;
    n.fs = db && s.afs > 0 ? s.afs : s.fs;
    n.underline = s.underline != 0;
    n.strike = s.strike != 0;
    n.hidden = s.hidden != 0;
    n.valign = s.valign;
    n.link = s.link;
    n.caps = s.caps;
    // Rebuilt when the number of colours has changed. Entry 0 is left out because index 0 means no
    // colour in CharState.
    if (m_canonColorsFor != m_colors.size()) {
        m_canonColors.clear();
        m_canonColorIndex.assign(m_colors.size(), 0);
        for (size_t i = 1; i < m_colors.size(); ++i) {
            if (!m_colors[i].isValid())
                continue;
            const QRgb rgb = m_colors[i].rgb();
            auto it = m_canonColors.constFind(rgb);
            // The first number with a given RGB value stands for the later ones. If colours 2 and
            // 5 are both pure red, \cf5 becomes 2 and shares the format of \cf2.
            m_canonColorIndex[i] = it == m_canonColors.constEnd() ? int(i) : *it;
            if (it == m_canonColors.constEnd())
                m_canonColors.insert(rgb, int(i));
        }
        m_canonColorsFor = m_colors.size();
    }
    // Numbers outside the colour table, and 0, come out as no colour.
    auto color = [&](int idx) {
        return idx > 0 && size_t(idx) < m_canonColorIndex.size() ? m_canonColorIndex[size_t(idx)] : 0;
    };
    n.fg = color(s.fg);
    n.bg = color(s.bg);
    if (m_canonFontsFor != m_fontVersion) {
        m_canonFonts.clear();
        for (int num : m_fontOrder) {
            const QString &name = m_fonts[num].name;
            if (!name.isEmpty() && !m_canonFonts.contains(name))
                m_canonFonts.insert(name, num);
        }
        m_canonFontsFor = m_fontVersion;
    }
    auto font = m_fonts.find(s.font);
    // An unknown or nameless font becomes -1 and sets no family. Fonts with the same name share
    // the first number that has it.
    n.font = font == m_fonts.end() || font->second.name.isEmpty()
        ? -1 : m_canonFonts.value(font->second.name, s.font);
    return n;
}

// Turns a normalized state into a Qt format. formatId calls it once for each distinct look; the
// result is then reused by id.
QTextCharFormat Reader::buildFormat(const CharState &s)
{
    QTextCharFormat f;
    const bool db = s.dbch != 0;
    f.setFontWeight((db && s.abold >= 0 ? s.abold : s.bold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((db && s.aitalic >= 0 ? s.aitalic : s.italic) != 0);
    f.setFontUnderline(s.underline != 0);
    if (s.caps)
        f.setFontCapitalization(s.caps == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    f.setFontStrikeOut(s.strike != 0);
    if (s.valign == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.valign == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    auto font = m_fonts.find(s.font);
    if (font != m_fonts.end() && !font->second.name.isEmpty())
        f.setFontFamilies(QStringList{font->second.name});
    const int fs = db && s.afs > 0 ? s.afs : s.fs;
    // Half points to points: 24 gives 12.0 and 23 gives 11.5. A size of 0 or less falls back to
    // 12.
    f.setFontPointSize(fs > 0 ? fs / 2.0 : 12.0);
    if (s.fg > 0 && s.fg < int(m_colors.size()) && m_colors[s.fg].isValid())
        f.setForeground(m_colors[s.fg]);
    if (s.bg > 0 && s.bg < int(m_colors.size()) && m_colors[s.bg].isValid())
        f.setBackground(m_colors[s.bg]);
    if (s.link > 0 && s.link < m_links.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_links[s.link]);
    }
    if (s.hidden) {
        // Kept in the text but drawn as nothing: a one-pixel transparent font.
        f.setProperty(HiddenProperty, true);
        // The real colour is saved before the transparent brush replaces it, so it is not lost for
        // hidden text.
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            f.setProperty(HiddenColorProperty, f.foreground());
        f.setForeground(QBrush(Qt::transparent));
        f.setProperty(QTextFormat::FontPixelSize, 1);
        f.setFontPointSize(fs > 0 ? fs / 2.0 : 12.0);
    }
    return f;
}

// Converts twips to pixels at 96 per inch, 1440 / 96 = 15 twips each, so an li of 720 gives a
// margin of 48. Negative margins and spacing count as 0, while fi may be negative for a hanging
// indent.
QTextBlockFormat Reader::blockFormat(const ParaState &p) const
{
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
    f.setAlignment(aligns[std::clamp(p.align, 0, 3)]);
    const bool listed = p.ls > 0 || p.pnKind > 0;
    // In a list the indent comes from the list format, so the paragraph's own left margin and
    // first-line indent are left out.
    if (!listed) {
        f.setLeftMargin(std::max(0, p.li) / 15.0);
        f.setTextIndent(p.fi / 15.0);
    }
    f.setRightMargin(std::max(0, p.ri) / 15.0);
    f.setTopMargin(std::max(0, p.sb) / 15.0);
    f.setBottomMargin(std::max(0, p.sa) / 15.0);
    // With \slmult, 240 is single spacing: 360 gives 150 percent. Without it, 300 means at least
    // 20 pixels, and -300 exactly 20.
    if (p.sl != 0) {
        if (p.slmult && p.sl > 0)
            f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.sl / 15.0, QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop &t : p.tabs) {
            // Indexed by TabStop::type, so the order is left, right, centre, decimal. A decimal
            // tab aligns on the "." passed next to it.
            static const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                         QTextOption::CenterTab,
                                                         QTextOption::DelimiterTab};
            tabs.append(QTextOption::Tab(t.pos / 15.0, types[t.type],
                                         t.type == 3 ? QLatin1Char('.') : QChar()));
        }
        f.setTabPositions(tabs);
    }
    if (p.rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    if (p.pagebb)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

// The paragraph that text belongs to: a list number's group may reset its own copy.
const ParaState &Reader::bodyPara() const
{
    // Walks outwards through the list text groups to the one that opened the destination; the
    // paragraph is the one of the group around it. The loop stops at index 1, so i - 1 is a valid
    // entry.
    for (size_t i = m_groups.size(); i-- > 1;) {
        if (m_groups[i].owns & OwnsListText)
            return m_groups[i - 1].para;
        if (m_groups[i].dest != Dest::ListText)
            break;
    }
    return m_groups.back().para;
}

// Table level of a paragraph, 0 for none.
int Reader::paraLevel(const ParaState &p) const
{
    // \intbl without \itap gives max(1, -1) = 1, \intbl\itap2 gives 2, and \itap1 alone still
    // gives 1. With neither word, -1 becomes 0.
    int level = p.intbl ? std::max(1, p.itap) : std::max(0, p.itap);
    return std::min(level, MaxTableDepth);
}

// Makes the cursor ready for content of the current paragraph.
void Reader::ensureContext()
{
    // The steps build on each other: first the right table level, then the right cell, then the
    // paragraph break that was put off. Breaking first would put the new block into the wrong
    // table or cell.
    const ParaState &para = bodyPara();
    const int level = paraLevel(para);
    if (level != int(m_tables.size())) {
        flushRun();
        // A table boundary is itself a paragraph boundary.
        m_pendingBreak = false;
        setLevel(level);
    }
    if (!m_tables.empty() && !m_tables.back().positioned)
        positionCell();
    // A paragraph mark becomes a block only when something follows it. The new block thus gets the
    // format of the paragraph that starts here, and a mark at the very end adds no empty one.
    if (m_pendingBreak) {
        flushRun();
        m_pendingBreak = false;
        QTextBlockFormat bf = blockFormat(para);
        if (m_pageBreakNext)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_pageBreakNext = false;
        // Remembered because finishParagraphFormat may write the whole format again and must then
        // put the page break back.
        m_blockPageBreak = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        m_cur.insertBlock(bf, charFormat(g().chr));
        m_blockState = para;
        m_blockHasContent = false;
        m_brokeAny = true;
    }
}

// Closes or opens tables one at a time until the depth fits, leaving the cursor behind the closed
// table or in the first cell of the new one. After each step the block state is reset, since the
// cursor is in another block.
void Reader::setLevel(int level)
{
    while (int(m_tables.size()) > level) {
        flushRun();
        QTextTable *t = m_tables.back().table;
        // Drops the rows positionCell added in advance. This has to come before the merges, which
        // work on the final rows.
        if (t->rows() > m_tables.back().usedRows)
            t->removeRows(m_tables.back().usedRows, t->rows() - m_tables.back().usedRows);
        applyMerges(m_tables.back());
        m_tables.pop_back();
        // Goes from the last cell to the block after the table, where the outer text goes on.
        m_cur = t->lastCursorPosition();
        m_cur.movePosition(QTextCursor::NextBlock);
        m_blockHasContent = false;
        m_blockState = ParaState();
        m_blockPageBreak = false;
    }
    while (int(m_tables.size()) < level) {
        flushRun();
        // A table that starts a cell goes into that cell.
        if (!m_tables.empty() && !m_tables.back().positioned)
            positionCell();
        // A nested row's definition comes at the row's end, so the one at hand belongs to an
        // earlier table: nested tables start with one column and grow with their cells.
        const int newLevel = int(m_tables.size()) + 1;
        // The first row's definition gives the number of columns, from 1 to 63. Without a
        // definition the table starts with one column and positionCell adds the others.
        const int cols = newLevel > 1 ? 1 : std::clamp(int(m_rowDefs[newLevel].size()), 1, 63);
        QTextTableFormat tf;
        tf.setCellPadding(2);
        tf.setBorder(1);
        tf.setCellSpacing(0);
        tf.setBorderCollapse(true);
        QTextTable *t = m_cur.insertTable(1, cols, tf);
        TableCtx ctx;
        ctx.table = t;
        ctx.positioned = true;
        // The grid is used only when the definition fits the column count unchanged. It must also
        // be strictly increasing, as layoutRow searches it with lower_bound; otherwise it is
        // cleared and cells take columns in order.
        if (newLevel == 1 && int(m_rowDefs[1].size()) == cols) {
            ctx.grid = m_rowDefs[1];
            if (!std::is_sorted(ctx.grid.begin(), ctx.grid.end())
                || std::adjacent_find(ctx.grid.begin(), ctx.grid.end()) != ctx.grid.end())
                ctx.grid.clear();
        }
        m_tables.push_back(ctx);
        // Works on the entry in m_tables, because the local ctx was copied into it and is not used
        // any more.
        if (newLevel == 1)
            layoutRow(m_tables.back());
        if (newLevel == 1)
            applyWidths(m_tables.back(), newLevel);
        m_cur = t->cellAt(0, 0).firstCursorPosition();
        m_blockHasContent = false;
        m_blockState = ParaState();
        m_blockPageBreak = false;
        m_brokeAny = true;
    }
}

// Moves the cursor to the cell that row and col name, growing the table as needed. Rows are added
// in steps of the current size up to 256, so one row grows to 2, 4, 8 and so on to 512, then 768.
void Reader::positionCell()
{
    TableCtx &ctx = m_tables.back();
    QTextTable *t = ctx.table;
    // Each appendRows costs Qt a pass over the whole table: rows added one at a time make a
    // long table quadratic, so grow ahead and drop the unused rows when the table ends.
    if (ctx.row >= t->rows())
        t->appendRows(ctx.row - t->rows() + std::clamp(t->rows(), 1, 256));
    // Counts the rows really reached; setLevel removes those beyond it when the table ends.
    ctx.usedRows = std::max(ctx.usedRows, ctx.row + 1);
    // At the first cell of a row the row's own definition has been read, so its cells can be laid
    // out on the grid now. Nested tables have no grid and skip this.
    if (ctx.col == 0 && !ctx.grid.empty())
        layoutRow(ctx);
    int col = cellColumn(ctx, ctx.col);
    // A row with more cells than the table has columns widens it. At 63 columns the surplus cells
    // share the last one, so their text is kept.
    if (col >= t->columns()) {
        if (t->columns() < 63)
            t->appendColumns(col - t->columns() + 1);
        else
            col = t->columns() - 1;
    }
    m_cur = t->cellAt(ctx.row, col).firstCursorPosition();
    ctx.positioned = true;
    m_blockHasContent = false;
    m_blockState = ParaState();
    m_blockPageBreak = false;
}

// Cells merged by their row definitions become one spanning cell. Only tables whose rows keep
// to one grid are merged; the cells merged away are empty in what writers produce.
void Reader::applyMerges(TableCtx &ctx)
{
    QTextTable *t = ctx.table;
    // The flags may cover fewer rows than the table, for instance when the last row had no \row,
    // so only rows known to both are looked at.
    const int rows = std::min(t->rows(), int(ctx.merges.size()));
    const int cols = t->columns();
    auto flags = [&](int r, int c) -> uint8_t {
        const auto &row = ctx.merges[size_t(r)];
        return size_t(c) < row.size() ? row[size_t(c)] : 0;
    };
    bool any = false;
    for (int r = 0; r < rows && !any; ++r)
        for (uint8_t f : ctx.merges[size_t(r)])
            any = any || f;
    if (!any)
        return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const uint8_t f = flags(r, c);
            // A merge starts at the first cell of a run that is not itself part of a run from the
            // left or from above.
            if (!(f & (MergeFirst | VMergeFirst)) || (f & (MergeInto | VMergeInto)))
                continue;
            const QTextTableCell cell = t->cellAt(r, c);
            // An earlier merge may already cover this place. cellAt then returns the spanning
            // cell, whose own row or column differs, and it must not be merged again.
            if (cell.row() != r || cell.column() != c)
                continue;
            // Counts the followers on the right and below. Flags 1, 2, 2, 0 in a row give a span
            // of 3 columns.
            int colSpan = 1, rowSpan = 1;
            if (f & MergeFirst)
                while (c + colSpan < cols && (flags(r, c + colSpan) & MergeInto))
                    ++colSpan;
            if (f & VMergeFirst)
                while (r + rowSpan < rows && (flags(r + rowSpan, c) & VMergeInto))
                    ++rowSpan;
            if (colSpan > 1 || rowSpan > 1)
                t->mergeCells(r, c, rowSpan, colSpan);
        }
    }
}

// Maps a cell of the input to its table column. Without a grid the two are the same.
int Reader::cellColumn(const TableCtx &ctx, int cell)
{
    if (ctx.grid.empty())
        return cell;
    if (size_t(cell) < ctx.cellStart.size())
        return ctx.cellStart[size_t(cell)];
    // Cells beyond the row's definition follow its last one.
    const int last = ctx.cellEnd.empty() ? -1 : ctx.cellEnd.back();
    // If two defined cells end at column 3, cell 2 goes to 3 + 1 + 2 - 2 = 4.
    return last + 1 + cell - int(ctx.cellStart.size());
}

// Places the cells of the row about to start on the table's columns, splitting a column where
// the row has a boundary inside it; the rows above then span both halves.
void Reader::layoutRow(TableCtx &ctx)
{
    ctx.cellStart.clear();
    ctx.cellEnd.clear();
    const std::vector<int> &def = m_rowDefs[1];
    if (ctx.grid.empty() || def.empty())
        return;
    QTextTable *t = ctx.table;
    // The first pass adds boundaries the grid lacks. With grid 3000, 6000 and a row 1500, 6000,
    // the 1500 splits column 0 and the grid becomes 1500, 3000, 6000.
    for (int x : def) {
        auto it = std::lower_bound(ctx.grid.begin(), ctx.grid.end(), x);
        // Skips a boundary that is already there, and stops adding at 63 columns.
        if ((it != ctx.grid.end() && *it == x) || ctx.grid.size() >= 63)
            continue;
        const int j = int(it - ctx.grid.begin());  // the column the boundary splits
        ctx.grid.insert(it, x);
        if (j >= t->columns()) {
            t->appendColumns(1);
        } else {
            t->insertColumns(j + 1, 1);
            for (auto &row : ctx.merges) {
                if (size_t(j) >= row.size())
                    continue;
                const uint8_t f = row[size_t(j)];
                // In earlier rows the new half joins the cell it was cut from and keeps that
                // cell's vertical merge. The left half becomes the start of a run unless it was
                // already merged into a neighbour.
                row.insert(row.begin() + j + 1, uint8_t(MergeInto | (f & VMergeInto)));
                if (!(f & MergeInto))
                    row[size_t(j)] = uint8_t(f | MergeFirst);
            }
        }
    }
    // The second pass gives each cell the columns up to its boundary. In the example above, cell 0
    // gets column 0 and cell 1 gets columns 1 to 2.
    int next = 0;
    for (int x : def) {
        const auto it = std::lower_bound(ctx.grid.begin(), ctx.grid.end(), x);
        // Keeps a cell's end at or after its start and otherwise inside the grid, also when its
        // boundary could not be added or the definition runs backwards.
        const int end = std::max(next, std::min(int(it - ctx.grid.begin()), int(ctx.grid.size()) - 1));
        ctx.cellStart.push_back(next);
        ctx.cellEnd.push_back(end);
        next = end + 1;
    }
}

// Sets the column widths from the grid, or from the level's row definition when there is none. If
// the number of boundaries doesn't fit the columns, the widths stay as they are.
void Reader::applyWidths(TableCtx &ctx, int level)
{
    const std::vector<int> &def = ctx.grid.empty() ? m_rowDefs[level] : ctx.grid;
    QTextTable *t = ctx.table;
    if (def.empty() || int(def.size()) != t->columns())
        return;
    QTextTableFormat tf = t->format();
    QList<QTextLength> widths;
    QList<int> cellx;
    int prev = 0;
    for (int x : def) {
        // Boundaries are right edges, so a width is the distance from the one before: 1500 and
        // 6000 give 100 and 300 pixels. The lower limit of 1 twip keeps widths positive when
        // boundaries repeat or go back.
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1, x - prev) / 15.0));
        cellx.append(x);
        prev = x;
    }
    tf.setColumnWidthConstraints(widths);
    tf.setProperty(CellXProperty, QVariant::fromValue(cellx));
    t->setFormat(tf);
}

// Applies the paragraph's format and list at its end. In RTF the settings in force at the
// paragraph mark count, and they may have changed since ensureContext made the block.
void Reader::finishParagraphFormat(const ParaState &p)
{
    if (!p.sameLook(m_blockState) || m_blockState.pagebb != p.pagebb) {
        QTextBlockFormat bf = blockFormat(p);
        // The new format replaces the whole old one, so the page break from \page has to be set
        // again.
        if (m_blockPageBreak)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        m_cur.setBlockFormat(bf);
        m_blockState = p;
    }
    QTextBlock block = m_cur.block();
    // May create a list or find an existing one; null means the paragraph belongs to none, and a
    // block that inherited a list is taken out below.
    QTextList *list = listFor(p);
    if (list) {
        removeListText();
        // The block leaves its old list before it joins the new one.
        if (block.textList() != list) {
            if (block.textList())
                block.textList()->remove(block);
            list->add(block);
        }
    } else if (block.textList()) {
        block.textList()->remove(block);
    }
    m_listTextStart = m_listTextEnd = m_listTextBlock = -1;
}

// The number an older reader would show: a list draws its own.
void Reader::removeListText()
{
    const QTextBlock block = m_cur.block();
    // Deletes only when the remembered range was closed, is not empty and lies in the current
    // block.
    if (m_listTextStart >= 0 && m_listTextBlock == block.blockNumber()
        && m_listTextEnd > m_listTextStart) {
        QTextCursor c(m_doc);
        c.setPosition(m_listTextStart);
        // length() counts the block separator, so the end is held to the last place before it. The
        // deletion therefore can't join this paragraph to the next.
        c.setPosition(std::min(m_listTextEnd, block.position() + block.length() - 1),
                      QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    m_listTextStart = m_listTextEnd = m_listTextBlock = -1;
}

// Finds the list for a paragraph, creating it at the first use, or returns null. An \ls number
// goes through the override table to a list id and from there to the definition; if a link is
// missing the paragraph stays plain. \pn numbering is looked at only when there is no \ls.
QTextList *Reader::listFor(const ParaState &p)
{
    if (p.ls > 0) {
        auto ov = m_overrides.find(p.ls);
        if (ov == m_overrides.end())
            return nullptr;
        // The index by id is rebuilt when the number of definitions has changed since it was made.
        if (m_listIndexFor != m_listDefs.size()) {
            m_listIndex.clear();
            for (size_t i = 0; i < m_listDefs.size(); ++i)
                m_listIndex[m_listDefs[i].id] = i;  // the last definition of an id wins
            m_listIndexFor = m_listDefs.size();
        }
        auto found = m_listIndex.find(ov->second);
        if (found == m_listIndex.end())
            return nullptr;
        const ListDef *def = &m_listDefs[found->second];
        const int lvl = std::clamp(p.ilvl, 0, 8);
        // The level is at most 8, so 16 slots per \ls keep the keys apart: \ls3 at level 2 gives
        // 50. Paragraphs with the same key share one list and keep counting, even with other text
        // between them.
        const long long key = (long long)p.ls * 16 + lvl;
        auto it = m_lists.find(key);
        if (it != m_lists.end())
            return it->second;
        // A level without a definition uses the defaults, which give decimal numbers.
        ListLevelDef ld = lvl < int(def->levels.size()) ? def->levels[lvl] : ListLevelDef();
        QTextListFormat lf;
        switch (ld.nfc) {
        case 1: lf.setStyle(QTextListFormat::ListUpperRoman); break;
        case 2: lf.setStyle(QTextListFormat::ListLowerRoman); break;
        case 3: lf.setStyle(QTextListFormat::ListUpperAlpha); break;
        case 4: lf.setStyle(QTextListFormat::ListLowerAlpha); break;
        case 23: case 255: lf.setStyle(QTextListFormat::ListDisc); break;
        default: lf.setStyle(QTextListFormat::ListDecimal); break;
        }
        // Rounds the indent to steps of 720 twips, from 1 to 9: 720 gives 1800 - 720 over 720,
        // which is 1, and 1440 gives 1800 / 720 = 2. Without an indent the level decides, so level
        // 0 gets 1.
        lf.setIndent(ld.li > 0 ? std::clamp((ld.li + 360) / 720, 1, 9) : lvl + 1);
        // A paste continues the list it lands in when that list looks the same.
        if (!m_whole) {
            // Tried in order: the list of the current block, the one where the paste began, and
            // the one where it ended. The match is remembered under the key, so later paragraphs
            // follow without a new search.
            for (QTextList *here : {m_cur.block().textList(), m_headList.data(), m_tailList.data()}) {
                if (here && here->format().style() == lf.style()
                    && here->format().indent() == lf.indent()) {
                    m_lists[key] = here;
                    return here;
                }
            }
        }
        QTextCursor c(m_cur);
        QTextList *created = c.createList(lf);
        m_lists[key] = created;
        return created;
    }
    if (p.pnKind > 0) {
        // Goes on only if the paragraph before carried the same \pn group's numbering; otherwise a
        // new list starts and counts afresh.
        if (m_pnList && m_pnListSerial == p.pnSerial && m_lastBlockPn == p.pnSerial)
            return m_pnList;
        QTextListFormat lf;
        if (p.pnKind == 1) {
            lf.setStyle(QTextListFormat::ListDisc);
        } else {
            switch (p.pnStyle) {
            case 1: lf.setStyle(QTextListFormat::ListUpperRoman); break;
            case 2: lf.setStyle(QTextListFormat::ListLowerRoman); break;
            case 3: lf.setStyle(QTextListFormat::ListUpperAlpha); break;
            case 4: lf.setStyle(QTextListFormat::ListLowerAlpha); break;
            default: lf.setStyle(QTextListFormat::ListDecimal); break;
            }
        }
        lf.setIndent(1);
        QTextCursor c(m_cur);
        m_pnList = c.createList(lf);
        m_pnListSerial = p.pnSerial;
        return m_pnList;
    }
    return nullptr;
}

// The paragraph is given its place first, which makes a block even when it is empty, then its
// text, then its format. Two \par in a row thus give an empty paragraph.
void Reader::endParagraph(bool pageBreak)
{
    ensureContext();
    flushRun();
    finishParagraphFormat(g().para);
    m_lastBlockPn = g().para.pnKind ? g().para.pnSerial : -1;
    // The next block is left to ensureContext, which knows by then what follows.
    m_pendingBreak = true;
    m_blockHasContent = false;
    if (pageBreak)
        m_pageBreakNext = true;
}

// Finishes the last paragraph of a cell and steps to the next one. An empty cell still goes
// through ensureContext, so it takes its place in the row.
void Reader::endCell(int level)
{
    ParaState &p = g().para;
    // Raises the group's own paragraph state, so ensureContext below opens the missing table and
    // later text in the group stays in it.
    if (paraLevel(p) < level) {
        // A cell mark outside a table paragraph still belongs to a table.
        p.intbl = true;
        if (level > 1)
            p.itap = level;
    }
    ensureContext();
    flushRun();
    finishParagraphFormat(p);
    m_pendingBreak = false;
    if (int(m_tables.size()) >= level && level > 0) {
        TableCtx &ctx = m_tables[level - 1];
        // Only notes the step. The cursor moves when content or another cell mark comes, so a \row
        // in between can still start a new row.
        ++ctx.col;
        ctx.positioned = false;
    }
}

// Closes tables nested deeper, sets the widths, and records how the row's cells merge before
// stepping to the next row. Without an open table at this level the mark is ignored.
void Reader::endRow(int level)
{
    if (int(m_tables.size()) < level || level <= 0)
        return;
    flushRun();
    while (int(m_tables.size()) > level)
        setLevel(int(m_tables.size()) - 1);
    TableCtx &ctx = m_tables[level - 1];
    // Done at the end of the row, when the definition of a nested row is known too.
    applyWidths(ctx, level);
    if (ctx.merges.size() <= size_t(ctx.row))
        ctx.merges.resize(size_t(ctx.row) + 1);
    const auto &cellFlags = m_rowMerges[std::clamp(level, 1, MaxTableDepth)];
    std::vector<uint8_t> &rowFlags = ctx.merges[size_t(ctx.row)];
    rowFlags.clear();
    // Carries the merge words from cells over to table columns. A cell on columns 1 to 2 marks
    // column 1 as the first of a run and column 2 as merged into it, with its vertical bit on
    // both.
    for (size_t k = 0; k < cellFlags.size(); ++k) {
        const int from = cellColumn(ctx, int(k));
        const int to = ctx.grid.empty() || k >= ctx.cellEnd.size() ? from : ctx.cellEnd[k];
        if (from >= 63)
            break;
        if (rowFlags.size() < size_t(to) + 1)
            rowFlags.resize(size_t(to) + 1);
        uint8_t f = cellFlags[k];
        // A cell wider than one column starts a run of its own, unless it already belongs to the
        // cell before it.
        if (to > from && !(f & MergeInto))
            f |= MergeFirst;
        rowFlags[size_t(from)] = f;
        for (int c = from + 1; c <= to; ++c)
            rowFlags[size_t(c)] = uint8_t(MergeInto | (f & VMergeInto));
    }
    ++ctx.row;
    ctx.col = 0;
    ctx.positioned = false;
    m_pendingBreak = false;
}

// Pushes a copy of the current group, so the new one starts with its properties.
void Reader::openGroup(const Token &t)
{
    if (m_rootClosed && m_groups.size() == 1)
        m_rootClosed = false;
    if (m_groups.size() >= MaxGroupDepth) {
        ++m_extraDepth;
        // A group beyond the limit shares this entry, so the entry is made to look freshly opened:
        // destination words and \* must work in it as at any group start.
        g().first = true;
        g().star = false;
        return;
    }
    // Copied before the push, because g() refers into the vector and push_back may move its
    // storage.
    Group next = g();
    // Work at the end of the outer group stays with that group.
    next.owns = OwnsNothing;
    next.star = false;
    next.first = true;
    next.start = t.offset;
    // Depth costs only this vector; it grows with the input, never with the stack.
    m_groups.push_back(std::move(next));
}

// Finishes what the group owns and then restores the outer state by popping. The order matters,
// since finishPict and the text calls still read the group through g(). The run is not written
// here: text after the brace may have the same format and continue it.
void Reader::closeGroup()
{
    if (m_extraDepth > 0) {
        --m_extraDepth;
        return;
    }
    if (m_groups.size() <= 1) {
        // A surplus closing brace: nothing to restore.
        return;
    }
    Group &gr = g();
    const uint8_t owns = gr.owns;
    if (owns & OwnsPict)
        finishPict();
    // The last font may lack its semicolon. One is added if the entry has a name or at least a
    // number, so the font is not lost.
    if (owns & OwnsFontEntry) {
        if (!m_fontText.trimmed().isEmpty() || m_fontEntry >= 0) {
            m_fontText.append(QLatin1Char(';'));
            finishFontEntry();
        }
    }
    if (owns & OwnsListText) {
        // The number text must be in the document before the cursor position can mark its end.
        flushRun();
        if (m_listTextStart >= 0)
            m_listTextEnd = m_cur.position();
    }
    if (owns & OwnsPn) {
        // The numbering belongs to the paragraph around the group.
        const ParaState p = gr.para;
        ParaState &outer = m_groups[m_groups.size() - 2].para;
        outer.pnKind = p.pnKind;
        outer.pnStyle = p.pnStyle;
        // A new serial for each \pn group, which lets listFor tell one numbered run from the next.
        outer.pnSerial = ++m_pnSerial;
    }
    if (owns & OwnsField) {
        if (!m_fields.empty()) {
            // A field with nothing to show whose instruction holds its own text.
            flushBytes();
            resolveHigh();
            const FieldState &fs = m_fields.back();
            // Either no result group came, or nothing was shown since it began.
            if (fs.resultMark < 0 || fs.resultMark == m_shown) {
                const QString base = rubyBase(fs.inst);
                if (!base.isEmpty())
                    deliver(base);
            }
            m_fields.pop_back();
        }
    }
    // The document's own group is closing; its paragraph state is saved for the last paragraph in
    // run().
    if (m_groups.size() == 2)
        m_finalPara = gr.para;
    m_groups.pop_back();
    if (m_groups.size() == 1)
        m_rootClosed = true;
}

// Drops the rest of the group. The tokenizer moves past the closing brace, so no GroupClose will
// come for it and the entry is popped here. closeGroup does not run, and references to the group
// are dead afterwards, so callers return at once.
void Reader::skipGroup()
{
    if (m_extraDepth > 0) {
        m_tok.skipGroup();
        --m_extraDepth;
        return;
    }
    if (m_groups.size() <= 1)
        return;
    m_tok.skipGroup();
    m_groups.pop_back();
}

// Raw bytes kept for the writer must be one whole group, or the next reading of what the
// writer wrote would see different groups. A group cut off by the end of the input is closed;
// false when that cannot mend it (it ends inside an escape or a \bin payload).
static bool closeRawGroup(QByteArray &raw)
{
    // Counts the groups still open after the bytes. closedAtEnd tells whether the first group
    // closed exactly at the last byte, which rules out anything trailing behind it.
    auto depthAfter = [](QByteArrayView bytes, bool *closedAtEnd) {
        Tokenizer tok(bytes);
        int depth = 0;
        *closedAtEnd = false;
        for (Token t = tok.next(); t.kind != Token::End; t = tok.next()) {
            if (t.kind == Token::GroupOpen) {
                ++depth;
            } else if (t.kind == Token::GroupClose && --depth == 0) {
                *closedAtEnd = tok.position() == bytes.size();
                return depth;
            }
        }
        return depth;
    };
    bool closed = false;
    const int depth = depthAfter(raw, &closed);
    // Adds one brace for each group left open: depth 2 appends "}}".
    if (depth > 0 && depth < 100000)
        raw.append(QByteArray(depth, '}'));
    // The bytes are tokenized again, because an added brace may have been taken as part of an
    // escape or a payload.
    return raw.startsWith('{') && depthAfter(raw, &closed) == 0 && closed;
}

// Cuts the current group out of the input as it was written. With a target it is appended there;
// with null it is a footnote and is attached to text in the document. In both cases the group is
// gone from the stack when this returns.
void Reader::keepRaw(QByteArray *target)
{
    if (m_extraDepth > 0) {
        skipGroup();  // beyond the depth limit there is no group of its own to keep
        return;
    }
    // Read before the group is popped, because the offset goes with it.
    const qsizetype start = g().start;
    const qsizetype end = m_tok.skipGroup();
    QByteArrayView all = m_tok.bytes();
    QByteArray raw(all.data() + start, end - start);
    // The tokenizer already stands behind the group, so its entry goes now, even if the bytes turn
    // out not to be usable.
    m_groups.pop_back();
    if (!closeRawGroup(raw))
        return;  // cut off where no closing brace can mend it: not kept
    m_keptRaw = true;
    if (target) {
        target->append(raw);
        target->append('\n');
        return;
    }
    // A footnote: kept whole at its place, on the reference mark when there is one.
    flushRun();
    // The mark from \chftn lies directly before the cursor. The footnote is stored on it, and the
    // prefix keeps the mark itself in the raw text.
    if (m_markerPos >= 0 && m_markerPos < m_cur.position()) {
        QTextCursor c(m_doc);
        c.setPosition(m_markerPos);
        c.setPosition(m_cur.position(), QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setProperty(RawRtfProperty, QByteArray("\\chftn ") + raw);
        c.mergeCharFormat(f);
        m_markerPos = -1;
        return;
    }
    ensureContext();
    // g() is now the group around the footnote, so the number made here looks like the text beside
    // it, but raised.
    CharState s = g().chr;
    s.valign = 1;
    QTextCharFormat f = charFormat(s);
    f.setProperty(RawRtfProperty, raw);
    m_cur.insertText(QString::number(++m_footnotes), f);
    m_blockHasContent = true;
}

// Takes the target from a HYPERLINK instruction; other fields give an empty string. HYPERLINK
// "a.htm" \l "top" gives a.htm#top.
QString Reader::linkFrom(const QString &inst) const
{
    // Control characters carry nothing a link could keep; as separators they cannot empty it.
    QString s = inst;
    for (QChar &c : s)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    s = s.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return QString();
    QString url, anchor;
    // The length of the word HYPERLINK.
    int i = 9;
    bool wantAnchor = false, skipArg = false;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString arg;
        // A single backslash starts a switch. After \l the next argument is the anchor; after \o,
        // \t or \m it is dropped. Two backslashes start an ordinary argument instead.
        if (c == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1] != QLatin1Char('\\')) {
            const QChar sw = s[i + 1];
            i += 2;
            wantAnchor = sw == QLatin1Char('l');
            skipArg = !wantAnchor && QStringLiteral("otm").contains(sw);
            continue;
        }
        if (c == QLatin1Char('"')) {
            ++i;
            while (i < s.size() && s[i] != QLatin1Char('"')) {
                if (s[i] == QLatin1Char('\\') && i + 1 < s.size()
                    && (s[i + 1] == QLatin1Char('\\') || s[i + 1] == QLatin1Char('"')))
                    ++i;
                arg.append(s[i]);
                ++i;
            }
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace()) {
                arg.append(s[i]);
                ++i;
            }
        }
        if (wantAnchor) {
            anchor = arg;
        } else if (!skipArg && url.isEmpty()) {
            url = arg;
        }
        wantAnchor = skipArg = false;
    }
    // An anchor alone gives "#top", a link inside the document.
    if (!anchor.isEmpty())
        return url + QLatin1Char('#') + anchor;
    return url;
}

void Reader::insertSpecial(const QString &text, const QTextCharFormat &fmt)
{
    flushRun();
    ensureContext();
    m_cur.insertText(text, fmt);
    m_blockHasContent = true;
}

// Turns the gathered picture into an image at the cursor. Called while the picture's group is
// still on the stack, as its start and character state are needed.
void Reader::finishPict()
{
    // Taken over and reset first, so the early returns below leave nothing for the next picture.
    PictState p = std::move(m_pict);
    m_pict = PictState();
    if (g().dest != Dest::Pict)
        return;
    // Shown inside the paragraph whose group holds it.
    const Dest outer = m_groups.size() >= 2 ? m_groups[m_groups.size() - 2].dest : Dest::Body;
    // A picture inside content that isn't shown, such as a dropped group, is left out too.
    if (outer != Dest::Body && outer != Dest::ListText && outer != Dest::Pict)
        return;
    QImage img;
    if ((p.kind == 1 || p.kind == 2) && !p.data.isEmpty())
        img.loadFromData(p.data, p.kind == 1 ? "PNG" : "JPEG");
    // The size comes from the goal size, else from the image itself, else from \picw and \pich. A
    // goal width of 1440 twips at 50 percent gives 96 * 0.5 = 48 pixels.
    double w = 0, h = 0;
    if (p.goalw > 0 && p.goalh > 0) {
        w = p.goalw / 15.0 * std::clamp(p.scalex, 1, 10000) / 100.0;
        h = p.goalh / 15.0 * std::clamp(p.scaley, 1, 10000) / 100.0;
    } else if (!img.isNull()) {
        w = img.width() * std::clamp(p.scalex, 1, 10000) / 100.0;
        h = img.height() * std::clamp(p.scaley, 1, 10000) / 100.0;
    } else if (p.picw > 0 && p.pich > 0) {
        w = p.picw / 15.0;
        h = p.pich / 15.0;
    }
    // Absurd sizes are clamped to something a page can hold.
    w = std::clamp(w, 1.0, 4000.0);
    h = std::clamp(h, 1.0, 4000.0);
    const QByteArrayView all = m_tok.bytes();
    QTextImageFormat f;
    f.merge(charFormat(g().chr));
    // No image came out of the data, or its kind isn't decoded here. A grey pixel scaled to the
    // size stands in its place and carries the group's original bytes.
    if (img.isNull()) {
        img = QImage(1, 1, QImage::Format_ARGB32);
        img.fill(QColor(200, 200, 200));
        // The picture is not drawn but goes back out as it came in.
        const qsizetype start = g().start;
        const qsizetype end = m_tok.position();
        QByteArray raw;
        if (start >= 0 && end <= all.size() && end > start)
            raw = QByteArray(all.data() + start, end - start);
        if (closeRawGroup(raw))
            f.setProperty(RawRtfProperty, raw);
    } else {
        f.setProperty(PictDataProperty, p.data);
        f.setProperty(PictKindProperty, p.kind);
    }
    // The counter lives on the document, so the names stay distinct when several reads insert
    // pictures into it.
    int serial = m_doc->property(internal::PictSerialProperty).toInt() + 1;
    m_doc->setProperty(internal::PictSerialProperty, serial);
    const QString name = QStringLiteral("%1:%2").arg(QLatin1String(internal::PictScheme)).arg(serial);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    // The text before the picture has to be in the document first.
    flushRun();
    ensureContext();
    m_cur.insertImage(f);
    m_blockHasContent = true;
    m_markerPos = -1;
}

// Handles control symbols where text counts; in other destinations they are ignored.
void Reader::handleSymbol(char c)
{
    const Dest d = g().dest;
    if (d != Dest::Body && d != Dest::ListText && d != Dest::FieldInst && d != Dest::FontTable)
        return;
    switch (c) {
    // An escaped brace or backslash is ordinary text and goes through the code page like other
    // bytes.
    case '\\': case '{': case '}': {
        const char ch = c;
        handleBytes(QByteArrayView(&ch, 1));
        flushBytes();
        break;
    }
    case '~': appendUnit(0x00A0); break;
    case '-': appendUnit(0x00AD); break;
    case '_': appendUnit(0x2011); break;
    case '\t': appendUnit('\t'); break;
    default: break;  // \| \: and others carry nothing shown
    }
}

// Works in stages: look the word up, apply the rules for group starts and stars, let a destination
// with words of its own take it, then the state and destination words, and last the words that
// need a body. Each stage returns once the word is dealt with.
void Reader::handleWord(const Token &t, bool first)
{
    Group &gr = g();
    int kw;
    // Skips the hash lookup; the result is the same as from the table.
    if (t.name.size() == 1 && t.name[0] == 'u') {
        kw = K_u;  // by far the most frequent word in non-Latin text
    } else {
        kw = keywordIndex().find(t.name.data(), t.name.size());
    }
    const int p = t.param;
    // A toggle without a number is on, and 0 turns it off: \b and \b1 set bold, \b0 clears it.
    const bool on = !t.hasParam || p != 0;
    // A destination word only opens a destination at the start of its group.
    switch (kw) {
    case K_skipdest: case K_info: case K_rawdest: case K_footnote: case K_fonttbl:
    case K_colortbl: case K_pict: case K_pn: case K_listtable: case K_listoverridetable:
    case K_shpinst: case K_shptxt: case K_shprslt:
        // Elsewhere the word counts as unknown. That includes the document's own group, where the
        // size is 2: taken there, it would swallow the rest of the document.
        if (!first || m_groups.size() <= 2)
            kw = K_none;
        break;
    default:
        break;
    }

    // A starred group whose word is unknown is skipped whole.
    if (gr.star) {
        // Cleared with the first word, so later words of the group are not tested again.
        gr.star = false;
        switch (kw) {
        case K_fldinst: case K_fldrslt: case K_ud: case K_shppict: case K_footnote:
        case K_listtable: case K_listoverridetable: case K_pn: case K_nesttableprops:
        case K_listtext: case K_info: case K_rawdest: case K_pict: case K_result:
        case K_shpinst:
            break;
        default:
            skipGroup();
            return;
        }
    }

    // These destinations give words their own meaning: \f names an entry in the font table and \li
    // a level's indent in the list table. They return here, so such words don't reach the text or
    // paragraph state.
    switch (g().dest) {
    case Dest::FontTable:
        switch (kw) {
        case K_f:
            // The entry before had no semicolon, so the next \f ends it.
            if (m_fontEntry >= 0 && !m_fontText.trimmed().isEmpty()) {
                m_fontText.append(QLatin1Char(';'));
                finishFontEntry();
            }
            m_fontEntry = std::max(0, p);
            m_fontDef = FontDef();
            break;
        case K_fcharset:
            m_fontDef.charset = p;
            // The charset supplies a code page only if none is set yet, so an earlier \cpg stays
            // in force.
            if (!m_fontDef.codePage || m_fontDef.codePage == 0)
                m_fontDef.codePage = codePageForCharset(p);
            break;
        case K_cpg:
            // An explicit code page wins over the charset.
            if (p > 0)
                m_fontDef.codePage = p;
            break;
        case K_skipdest:
            skipGroup();
            break;
        case K_u:
            appendUnit(p < -32768 || p > 65535 ? char16_t(0xFFFD) : char16_t(p < 0 ? p + 65536 : p));
            m_skip = g().uc;
            break;
        case K_uc:
            g().uc = std::clamp(p, 0, 16);
            break;
        default:
            break;
        }
        return;
    case Dest::ColorTable:
        if (kw == K_red)
            m_red = p;
        else if (kw == K_green)
            m_green = p;
        else if (kw == K_blue)
            m_blue = p;
        return;
    case Dest::ListTable: {
        switch (kw) {
        case K_list:
            m_listDefs.emplace_back();
            break;
        case K_listlevel:
            // A list has at most 9 levels, matching the range 0 to 8 allowed for \ilvl.
            if (!m_listDefs.empty() && m_listDefs.back().levels.size() < 9)
                m_listDefs.back().levels.emplace_back();
            break;
        case K_levelnfc:
            if (!m_listDefs.empty() && !m_listDefs.back().levels.empty())
                m_listDefs.back().levels.back().nfc = p;
            break;
        case K_li:
            if (!m_listDefs.empty() && !m_listDefs.back().levels.empty())
                m_listDefs.back().levels.back().li = p;
            break;
        case K_listid:
            if (!m_listDefs.empty())
                m_listDefs.back().id = p;
            break;
        case K_skipdest:
            skipGroup();
            break;
        default:
            break;
        }
        return;
    }
    case Dest::ListOverrideTable:
        switch (kw) {
        case K_listid:
            // The list id comes before its \ls number, so it waits under key -1. Real \ls numbers
            // in paragraphs are 0 or more and don't meet it.
            m_overrides[-1] = p;
            break;
        case K_ls:
            if (m_overrides.count(-1))
                m_overrides[p] = m_overrides[-1];
            break;
        case K_listoverride:
            // A new entry starts without an id, so it can't pick up the one of the entry before.
            m_overrides.erase(-1);
            break;
        case K_skipdest:
            skipGroup();
            break;
        default:
            break;
        }
        return;
    case Dest::Pn:
        // Changes the group's own copy of the paragraph; closeGroup hands the numbering to the
        // group around it.
        switch (kw) {
        case K_pnlvlblt: g().para.pnKind = 1; break;
        case K_pnlvlbody: g().para.pnKind = 2; break;
        case K_pndec: g().para.pnStyle = 0; break;
        case K_pnucrm: g().para.pnStyle = 1; break;
        case K_pnlcrm: g().para.pnStyle = 2; break;
        case K_pnucltr: g().para.pnStyle = 3; break;
        case K_pnlcltr: g().para.pnStyle = 4; break;
        case K_skipdest: skipGroup(); break;
        default: break;
        }
        return;
    case Dest::Pict:
        switch (kw) {
        case K_pngblip: m_pict.kind = 1; break;
        case K_jpegblip: m_pict.kind = 2; break;
        case K_otherblip: m_pict.kind = 3; break;
        case K_picw: m_pict.picw = p; break;
        case K_pich: m_pict.pich = p; break;
        case K_picwgoal: m_pict.goalw = p; break;
        case K_pichgoal: m_pict.goalh = p; break;
        case K_picscalex: m_pict.scalex = p; break;
        case K_picscaley: m_pict.scaley = p; break;
        case K_skipdest: skipGroup(); break;
        default: break;
        }
        return;
    default:
        break;
    }

    // These references point at the top group. Cases that call skipGroup or keepRaw pop that group
    // and must return without using them again.
    Group &cur = g();
    CharState &c = cur.chr;
    ParaState &pa = cur.para;
    switch (kw) {
    case K_none:
        return;
    case K_ansi: m_ansiCp = 1252; return;
    case K_mac: m_ansiCp = 10000; return;
    case K_pc: m_ansiCp = 437; return;
    case K_pca: m_ansiCp = 850; return;
    case K_ansicpg: m_ansiCp = p > 0 ? p : 1252; return;
    case K_deff:
        m_deff = std::max(0, p);
        if (c.font < 0)
            c.font = m_deff;
        // The default font may come after groups were opened, so those still without a font get it
        // now.
        for (Group &gg : m_groups)
            if (gg.chr.font < 0)
                gg.chr.font = m_deff;
        return;
    case K_uc: cur.uc = std::clamp(p, 0, 16); return;
    case K_u:
        appendUnit(p < -32768 || p > 65535 ? char16_t(0xFFFD) : char16_t(p < 0 ? p + 65536 : p));
        // The character itself is delivered; the next uc items are its substitute for older
        // readers and are skipped.
        m_skip = cur.uc;
        return;
    case K_upr:
        cur.outerDest = cur.dest;
        cur.dest = Dest::Drop;
        return;
    case K_ud:
        cur.dest = cur.outerDest;
        return;
    case K_fonttbl:
        cur.dest = Dest::FontTable;
        // Lets closeGroup store a last entry that has no semicolon.
        cur.owns |= OwnsFontEntry;
        m_fontEntry = -1;
        m_fontDef = FontDef();
        m_fontText.clear();
        return;
    case K_colortbl:
        cur.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case K_skipdest:
        skipGroup();
        return;
    case K_shp:
        m_shapeTextShown = false;
        return;
    case K_shpinst:
        // Only a text box's text is shown; the rest of the shape is read and dropped.
        if (cur.dest == Dest::Body) {
            flushRun();
            cur.dest = Dest::Drop;
            cur.shapeInst = true;
        } else {
            skipGroup();
        }
        return;
    case K_shptxt:
        // Only the first text group in a shape's instructions is shown. Its groups inherit
        // shapeLevel, so a \shptxt further inside is skipped.
        if (cur.dest == Dest::Drop && cur.shapeInst && cur.shapeLevel < 0) {
            cur.dest = Dest::Body;
            cur.shapeLevel = int(m_tables.size());
            pa = ParaState();
            pa.intbl = cur.shapeLevel > 0;
            pa.itap = cur.shapeLevel;
            m_shapeTextShown = true;
        } else {
            skipGroup();
        }
        return;
    case K_shprslt:
        // The copy of a shape for readers without shapes: skipped once its text was shown.
        if (m_shapeTextShown && cur.dest == Dest::Body) {
            m_shapeTextShown = false;
            skipGroup();
        }
        return;
    case K_info:
        if (m_whole && m_groups.size() > 1)
            keepRaw(&m_info);
        else
            skipGroup();
        return;
    case K_rawdest:
        if (m_whole && m_groups.size() > 1)
            keepRaw(&m_sections);
        else
            skipGroup();
        return;
    case K_footnote:
        if (m_groups.size() > 1 && (cur.dest == Dest::Body))
            keepRaw(nullptr);
        else if (m_groups.size() > 1)
            skipGroup();
        return;
    case K_chftn:
        if (cur.dest == Dest::Body) {
            flushRun();
            ensureContext();
            const int pos = m_cur.position();
            QTextCharFormat f = charFormat(c);
            // Marks the number as a footnote reference even if no footnote group follows it.
            f.setProperty(RawRtfProperty, QByteArray("\\chftn "));
            m_cur.insertText(QString::number(++m_footnotes), f);
            m_blockHasContent = true;
            m_markerPos = pos;
        }
        return;
    case K_f: c.font = p; return;
    case K_fcharset: case K_cpg: return;
    // The link belongs to the field around the text and not to its formatting, so \plain keeps it.
    case K_plain: {
        const int link = c.link;
        c = CharState();
        c.font = m_deff;
        c.link = link;
        return;
    }
    case K_b: c.bold = on; return;
    case K_i: c.italic = on; return;
    case K_ul: c.underline = on; return;
    case K_ulnone: c.underline = 0; return;
    case K_strike: c.strike = on; return;
    case K_super: c.valign = on ? 1 : 0; return;
    case K_sub: c.valign = on ? 2 : 0; return;
    case K_nosupersub: c.valign = 0; return;
    // In half points, so the range is 1 to 1638 pt; without a number the size is 12 pt.
    case K_fs: c.fs = t.hasParam ? std::clamp(p, 2, 3276) : 24; return;
    case K_cf: c.fg = std::max(0, p); return;
    case K_cb: case K_highlight: c.bg = std::max(0, p); return;
    case K_v: c.hidden = on; return;
    // Both words share one field, so switching one off must not clear the other: \caps0 leaves
    // small capitals alone.
    case K_caps: c.caps = on ? 1 : (c.caps == 1 ? 0 : c.caps); return;
    case K_scaps: c.caps = on ? 2 : (c.caps == 2 ? 0 : c.caps); return;
    // Raised or lowered text reads as superscript or subscript.
    case K_up: c.valign = t.hasParam && p == 0 ? 0 : 1; return;
    case K_dn: c.valign = t.hasParam && p == 0 ? 0 : 2; return;
    case K_loch: case K_hich: c.dbch = 0; return;
    case K_dbch: c.dbch = 1; return;
    case K_ab: if (c.dbch) c.abold = on; return;
    case K_ai: if (c.dbch) c.aitalic = on; return;
    case K_afs: if (c.dbch) c.afs = t.hasParam ? std::clamp(p, 2, 3276) : 24; return;
    // Resets the paragraph but keeps its place: text in a shape stays at the shape's table level,
    // and nested table properties stay in a nested table.
    case K_pard: {
        pa = ParaState();
        if (cur.shapeLevel >= 0) {
            pa.intbl = cur.shapeLevel > 0;
            pa.itap = cur.shapeLevel;
        } else if (cur.nestProps) {
            pa.intbl = true;
            pa.itap = 2;
        }
        return;
    }
    case K_ql: pa.align = 0; return;
    case K_qc: pa.align = 1; return;
    case K_qr: pa.align = 2; return;
    case K_qj: pa.align = 3; return;
    // 31680 twips are 22 inches. The clamp keeps wild values away from the layout and from
    // overflow in later sums.
    case K_li: pa.li = std::clamp(p, -31680, 31680); return;
    case K_ri: pa.ri = std::clamp(p, -31680, 31680); return;
    case K_fi: pa.fi = std::clamp(p, -31680, 31680); return;
    case K_sb: pa.sb = std::clamp(p, 0, 31680); return;
    case K_sa: pa.sa = std::clamp(p, 0, 31680); return;
    case K_sl: pa.sl = std::clamp(p, -31680, 31680); return;
    case K_slmult: pa.slmult = on; return;
    case K_tqr: pa.nextTabType = 1; return;
    case K_tqc: pa.nextTabType = 2; return;
    case K_tqdec: pa.nextTabType = 3; return;
    case K_tx: case K_tb:
        // At most 64 stops are kept. The pending alignment is reset even for a stop that is left
        // out, so it can't pass to the next one.
        if (pa.tabs.size() < 64)
            pa.tabs.push_back(TabStop{std::clamp(p, 0, 31680), pa.nextTabType});
        pa.nextTabType = 0;
        return;
    case K_rtlpar: pa.rtl = true; return;
    case K_ltrpar: pa.rtl = false; return;
    case K_pagebb: pa.pagebb = on; return;
    case K_intbl:
        // In a text box the level is fixed by the shape's place, so its own table words have no
        // effect.
        if (cur.shapeLevel < 0)
            pa.intbl = on;
        return;
    case K_itap:
        if (cur.shapeLevel < 0)
            pa.itap = std::clamp(p, 0, MaxTableDepth);
        return;
    case K_ls: pa.ls = std::max(0, p); return;
    case K_ilvl: pa.ilvl = std::clamp(p, 0, 8); return;
    case K_trowd: {
        if (cur.shapeLevel >= 0)
            return;
        // A row definition belongs to the outer table unless it stands in nested table properties,
        // where the level is at least 2.
        const int level = cur.nestProps ? std::max(2, pa.itap) : 1;
        m_rowDefs[std::clamp(level, 1, MaxTableDepth)].clear();
        m_rowMerges[std::clamp(level, 1, MaxTableDepth)].clear();
        m_cellMerge = 0;
        return;
    }
    // Merge words come before the \cellx of their cell, so they gather until that word closes the
    // cell's definition.
    case K_clmgf: m_cellMerge |= MergeFirst; return;
    case K_clmrg: m_cellMerge |= MergeInto; return;
    case K_clvmgf: m_cellMerge |= VMergeFirst; return;
    case K_clvmrg: m_cellMerge |= VMergeInto; return;
    case K_cellx: {
        if (cur.shapeLevel >= 0)
            return;
        const int level = cur.nestProps ? std::max(2, pa.itap) : 1;
        auto &def = m_rowDefs[std::clamp(level, 1, MaxTableDepth)];
        auto &merges = m_rowMerges[std::clamp(level, 1, MaxTableDepth)];
        if (def.size() < 63) {
            def.push_back(std::clamp(p, 0, 31680 * 2));
            // Brings the flags to the same length as the boundaries before adding this cell's, so
            // entry k of both describes the same cell.
            merges.resize(def.size() - 1);
            merges.push_back(m_cellMerge);
        }
        m_cellMerge = 0;
        return;
    }
    default:
        break;
    }

    // Words that act on the body only.
    if (cur.dest != Dest::Body && cur.dest != Dest::ListText) {
        // A field inside another one's instruction gets its own entry, which keeps its text out of
        // the outer instruction.
        if (cur.dest == Dest::FieldInst && kw == K_field) {
            cur.owns |= OwnsField;
            m_fields.emplace_back();
        }
        // The result of such an inner field is not shown and must not join the instruction either.
        if (kw == K_fldrslt && cur.dest == Dest::FieldInst)
            cur.dest = Dest::Drop;
        return;
    }
    switch (kw) {
    case K_par:
        if (cur.dest == Dest::Body)
            endParagraph(false);
        return;
    case K_sect:
        // A section break ends the paragraph unless a paragraph mark just did.
        if (!m_pendingBreak)
            endParagraph(false);
        return;
    case K_page:
        // After a paragraph mark the break just moves to the next block; otherwise \page ends the
        // paragraph itself.
        if (m_pendingBreak) {
            m_pageBreakNext = true;
            return;
        }
        endParagraph(true);
        return;
    // U+2028 is a line separator: the text breaks but stays in the same block.
    case K_line: appendUnit(0x2028); return;
    case K_tab: appendUnit('\t'); return;
    case K_emdash: appendUnit(0x2014); return;
    case K_endash: appendUnit(0x2013); return;
    case K_bullet: appendUnit(0x2022); return;
    case K_lquote: appendUnit(0x2018); return;
    case K_rquote: appendUnit(0x2019); return;
    case K_ldblquote: appendUnit(0x201C); return;
    case K_rdblquote: appendUnit(0x201D); return;
    case K_emspace: appendUnit(0x2003); return;
    case K_enspace: appendUnit(0x2002); return;
    case K_qmspace: appendUnit(0x2005); return;
    case K_zwj: appendUnit(0x200D); return;
    case K_zwnj: appendUnit(0x200C); return;
    case K_ltrmark: appendUnit(0x200E); return;
    case K_rtlmark: appendUnit(0x200F); return;
    case K_cell: case K_nestcell: case K_row: case K_nestrow:
        // A table inside a text box is read as its paragraphs: the box sits in one place.
        if (cur.shapeLevel >= 0) {
            if (kw == K_cell || kw == K_nestcell)
                endParagraph(false);
            return;
        }
        break;
    default:
        break;
    }
    switch (kw) {
    case K_cell:
        endCell(1);
        return;
    case K_nestcell:
        // The level comes from the paragraph, and is at least 2 because the word is used for
        // nested cells alone.
        endCell(std::max(2, paraLevel(pa)));
        return;
    case K_row:
        endRow(1);
        return;
    case K_nestrow:
        // Uses the level from \itap but not more than the tables that are open, and at least 2. If
        // just one table is open, endRow finds no such level and ignores the mark.
        endRow(std::max(2, std::min(int(m_tables.size()), std::max(2, pa.itap))));
        return;
    case K_nesttableprops:
        cur.nestProps = true;
        return;
    case K_listtable:
        cur.dest = Dest::ListTable;
        return;
    case K_listoverridetable:
        cur.dest = Dest::ListOverrideTable;
        return;
    case K_pn:
        cur.dest = Dest::Pn;
        cur.owns |= OwnsPn;
        return;
    case K_listtext:
        cur.dest = Dest::ListText;
        cur.owns |= OwnsListText;
        return;
    case K_pict:
        // Writes the text before the picture and starts a clean state, so that nothing from an
        // earlier picture remains.
        flushRun();
        cur.dest = Dest::Pict;
        cur.owns |= OwnsPict;
        m_pict = PictState();
        return;
    case K_field:
        cur.owns |= OwnsField;
        m_fields.emplace_back();
        return;
    case K_fldinst:
        cur.dest = Dest::FieldInst;
        return;
    case K_fldrslt:
        if (!m_fields.empty()) {
            // Text still waiting must be counted before the mark is taken, or it would look like
            // part of the result.
            flushBytes();
            resolveHigh();
            m_fields.back().resultMark = m_shown;
            const QString href = linkFrom(m_fields.back().inst);
            if (!href.isEmpty()) {
                // The link is stored in the group's character state, so it covers the groups
                // inside the result and ends with its brace.
                m_links.append(href);
                c.link = int(m_links.size() - 1);
            }
        }
        return;
    default:
        return;
    }
}

} // namespace

// Accepts leading white space and then wants the exact opening of an RTF document. Empty input, or
// white space alone, gives false.
bool looksLikeRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r'
                                || bytes[i] == '\n' || bytes[i] == '\f' || bytes[i] == '\v'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

// The status for input that does not start as RTF; nothing has been changed in the document when
// it is returned.
static Status notRtf()
{
    Status s;
    s.ok = false;
    s.error = NotRtf;
    s.message = QStringLiteral("The data is not an RTF document: it does not begin with {\\rtf.");
    return s;
}

// Reads a whole document at the start of doc. The contents already there are not removed here.
Status readDocument(QByteArrayView bytes, QTextDocument *doc)
{
    if (!looksLikeRtf(bytes))
        return notRtf();
    // Recording undo steps for a full load is wasted work, so it is off during the read. In Qt,
    // turning it off also clears the existing undo history.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    Reader r(bytes, doc, QTextCursor(doc), true);
    Status s = r.run();
    doc->setUndoRedoEnabled(undo);
    return s;
}

// Markup pasted over a block of selected cells fills those cells from the table it carries.
static bool pasteIntoCells(QByteArrayView bytes, QTextCursor &cursor)
{
    // Returns false for the cases this can't handle, and does so before it changes the target, so
    // the caller can go on with an ordinary paste.
    QTextTable *target = cursor.currentTable();
    int row, rows, col, cols;
    cursor.selectedTableCells(&row, &rows, &col, &cols);
    if (!target || row < 0 || rows <= 0 || col < 0 || cols <= 0)
        return false;
    QTextDocument source;
    if (!readDocument(bytes, &source).ok)
        return false;
    QTextTable *from = nullptr;
    // The first top-level table in the markup is the source; text around it is ignored.
    for (QTextFrame *f : source.rootFrame()->childFrames())
        if ((from = qobject_cast<QTextTable *>(f)))
            break;
    if (!from)
        return false;
    cursor.beginEditBlock();
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const QTextTableCell cell = target->cellAt(row + i, col + j);
            // The old content of each selected cell is removed even where the source table has no
            // cell for it, so a smaller source leaves the remaining cells empty.
            QTextCursor c = cell.firstCursorPosition();
            c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            if (i >= from->rows() || j >= from->columns())
                continue;
            const QTextTableCell src = from->cellAt(i, j);
            QTextCursor s = src.firstCursorPosition();
            s.setPosition(src.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            c.setBlockFormat(s.blockFormat());
            c.insertFragment(QTextDocumentFragment(s));
        }
    }
    cursor.endEditBlock();
    cursor = target->cellAt(row + rows - 1, col + cols - 1).lastCursorPosition();
    return true;
}

// Pastes at the cursor, replacing its selection. On success the cursor stands at the end of what
// was inserted, with nothing selected.
Status insertRtf(QByteArrayView bytes, QTextCursor &cursor)
{
    if (!looksLikeRtf(bytes))
        return notRtf();
    QTextDocument *doc = cursor.document();
    if (!doc)
        return notRtf();
    // A block of cells can't be replaced as one stretch of text, so it is filled cell by cell when
    // the markup carries a table.
    if (cursor.hasComplexSelection() && pasteIntoCells(bytes, cursor))
        return Status();
    Reader r(bytes, doc, cursor, false);
    Status s = r.run();
    cursor = r.cursor();
    cursor.clearSelection();
    return s;
}

} // namespace rtf
