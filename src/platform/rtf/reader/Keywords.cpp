/*
 * Maps the name of an RTF control word to its entry: an id, a kind, flags and, for symbols, a
 * character. Two static lists feed one hash index, the first with full entries and the second with
 * bare names that all become the same skipped destination. The index is built on the first lookup
 * and only read afterwards. Callers get pointers to entries that last as long as the program, or
 * null for a name in neither list.
 */
#include "Keywords.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace rtf::reader {
namespace {

// Short names keep the table rows narrow. The flags are bits, so GK sets both and 0 sets neither.
constexpr KwKind F = KwKind::Flag, T = KwKind::Toggle, V = KwKind::Value,
                 D = KwKind::Destination, S = KwKind::Symbol;
constexpr uint8_t G = AtGroupStart, K = StarKnown, GK = AtGroupStart | StarKnown;

// Words that are to be handled alike share an id: \striked gives K_strike and \qd gives K_qj. Each
// still has its own entry, so the entry's address tells the spellings apart where the id does not.
// The last field is the Unicode character of a symbol, such as 0x2014 for \emdash, and 0 in the
// other rows. The order of rows has no effect on the result as long as no name appears twice.
const Keyword Table[] = {
    // header and code pages
    {"ansi", K_ansi, F, 0, 0}, {"mac", K_mac, F, 0, 0}, {"pc", K_pc, F, 0, 0},
    {"pca", K_pca, F, 0, 0}, {"ansicpg", K_ansicpg, V, 0, 0}, {"deff", K_deff, V, 0, 0},
    {"uc", K_uc, V, 0, 0}, {"u", K_u, V, 0, 0}, {"upr", K_upr, D, 0, 0}, {"ud", K_ud, D, K, 0},
    {"fonttbl", K_fonttbl, D, G, 0}, {"f", K_f, V, 0, 0}, {"fcharset", K_fcharset, V, 0, 0},
    {"cpg", K_cpg, V, 0, 0}, {"colortbl", K_colortbl, D, G, 0}, {"red", K_red, V, 0, 0},
    {"green", K_green, V, 0, 0}, {"blue", K_blue, V, 0, 0},
    // destinations kept or shown
    {"info", K_info, D, GK, 0}, {"footnote", K_footnote, D, GK, 0}, {"chftn", K_chftn, F, 0, 0},
    {"header", K_rawdest, D, GK, 0}, {"headerl", K_rawdest, D, GK, 0},
    {"headerr", K_rawdest, D, GK, 0}, {"headerf", K_rawdest, D, GK, 0},
    {"footer", K_rawdest, D, GK, 0}, {"footerl", K_rawdest, D, GK, 0},
    {"footerr", K_rawdest, D, GK, 0}, {"footerf", K_rawdest, D, GK, 0},
    // breaks
    {"par", K_par, F, 0, 0}, {"page", K_page, F, 0, 0}, {"sect", K_sect, F, 0, 0},
    {"pagebb", K_pagebb, T, 0, 0},
    // special characters
    {"line", K_char, S, 0, 0x2028}, {"tab", K_char, S, 0, '\t'},
    {"emdash", K_char, S, 0, 0x2014}, {"endash", K_char, S, 0, 0x2013},
    {"bullet", K_char, S, 0, 0x2022}, {"lquote", K_char, S, 0, 0x2018},
    {"rquote", K_char, S, 0, 0x2019}, {"ldblquote", K_char, S, 0, 0x201C},
    {"rdblquote", K_char, S, 0, 0x201D}, {"emspace", K_char, S, 0, 0x2003},
    {"enspace", K_char, S, 0, 0x2002}, {"qmspace", K_char, S, 0, 0x2005},
    {"zwj", K_char, S, 0, 0x200D}, {"zwnj", K_char, S, 0, 0x200C},
    {"ltrmark", K_char, S, 0, 0x200E}, {"rtlmark", K_char, S, 0, 0x200F},
    // character formatting
    {"plain", K_plain, F, 0, 0}, {"b", K_b, T, 0, 0}, {"i", K_i, T, 0, 0}, {"ul", K_ul, T, 0, 0},
    {"ulnone", K_ulnone, F, 0, 0}, {"strike", K_strike, T, 0, 0}, {"striked", K_strike, T, 0, 0},
    {"super", K_super, T, 0, 0}, {"sub", K_sub, T, 0, 0}, {"nosupersub", K_nosupersub, F, 0, 0},
    {"fs", K_fs, V, 0, 0}, {"cf", K_cf, V, 0, 0}, {"cb", K_cb, V, 0, 0}, {"chcbpat", K_cb, V, 0, 0},
    {"highlight", K_highlight, V, 0, 0}, {"v", K_v, T, 0, 0}, {"webhidden", K_v, T, 0, 0},
    {"caps", K_caps, T, 0, 0}, {"scaps", K_scaps, T, 0, 0}, {"up", K_up, V, 0, 0},
    {"dn", K_dn, V, 0, 0}, {"ab", K_ab, T, 0, 0}, {"ai", K_ai, T, 0, 0}, {"afs", K_afs, V, 0, 0},
    {"loch", K_loch, F, 0, 0}, {"hich", K_hich, F, 0, 0}, {"dbch", K_dbch, F, 0, 0},
    // underline styles read as underline
    {"uld", K_ul, T, 0, 0}, {"uldash", K_ul, T, 0, 0}, {"uldashd", K_ul, T, 0, 0},
    {"uldashdd", K_ul, T, 0, 0}, {"uldb", K_ul, T, 0, 0}, {"ulhwave", K_ul, T, 0, 0},
    {"ulldash", K_ul, T, 0, 0}, {"ulth", K_ul, T, 0, 0}, {"ulthd", K_ul, T, 0, 0},
    {"ulthdash", K_ul, T, 0, 0}, {"ulthdashd", K_ul, T, 0, 0}, {"ulthdashdd", K_ul, T, 0, 0},
    {"ulthldash", K_ul, T, 0, 0}, {"ululdbwave", K_ul, T, 0, 0}, {"ulw", K_ul, T, 0, 0},
    {"ulwave", K_ul, T, 0, 0},
    // paragraph formatting
    {"pard", K_pard, F, 0, 0}, {"ql", K_ql, F, 0, 0}, {"qc", K_qc, F, 0, 0}, {"qr", K_qr, F, 0, 0},
    {"qj", K_qj, F, 0, 0}, {"qd", K_qj, F, 0, 0}, {"li", K_li, V, 0, 0}, {"lin", K_li, V, 0, 0},
    {"ri", K_ri, V, 0, 0}, {"rin", K_ri, V, 0, 0}, {"fi", K_fi, V, 0, 0}, {"sb", K_sb, V, 0, 0},
    {"sa", K_sa, V, 0, 0}, {"sl", K_sl, V, 0, 0}, {"slmult", K_slmult, T, 0, 0},
    {"tx", K_tx, V, 0, 0}, {"tb", K_tb, V, 0, 0}, {"tqr", K_tqr, F, 0, 0}, {"tqc", K_tqc, F, 0, 0},
    {"tqdec", K_tqdec, F, 0, 0}, {"rtlpar", K_rtlpar, F, 0, 0}, {"ltrpar", K_ltrpar, F, 0, 0},
    // tables
    {"trowd", K_trowd, F, 0, 0}, {"cellx", K_cellx, V, 0, 0}, {"clmgf", K_clmgf, F, 0, 0},
    {"clmrg", K_clmrg, F, 0, 0}, {"clvmgf", K_clvmgf, F, 0, 0}, {"clvmrg", K_clvmrg, F, 0, 0},
    {"intbl", K_intbl, T, 0, 0}, {"itap", K_itap, V, 0, 0}, {"cell", K_cell, F, 0, 0},
    {"row", K_row, F, 0, 0}, {"nestcell", K_nestcell, F, 0, 0}, {"nestrow", K_nestrow, F, 0, 0},
    {"nesttableprops", K_nesttableprops, D, K, 0},
    // lists
    {"listtable", K_listtable, D, GK, 0}, {"list", K_list, F, 0, 0},
    {"listlevel", K_listlevel, F, 0, 0}, {"levelnfc", K_levelnfc, V, 0, 0},
    {"levelnfcn", K_levelnfc, V, 0, 0}, {"levelstartat", K_levelstartat, V, 0, 0},
    {"listid", K_listid, V, 0, 0}, {"listoverridetable", K_listoverridetable, D, GK, 0},
    {"listoverride", K_listoverride, F, 0, 0}, {"ls", K_ls, V, 0, 0}, {"ilvl", K_ilvl, V, 0, 0},
    {"listtext", K_listtext, D, K, 0}, {"pntext", K_listtext, D, K, 0}, {"pn", K_pn, D, GK, 0},
    {"pnlvlblt", K_pnlvlblt, F, 0, 0}, {"pnlvlbody", K_pnlvlbody, F, 0, 0},
    {"pndec", K_pndec, F, 0, 0}, {"pnucltr", K_pnucltr, F, 0, 0}, {"pnlcltr", K_pnlcltr, F, 0, 0},
    {"pnucrm", K_pnucrm, F, 0, 0}, {"pnlcrm", K_pnlcrm, F, 0, 0},
    // pictures
    {"pict", K_pict, D, GK, 0}, {"shppict", K_shppict, D, K, 0}, {"pngblip", K_pngblip, F, 0, 0},
    {"jpegblip", K_jpegblip, F, 0, 0}, {"emfblip", K_otherblip, F, 0, 0},
    {"wmetafile", K_otherblip, V, 0, 0}, {"macpict", K_otherblip, F, 0, 0},
    {"dibitmap", K_otherblip, V, 0, 0}, {"wbitmap", K_otherblip, V, 0, 0},
    {"pmmetafile", K_otherblip, V, 0, 0}, {"picw", K_picw, V, 0, 0}, {"pich", K_pich, V, 0, 0},
    {"picwgoal", K_picwgoal, V, 0, 0}, {"pichgoal", K_pichgoal, V, 0, 0},
    {"picscalex", K_picscalex, V, 0, 0}, {"picscaley", K_picscaley, V, 0, 0},
    // fields and objects
    {"field", K_field, D, 0, 0}, {"fldinst", K_fldinst, D, K, 0}, {"fldrslt", K_fldrslt, D, K, 0},
    {"result", K_result, D, K, 0},
    // shapes
    {"shp", K_shp, D, 0, 0}, {"shpinst", K_shpinst, D, GK, 0}, {"shptxt", K_shptxt, D, G, 0},
    {"shprslt", K_shprslt, D, G, 0},
};

// Destinations whose content is never shown: skipped whole.
const char *const Skipped[] = {
    "stylesheet", "xe", "tc", "tcn", "txe", "rxe", "bkmkstart", "bkmkend", "atnid",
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
    "oldtprops", "fchars", "lchars", "mmath", "factoidname", "ftnalt", "bookmark",
};

// Open addressing over a small array: one hash and usually one compare per control word,
// which matters at a few hundred thousand words per megabyte.
class KeywordIndex {
public:
    // Fills m_skipped completely before any slot points into it. Growing the vector after that
    // could move its elements and leave the slots dangling.
    KeywordIndex()
    {
        m_skipped.reserve(std::size(Skipped));
        for (const char *name : Skipped)
            m_skipped.push_back(Keyword{name, K_skipdest, KwKind::Destination, AtGroupStart, 0});
        // The table goes in first, so a name that stood in both lists would be found with its
        // table entry, not as a skipped destination.
        for (const Keyword &k : Table)
            insert(&k);
        for (const Keyword &k : m_skipped)
            insert(&k);
    }
    // The name needs no terminating zero, because only len bytes are read. Bytes are compared
    // exactly, so case matters: mmathPr is not found as mmathpr.
    const Keyword *find(const char *name, qsizetype len) const
    {
        // The mask keeps the low 11 bits of the hash, a start slot from 0 to 2047. For "b" the
        // hash is 0xE70C2DE5, so the search starts at slot 1509.
        size_t i = hash(name, size_t(len)) & (Size - 1);
        for (;;) {
            const Slot &slot = m_slots[i];
            // A free slot ends the search: insert would have used it for this name. This holds
            // because entries are never removed.
            if (!slot.kw)
                return nullptr;
            // The length is checked first for two reasons. Looking up "b" must not match the first
            // byte of "bullet", and looking up "bullet" must not make memcmp read past the end of
            // the stored "b".
            if (slot.len == len && std::memcmp(slot.kw->name, name, size_t(len)) == 0)
                return slot.kw;
            // Another name sits here, so the next slot is tried; after 2047 the mask leads back to
            // 0.
            i = (i + 1) & (Size - 1);
        }
    }

private:
    // Has to be a power of two, since Size - 1 serves as the bit mask, and larger than the number
    // of names in both lists. With no free slot left, insert and a search for an unknown name
    // would loop forever.
    static constexpr size_t Size = 2048;  // well over twice the keywords
    // Keeps the pointer, not a copy, so the entry must outlive the index. There is no check for
    // duplicates: a second entry of the same name would land further along the probe path, where
    // find never reaches it.
    void insert(const Keyword *k)
    {
        const size_t len = std::strlen(k->name);
        size_t i = hash(k->name, len) & (Size - 1);
        while (m_slots[i].kw)
            i = (i + 1) & (Size - 1);
        // The length is stored so that find can reject most other names without touching their
        // text.
        m_slots[i] = Slot{k, int(len)};
    }
    // 32-bit FNV-1a. The product wraps modulo 2^32 by the rules of unsigned arithmetic. Both
    // insert and find must use this same function, or stored names would be looked for in the
    // wrong place.
    static size_t hash(const char *p, size_t n)
    {
        uint32_t h = 2166136261u;
        // The cast to uchar keeps bytes above 127 from being sign-extended, which would make the
        // hash depend on whether char is signed.
        for (size_t k = 0; k < n; ++k)
            h = (h ^ uchar(p[k])) * 16777619u;
        return h;
    }
    struct Slot {
        // Null marks a free slot.
        const Keyword *kw = nullptr;
        int len = 0;
    };
    // Owns the entries made from the skipped names; the slots point into it, so a copied index
    // would still refer to the vector of the original.
    std::vector<Keyword> m_skipped;
    std::array<Slot, Size> m_slots{};
};

} // namespace

const Keyword *findKeyword(const char *name, qsizetype len)
{
    // Built once, on the first call; C++ guarantees that this happens only once even when several
    // threads arrive together. Later calls only read it, so they need no lock.
    static const KeywordIndex index;
    return index.find(name, len);
}

} // namespace rtf::reader
