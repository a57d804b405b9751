/*
 * Finds the entry for an RTF control word from its letters: an id, the part of the reader that
 * acts on it, its flags and a small detail. The words stand in a main table and in plain lists
 * grouped by what they belong to. One index object, built as the program starts, turns the lists
 * into entries like the table's and files pointers to them in two hash tables, one for names of up
 * to eight letters and one for longer names. Lookup picks the hash table by length and walks from
 * the hashed slot to a match or an empty slot. Nothing changes after construction, so the entries
 * handed out stay valid until the program ends.
 */
#include "core/Keywords.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace rtf {
namespace {

// The part of the reader that acts on each word, in two letters to keep the rows short.
constexpr KwPart Tx = KwPart::Text, DT = KwPart::DocTables, Ch = KwPart::Char, Pa = KwPart::Para,
                 Rw = KwPart::Raw, Br = KwPart::Break, TD = KwPart::TableDef, TM = KwPart::TableMark,
                 Li = KwPart::Lists, Pi = KwPart::Picture, Fd = KwPart::Field, Sy = KwPart::Symbol,
                 Rc = KwPart::Record, Bd = KwPart::Border, In = KwPart::Inside;
// The flags are bits, so the names add up: GD is 1 + 4 = 5, KD is 2 + 4 = 6 and GKD is 7. By the
// rules of KwFlags, a GD word such as \fonttbl is understood as the first word of its group but
// not after \*, while a GKD word such as \footnote is understood both ways.
constexpr uint8_t G = AtGroupStart, K = StarKnown, GK = AtGroupStart | StarKnown, D = Destination,
                  GD = G | D, KD = K | D, GKD = GK | D;

// Columns are name, id, part, flags and symbol. Several names may share an id: \qd gives K_qj just
// as \qj does, and \lin gives K_li. Where such words must still differ, symbol tells them apart:
// \highlight, \cb and \chcbpat are all K_cb, with 0, 1 and 2. What symbol means therefore depends
// on the id: a character for K_char (\emdash is 0x2014), a leader kind for K_tabLeader, a line
// kind for K_ul. These entries are filed first, so they win over a list below that has the same
// name.
const Keyword Table[] = {
    // header and code pages
    {"ansi", K_ansi, DT, 0, 0}, {"mac", K_mac, DT, 0, 0}, {"pc", K_pc, DT, 0, 0},
    {"pca", K_pca, DT, 0, 0}, {"ansicpg", K_ansicpg, DT, 0, 0}, {"deff", K_deff, DT, 0, 0},
    {"uc", K_uc, Tx, 0, 0}, {"u", K_u, Tx, 0, 0}, {"upr", K_upr, Tx, D, 0}, {"ud", K_ud, Tx, KD, 0},
    {"fonttbl", K_fonttbl, DT, GD, 0}, {"f", K_f, Ch, 0, 0}, {"fcharset", K_fcharset, DT, 0, 0},
    {"cpg", K_cpg, DT, 0, 0}, {"colortbl", K_colortbl, DT, GD, 0}, {"red", K_red, In, 0, 0},
    {"green", K_green, In, 0, 0}, {"blue", K_blue, In, 0, 0},
    // destinations kept or shown
    {"info", K_info, Rw, GKD, 0}, {"footnote", K_footnote, Rw, GKD, 0}, {"chftn", K_chftn, Rw, 0, 0},
    {"header", K_rawdest, Rw, GKD, 0}, {"headerl", K_rawdest, Rw, GKD, 0},
    {"headerr", K_rawdest, Rw, GKD, 0}, {"headerf", K_rawdest, Rw, GKD, 0},
    {"footer", K_rawdest, Rw, GKD, 0}, {"footerl", K_rawdest, Rw, GKD, 0},
    {"footerr", K_rawdest, Rw, GKD, 0}, {"footerf", K_rawdest, Rw, GKD, 0},
    // breaks
    {"par", K_par, Br, 0, 0}, {"page", K_page, Br, 0, 0}, {"sect", K_sect, Br, 0, 0},
    {"pagebb", K_pagebb, Pa, 0, 0},
    // special characters
    {"line", K_char, Sy, 0, 0x2028}, {"tab", K_char, Sy, 0, '\t'},
    {"emdash", K_char, Sy, 0, 0x2014}, {"endash", K_char, Sy, 0, 0x2013},
    {"bullet", K_char, Sy, 0, 0x2022}, {"lquote", K_char, Sy, 0, 0x2018},
    {"rquote", K_char, Sy, 0, 0x2019}, {"ldblquote", K_char, Sy, 0, 0x201C},
    {"rdblquote", K_char, Sy, 0, 0x201D}, {"emspace", K_char, Sy, 0, 0x2003},
    {"enspace", K_char, Sy, 0, 0x2002}, {"qmspace", K_char, Sy, 0, 0x2005},
    {"zwj", K_char, Sy, 0, 0x200D}, {"zwnj", K_char, Sy, 0, 0x200C},
    {"ltrmark", K_char, Sy, 0, 0x200E}, {"rtlmark", K_char, Sy, 0, 0x200F},
    // character formatting
    {"plain", K_plain, Ch, 0, 0}, {"b", K_b, Ch, 0, 0}, {"i", K_i, Ch, 0, 0}, 
    {"ulnone", K_ulnone, Ch, 0, 0}, {"strike", K_strike, Ch, 0, 0}, {"striked", K_strike, Ch, 0, 0},
    {"super", K_super, Ch, 0, 0}, {"sub", K_sub, Ch, 0, 0}, {"nosupersub", K_nosupersub, Ch, 0, 0},
    {"fs", K_fs, Ch, 0, 0}, {"cf", K_cf, Ch, 0, 0}, {"cb", K_cb, Ch, 0, 1}, {"chcbpat", K_cb, Ch, 0, 2},
    {"highlight", K_cb, Ch, 0, 0}, {"v", K_v, Ch, 0, 0}, {"webhidden", K_v, Ch, 0, 0},
    {"caps", K_caps, Ch, 0, 0}, {"scaps", K_scaps, Ch, 0, 0}, {"up", K_up, Ch, 0, 0},
    {"dn", K_dn, Ch, 0, 0}, {"ab", K_ab, Ch, 0, 0}, {"ai", K_ai, Ch, 0, 0}, {"afs", K_afs, Ch, 0, 0},
    {"loch", K_loch, Ch, 0, 0}, {"hich", K_hich, Ch, 0, 0}, {"dbch", K_dbch, Ch, 0, 0},
    {"af", K_af, Ch, 0, 0}, {"rtlch", K_rtlch, Ch, 0, 0}, {"ltrch", K_ltrch, Ch, 0, 0},
    // paragraph formatting
    {"pard", K_pard, Pa, 0, 0}, {"ql", K_ql, Pa, 0, 0}, {"qc", K_qc, Pa, 0, 0}, {"qr", K_qr, Pa, 0, 0},
    {"qj", K_qj, Pa, 0, 0}, {"qd", K_qj, Pa, 0, 0}, {"li", K_li, Pa, 0, 0}, {"lin", K_li, Pa, 0, 0},
    {"ri", K_ri, Pa, 0, 0}, {"rin", K_ri, Pa, 0, 0}, {"fi", K_fi, Pa, 0, 0}, {"sb", K_sb, Pa, 0, 0},
    {"sa", K_sa, Pa, 0, 0}, {"sl", K_sl, Pa, 0, 0}, {"slmult", K_slmult, Pa, 0, 0},
    {"tx", K_tx, Pa, 0, 0}, {"tb", K_tb, Pa, 0, 0}, {"tqr", K_tqr, Pa, 0, 0}, {"tqc", K_tqc, Pa, 0, 0},
    {"tqdec", K_tqdec, Pa, 0, 0}, {"rtlpar", K_rtlpar, Pa, 0, 0}, {"ltrpar", K_ltrpar, Pa, 0, 0},
    // tables
    {"trowd", K_trowd, TD, 0, 0}, {"cellx", K_cellx, TD, 0, 0}, {"clmgf", K_clmgf, TD, 0, 0},
    {"clmrg", K_clmrg, TD, 0, 0}, {"clvmgf", K_clvmgf, TD, 0, 0}, {"clvmrg", K_clvmrg, TD, 0, 0},
    {"intbl", K_intbl, Pa, 0, 0}, {"itap", K_itap, Pa, 0, 0}, {"cell", K_cell, TM, 0, 0},
    {"row", K_row, TM, 0, 0}, {"nestcell", K_nestcell, TM, 0, 0}, {"nestrow", K_nestrow, TM, 0, 0},
    {"nesttableprops", K_nesttableprops, TM, KD, 0},
    // lists
    {"listtable", K_listtable, Li, GKD, 0}, {"list", K_list, In, 0, 0},
    {"listlevel", K_listlevel, In, 0, 0}, {"levelnfc", K_levelnfc, In, 0, 0},
    {"levelnfcn", K_levelnfc, In, 0, 0}, {"levelstartat", K_levelstartat, In, 0, 0},
    {"listid", K_listid, In, 0, 0}, {"listoverridetable", K_listoverridetable, Li, GKD, 0},
    {"listoverride", K_listoverride, In, 0, 0}, {"ls", K_ls, Pa, 0, 0}, {"ilvl", K_ilvl, Pa, 0, 0},
    {"listtext", K_listtext, Li, KD, 0}, {"pntext", K_listtext, Li, KD, 0}, {"pn", K_pn, Li, GKD, 0},
    {"pnlvlblt", K_pnlvlblt, In, 0, 0}, {"pnlvlbody", K_pnlvlbody, In, 0, 0},
    {"pndec", K_pndec, In, 0, 0}, {"pnucltr", K_pnucltr, In, 0, 0}, {"pnlcltr", K_pnlcltr, In, 0, 0},
    {"pnucrm", K_pnucrm, In, 0, 0}, {"pnlcrm", K_pnlcrm, In, 0, 0},
    {"leveljc", K_leveljc, In, 0, 0}, {"leveljcn", K_leveljc, In, 0, 0},
    {"levelfollow", K_levelfollow, In, 0, 0},
    {"lfolevel", K_lfolevel, In, 0, 0}, {"listoverridestartat", K_listoverridestartat, In, 0, 0},
    // pictures
    {"pict", K_pict, Pi, GKD, 0}, {"shppict", K_shppict, In, KD, 0}, {"pngblip", K_pngblip, In, 0, 0},
    {"jpegblip", K_jpegblip, In, 0, 0}, {"emfblip", K_emfblip, In, 0, 0},
    {"wmetafile", K_wmetafile, In, 0, 0}, {"macpict", K_otherblip, In, 0, 0},
    {"dibitmap", K_dibitmap, In, 0, 0}, {"wbitmap", K_wbitmap, In, 0, 0},
    {"wbmbitspixel", K_wbmbitspixel, In, 0, 0}, {"wbmplanes", K_wbmplanes, In, 0, 0},
    {"wbmwidthbytes", K_wbmwidthbytes, In, 0, 0},
    {"pmmetafile", K_otherblip, In, 0, 0}, {"picw", K_picw, In, 0, 0}, {"pich", K_pich, In, 0, 0},
    {"picwgoal", K_picwgoal, In, 0, 0}, {"pichgoal", K_pichgoal, In, 0, 0},
    {"picscalex", K_picscalex, In, 0, 0}, {"picscaley", K_picscaley, In, 0, 0},
    {"piccropl", K_piccropl, In, 0, 0}, {"piccropr", K_piccropr, In, 0, 0},
    {"piccropt", K_piccropt, In, 0, 0}, {"piccropb", K_piccropb, In, 0, 0},
    // fields and objects
    {"field", K_field, Fd, D, 0}, {"fldinst", K_fldinst, Fd, KD, 0}, {"fldrslt", K_fldrslt, Fd, KD, 0},
    {"result", K_result, In, KD, 0},
    // shapes
    {"shp", K_shp, Rw, D, 0}, {"shpgrp", K_shp, Rw, D, 0}, {"shpinst", K_shpinst, Rw, GKD, 0}, {"shptxt", K_shptxt, Rw, GD, 0},
    {"shprslt", K_shprslt, Rw, GD, 0},
    // kept words with a meaning of their own
    {"sectd", K_sectd, Rc, 0, 0}, {"s", K_style, Pa, 0, 0}, {"tldot", K_tabLeader, Pa, 0, 1}, {"tlmdot", K_tabLeader, Pa, 0, 2},
    {"tlhyph", K_tabLeader, Pa, 0, 3}, {"tlul", K_tabLeader, Pa, 0, 4}, {"tlth", K_tabLeader, Pa, 0, 5},
    {"tleq", K_tabLeader, Pa, 0, 6}, {"shading", K_paraShading, Pa, 0, 0},
    {"cbpat", K_paraPattern, Pa, 0, 0}, {"clcbpat", K_cellPattern, TD, 0, 0},
    {"clshdng", K_cellShading, TD, 0, 0}, {"clvertalt", K_cellVAlign, TD, 0, 0},
    {"clvertalc", K_cellVAlign, TD, 0, 1}, {"clvertalb", K_cellVAlign, TD, 0, 2},
    {"trrh", K_trrh, TD, 0, 0}, {"trgaph", K_trgaph, TD, 0, 0}, {"expnd", K_expnd, Ch, 0, 0},
    {"expndtw", K_expndtw, Ch, 0, 0}, {"charscalex", K_charscalex, Ch, 0, 0},
    {"deleted", K_deleted, Ch, 0, 0}, {"chatn", K_inlineWord, Rw, 0, 0},
    {"brdrw", K_borderWord, Bd, 0, 1}, {"brdrcf", K_borderWord, Bd, 0, 2},
    {"brsp", K_borderWord, Bd, 0, 0},
    // underline styles: symbol is the kind, shared with the writer
    {"ul", K_ul, Ch, 0, 0}, {"uld", K_ul, Ch, 0, 1}, {"uldash", K_ul, Ch, 0, 2},
    {"uldashd", K_ul, Ch, 0, 3}, {"uldashdd", K_ul, Ch, 0, 4}, {"uldb", K_ul, Ch, 0, 5},
    {"ulhwave", K_ul, Ch, 0, 6}, {"ulldash", K_ul, Ch, 0, 7}, {"ulth", K_ul, Ch, 0, 8},
    {"ulthd", K_ul, Ch, 0, 9}, {"ulthdash", K_ul, Ch, 0, 10}, {"ulthdashd", K_ul, Ch, 0, 11},
    {"ulthdashdd", K_ul, Ch, 0, 12}, {"ulthldash", K_ul, Ch, 0, 13}, {"ululdbwave", K_ul, Ch, 0, 14},
    {"ulw", K_ul, Ch, 0, 15}, {"ulwave", K_ul, Ch, 0, 16},
};

// Words kept for the writer, by what they belong to. Each is written back as it came.
const char *const KeptDoc[] = {
    "paperw", "paperh", "margl", "margr", "margt", "margb", "gutter", "margmirror", "facingp",
    "landscape", "rtlgutter", "gutterprl", "deftab", "deflang", "deflangfe", "adeflang",
    "widowctrl", "ftnbj", "ftnstart", "ftnrstpg", "ftnrestart", "ftnrstcont", "ftnnar",
    "ftnnalc", "ftnnauc", "ftnnrlc", "ftnnruc", "ftnnchi", "aftnnar", "aftnnalc", "aftnnauc",
    "aftnnrlc", "aftnnruc", "aftnbj", "aftntj", "aftnstart", "aftnrestart", "aftnrstcont",
    "enddoc", "endnotes", "ftntj", "fet", "pgnstart", "psz", "viewscale", "viewzk", "viewbksp",
    "dntblnsbdb", "noxlattoyen", "expshrtn", "noultrlspc", "nospaceforul", "formshade",
    "horzdoc", "dghspace", "dgvspace", "dghorigin", "dgvorigin", "dghshow", "dgvshow",
    "jcompress", "jexpand", "splytwnine", "ftnlytwnine", "htmautsp", "useltbaln", "alntblind",
    "lytcalctblwd", "lyttblrtgr", "lnbrkrule", "nobrkwrptbl", "snaptogridincell",
    "allowfieldendsel", "wrppunct", "asianbrkrule", "newtblstyruls", "nogrowautofit",
    "usenormstyforlist", "noindnmbrts", "felnbrelev", "nocxsptable", "indrlsweleven",
    "noafcnsttbl", "afelev", "utinl", "hwelev", "spltpgpar", "notcvasp", "notbrkcnstfrctbl",
    "notvatxbx", "krnprsnet", "cachedcolbal", "rtldoc", "ltrdoc", "doctype", "lytprtmet",
    "hyphhotz", "hyphconsec", "hyphcaps", "hyphauto", "linestart",
    "pgbrdrsnap", "truncex", "nolead", "msmcap", "makebackup", "defformat",
    "bookfold", "bookfoldrev", "bookfoldsheets", "twoonone", "vertdoc", "rempersonalinfo",
    "fracwidth", "brkfrm", "sprstsp", "sprsspbf", "otblrul", "transmf", "swpbdr", "lytexcttp",
    "oldlinewrap", "oldas", "sprsbsp", "sprslnsp", "sprstsm", "subfontbysize",
    "truncatefontheight", "wpjst", "wpsp", "wraptrsp", "nolnhtadjtbl",
    "trackformatting", "trackmoves",
    "aenddoc", "aendnotes", "adeff", "stshfdbch", "stshfloch", "stshfhich", "stshfbi", "nouicompat", "dgmargin", "validatexml", "showxmlerrors", "relyonvml", "noqfpromote", "nofeaturethrottle", "showplaceholdtext", "saveinvalidxml", "themelang", "themelangfe", "themelangcs",
};
// These share the part Record with the document words, and the id, K_keepSect against K_keepDoc,
// is what separates the two. Near twins are different words: \pgnstart is in the document list and
// \pgnstarts here, and likewise \ftnbj and \sftnbj. Whole names are compared, so neither can be
// taken for the other.
const char *const KeptSect[] = {
    "sbknone", "sbkcol", "sbkpage", "sbkeven", "sbkodd", "pgwsxn", "pghsxn", "marglsxn",
    "margrsxn", "margtsxn", "margbsxn", "guttersxn", "margmirsxn", "lndscpsxn", "titlepg",
    "headery", "footery", "pgnstarts", "pgncont", "pgnrestart", "pgndec", "pgnucrm", "pgnlcrm",
    "pgnucltr", "pgnlcltr", "pgnbidia", "pgnbidib", "pgnchosung", "pgncnum", "pgnx", "pgny",
    "pgnhn", "pgnhnsc", "pgnhnsh", "pgnhnsp", "pgnhnsn", "pgnhnsm", "cols", "colsx", "colno",
    "colsr", "colw", "linebetcol", "linemod", "linex", "linestarts", "linerestart", "lineppage",
    "linecont", "vertalt", "vertalc", "vertalj", "vertalb", "vertal", "endnhere", "sectunlocked",
    "sectlinegrid", "sectdefaultcl", "sectexpand", "sectspecifycl", "sectspecifyl",
    "sectspecifygenN", "ds", "stextflow", "rtlsect", "ltrsect", "pgbrdropt", "binfsxn",
    "binsxn", "sftnbj", "sftntj", "sftnstart", "sftnrstpg", "sftnrestart", "sftnrstcont",
    "sftnnar", "sftnnalc", "saftnnar", "saftnstart", "saftnrestart", "saftnrstcont", "pgbrdrhead", "pgbrdrfoot",
};
// Each gets K_keepPara with symbol 0, and so do the shading patterns in KeptParaPattern. Code that
// must tell one of these words from another has to look at the entry's name.
const char *const KeptPara[] = {
    "keepn", "keep", "widctlpar", "nowidctlpar", "outlinelevel", "hyphpar", "noline",
    "contextualspace", "adjustright", "aspalpha", "aspnum", "fahang", "facenter", "faroman",
    "favar", "fafixed", "nosnaplinegrid", "sbauto", "saauto", "lisa", "lisb", "wrapdefault",
    "nooverflow", "nocwrap", "yts", "absw", "absh", "phmrg", "phpg", "phcol", "posx", "posxc",
    "posxi", "posxo", "posxl", "posxr", "posnegx", "posy", "posyil", "posyt", "posyc", "posyb",
    "posyin", "posyout", "posnegy", "pvmrg", "pvpg", "pvpara", "dxfrtext", "dfrmtxtx",
    "dfrmtxty", "wraparound", "wrapthrough", "wraptight", "nowrap", "overlay", "absnoovrlp",
    "frmtxlrtb", "frmtxtbrl", "frmtxbtlr", "frmtxlrtbv", "frmtxtbrlv", "dropcapli", "dropcapt",
    "qk", "qt", "cfpat", "faauto",
};
// These get K_keepChar and the part Char, so they go to the same part of the reader as \b or \fs.
// A word that needs handling of its own belongs in the main table with its own id, as \expnd and
// \deleted have.
const char *const KeptChar[] = {
    "cs", "lang", "langfe", "langnp", "langfenp", "alang", "noproof", "kerning", "outl", "shad",
    "embo", "impr", "cchs", "animtext", "accnone", "accdot", "acccomma", "acccircle",
    "accunderdot", "revised", "revauth", "revdttm", "revauthdel", "revdttmdel", "crauth",
    "crdate", "chshdng", "chcfpat", "fittext", "gcw", "gridtbl",
};
// Font table words kept with their font: family, pitch, bias.
const char *const KeptFont[] = {
    "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fbidi", "fnil", "fprq",
    "fbias", "ftnil", "fttruetype",
};
// Row words and cell words both go to the part TableDef, where \trowd and \cellx are read too.
// They differ by id, K_keepRow here and K_keepCell for the next list, so a word put in the wrong
// list would be kept with the wrong owner.
const char *const KeptRow[] = {
    "trleft", "trhdr", "trkeep", "trkeepfollow", "trqc", "trql", "trqr", "trpaddl", "trpaddr",
    "trpaddt", "trpaddb", "trpaddfl", "trpaddfr", "trpaddft", "trpaddfb", "trspdl", "trspdr",
    "trspdt", "trspdb", "trspdfl", "trspdfr", "trspdft", "trspdfb", "trftsWidth", "trwWidth",
    "trftsWidthB", "trwWidthB", "trftsWidthA", "trwWidthA", "trautofit", "tblind",
    "tblindtype", "tbllkbestfit", "tbllkborder", "tbllkcolor", "tbllkfont", "tbllkhdrcols",
    "tbllkhdrrows", "tbllklastcol", "tbllklastrow", "tbllknocolband", "tbllknorowband",
    "tbllkshading", "taprtl", "ts", "trcbpat", "trcfpat", "trshdng", "irow", "irowband",
    "tabsnoovrlp", "tdfrmtxtLeft", "tdfrmtxtRight", "tdfrmtxtTop", "tdfrmtxtBottom", "tpvpara",
    "tpvmrg", "tpvpg", "tphmrg", "tphpg", "tphcol", "tposx", "tposxc", "tposxi", "tposxo",
    "tposxl", "tposxr", "tposnegx", "tposy", "tposyt", "tposyc", "tposyb", "tposyil",
    "tposyin", "tposyout", "tposnegy", "rtlrow", "ltrrow", "trflat", "trauth", "trdate",
};
// Capitals count, since names are compared byte for byte: \clNoWrap is found, \clnowrap is not. A
// new word must be spelled here exactly as it stands in a document.
const char *const KeptCell[] = {
    "clpadl", "clpadr", "clpadt", "clpadb", "clpadfl", "clpadfr", "clpadft", "clpadfb",
    "clspl", "clspr", "clspt", "clspb", "clspfl", "clspfr", "clspft", "clspfb", "clftsWidth",
    "clwWidth", "clhidemark", "clNoWrap", "clFitText", "cltxlrtb", "cltxtbrl", "cltxbtlr",
    "cltxlrtbv", "cltxtbrlv", "clcfpat", "clbghoriz", "clbgvert", "clbgfdiag", "clbgbdiag",
    "clbgcross", "clbgdcross", "clbgdkhor", "clbgdkvert", "clbgdkfdiag", "clbgdkbdiag",
    "clbgdkcross", "clbgdkdcross", "clins", "cldel", "clmrgd", "clmrgdr", "clsplit", "clsplitr",
    "clshdrawnil", "clheight",
};
// Paragraph shading patterns, kept like the other paragraph words.
const char *const KeptParaPattern[] = {
    "bghoriz", "bgvert", "bgfdiag", "bgbdiag", "bgcross", "bgdcross", "bgdkhoriz", "bgdkvert",
    "bgdkfdiag", "bgdkbdiag", "bgdkcross", "bgdkdcross",
};
// Border style words, by the look they are shown with (Keyword::symbol).
struct BorderStyleWord {
    const char *name;
    // Becomes Keyword::symbol under K_borderWord, an id shared with \brsp, \brdrw and \brdrcf,
    // which hold 0, 1 and 2 in the main table. The looks therefore start at 3, and a new look must
    // stay clear of those three values or it would read as a spacing, width or colour.
    char16_t look;  // 3 none, 4 solid, 5 double, 6 dotted, 7 dashed
};
// Many styles fold into few looks: \brdrwavy counts as solid (4), \brdrwavydb and \brdrtriple as
// double (5), and \brdrdashdotstr as dashed (7). The entry's name still holds the exact style.
const BorderStyleWord BorderStyles[] = {
    {"brdrs", 4}, {"brdrth", 4}, {"brdrsh", 4}, {"brdrhair", 4}, {"brdrinset", 4},
    {"brdroutset", 4}, {"brdrframe", 4}, {"brdremboss", 4}, {"brdrengrave", 4},
    {"brdrwavy", 4}, {"brdrwavydb", 5}, {"brdrdb", 5}, {"brdrtriple", 5}, {"brdrtnthsg", 5},
    {"brdrthtnsg", 5}, {"brdrtnthtnsg", 5}, {"brdrtnthmg", 5}, {"brdrthtnmg", 5},
    {"brdrtnthtnmg", 5}, {"brdrtnthlg", 5}, {"brdrthtnlg", 5}, {"brdrtnthtnlg", 5},
    {"brdrdashdotstr", 7}, {"brdrdot", 6}, {"brdrdash", 7}, {"brdrdashsm", 7},
    {"brdrdashd", 7}, {"brdrdashdd", 7}, {"brdrnone", 3}, {"brdrnil", 3}, {"brdrtbl", 3},
};
// Words that open a border, with whose and which side it is.
struct BorderOpener {
    const char *name;
    // Owner times 16 plus side, which leaves room for sides 0 to 15. \clbrdrb is 1 * 16 + 1 = 17,
    // and the reader gets both back as 17 / 16 = 1, a cell, and 17 % 16 = 1, the bottom.
    char16_t ownerSide;
};
// SideOther gathers whatever is not one of the four plain sides, so the number does not always
// name one word: \box, \brdrbtw and \brdrbar all come to 0 * 16 + 4 = 4. They can be told apart by
// name alone.
const BorderOpener BorderOpeners[] = {
    {"brdrt", BorderPara * 16 + SideTop}, {"brdrb", BorderPara * 16 + SideBottom},
    {"brdrl", BorderPara * 16 + SideLeft}, {"brdrr", BorderPara * 16 + SideRight},
    {"brdrbtw", BorderPara * 16 + SideOther}, {"brdrbar", BorderPara * 16 + SideOther},
    {"box", BorderPara * 16 + SideOther},
    {"clbrdrt", BorderCell * 16 + SideTop}, {"clbrdrb", BorderCell * 16 + SideBottom},
    {"clbrdrl", BorderCell * 16 + SideLeft}, {"clbrdrr", BorderCell * 16 + SideRight},
    {"cldglu", BorderCell * 16 + SideOther}, {"cldgll", BorderCell * 16 + SideOther},
    {"trbrdrt", BorderRow * 16 + SideTop}, {"trbrdrb", BorderRow * 16 + SideBottom},
    {"trbrdrl", BorderRow * 16 + SideLeft}, {"trbrdrr", BorderRow * 16 + SideRight},
    {"trbrdrh", BorderRow * 16 + SideOther}, {"trbrdrv", BorderRow * 16 + SideOther},
    {"pgbrdrt", BorderSect * 16 + SideTop}, {"pgbrdrb", BorderSect * 16 + SideBottom},
    {"pgbrdrl", BorderSect * 16 + SideLeft}, {"pgbrdrr", BorderSect * 16 + SideRight},
    {"chbrdr", BorderChar * 16 + SideOther},
};
// Destinations kept whole in the document record.
// The footnote separators draw the line above a page's footnotes. LibreOffice's page styles
// also say that its paragraphs leave out what their style gives.
const char *const DocGroups[] = {"stylesheet", "revtbl", "ftnsep", "ftnsepc", "ftncn",
                                 "aftnsep", "aftnsepc", "aftncn", "pgdsctbl"};
// Destinations kept at their place in the text.
const char *const InlineGroups[] = {
    "bkmkstart", "bkmkend", "atnid", "atnauthor", "annotation", "atrfstart", "atrfend", "atnref",
    "atndate", "atnparent", "atntime", "atnicn", "tc", "tcn", "xe", "txe", "rxe",
};

// Destinations whose content is never shown: skipped whole.
const char *const Skipped[] = {
    "comment", "doccomm", "fldtype",
    "listpicture", "objdata", "objclass", "objname", "objalias", "objsect", "objitem", "objtopic",
    "blipuid", "levelnumbers", "listname", "nonshppict", "nonesttables", "filetbl",
    "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
    "latentstyles", "mmathPr", "pntxta", "pntxtb", "private", "template", "userprops",
    "docvar", "fldtitle", "background", "pnseclvl", "protusertbl", "wgrffmtfilter", "pgptbl", "do",
    "picprop", "sp", "sn", "sv", "author", "operator", "title", "subject", "keywords", "company",
    "buptim", "creatim", "printim", "revtim", "hlinkbase", "category", "manager",
    "expandedcolortbl", "htmltag", "mhtmltag", "formfield", "datafield", "xmlattrname",
    "xmlattrvalue", "pxe", "ebcstart", "ebcend", "oldcprops", "oldpprops", "oldsprops", "oldtprops",
    "fchars", "lchars", "mmath", "factoidname", "ftnalt", "bookmark",
};

// Open addressing over a small array: one hash and usually one compare per control word,
// which matters at a few hundred thousand words per megabyte.
class KeywordIndex {
public:
    // Built once, out of line: inlined, it would give every lookup its stack frame.
    Q_NEVER_INLINE KeywordIndex()
    {
        // Reserving only spares the vectors from growing step by step. The pointers would hold
        // without it, because they are taken after the last entry has been added.
        m_skipped.reserve(std::size(Skipped));
        m_extra.reserve(1024);
        // Every skipped destination gets the same id, so the reader needs no case for each.
        // StarKnown is left out on purpose of the flags' rule: a starred destination without it is
        // skipped whole, which comes to the same result as the plain form.
        for (const char *name : Skipped)
            m_skipped.push_back(Keyword{name, K_skipdest, KwPart::Skip, AtGroupStart | Destination, 0});
        // Keeps the name pointer without copying the letters, so the name must live as long as the
        // index. The string literals in the lists do.
        auto add = [this](const char *name, Kw id, KwPart part, uint8_t flags, char16_t symbol) {
            m_extra.push_back(Keyword{name, id, part, flags, symbol});
        };
        // From here on each list is given the id and part its words share. The list a word stands
        // in thus decides who reads it, and moving a word to another list changes its handling
        // with no other edit.
        for (const char *w : KeptDoc) add(w, K_keepDoc, KwPart::Record, 0, 0);
        for (const char *w : KeptSect) add(w, K_keepSect, KwPart::Record, 0, 0);
        for (const char *w : KeptPara) add(w, K_keepPara, KwPart::Para, 0, 0);
        for (const char *w : KeptParaPattern) add(w, K_keepPara, KwPart::Para, 0, 0);
        for (const char *w : KeptChar) add(w, K_keepChar, KwPart::Char, 0, 0);
        for (const char *w : KeptRow) add(w, K_keepRow, KwPart::TableDef, 0, 0);
        for (const char *w : KeptCell) add(w, K_keepCell, KwPart::TableDef, 0, 0);
        // The style's look travels in symbol, so \brdrdb arrives as K_borderWord with 5. It says
        // nothing about whose border it is: that comes from the K_borderOf word before it.
        for (const BorderStyleWord &b : BorderStyles) add(b.name, K_borderWord, KwPart::Border, 0, b.look);
        for (const BorderOpener &b : BorderOpeners) add(b.name, K_borderOf, KwPart::Border, 0, b.ownerSide);
        for (const char *w : KeptFont) add(w, K_fontWord, KwPart::Inside, 0, 0);
        // No StarKnown here, unlike the two font groups below: \leveltext is understood as the
        // plain first word of its group, whereas \panose and \falt are also understood after \*.
        add("leveltext", K_leveltext, KwPart::Inside, AtGroupStart | Destination, 0);
        add("panose", K_fontGroup, KwPart::Inside, AtGroupStart | StarKnown | Destination, 0);
        add("falt", K_fontGroup, KwPart::Inside, AtGroupStart | StarKnown | Destination, 0);
        // Document groups and inline groups have the same flags and differ in part: Record keeps a
        // group such as \stylesheet with the document, while Raw keeps one such as \bkmkstart
        // where it stands in the text.
        for (const char *w : DocGroups) add(w, K_docGroup, KwPart::Record, AtGroupStart | StarKnown | Destination, 0);
        for (const char *w : InlineGroups) add(w, K_inlineGroup, KwPart::Raw, AtGroupStart | StarKnown | Destination, 0);
        // Filing starts only now, when both vectors are complete: a later push_back could move the
        // entries and leave the slots pointing at freed memory. The order also settles names
        // listed more than once, because the first one filed stays: the main table comes before
        // the skipped destinations, and those before the kept words.
        for (const Keyword &k : Table)
            insert(&k);
        for (const Keyword &k : m_skipped)
            insert(&k);
        for (const Keyword &k : m_extra)
            insert(&k);
    }
    // Returns the entry itself, not a copy, or nullptr for an unknown word. The name needs no
    // closing zero, as no byte past len is read.
    const Keyword *find(const char *name, qsizetype len) const
    {
        // An empty name must stop here, since the key is built from the first and last letters and
        // needs at least one.
        if (len <= 0)
            return nullptr;
        if (len <= 8) {
            // Most words: their letters as one number, compared at once.
            const uint64_t key = shortKey(name, size_t(len));
            // Has no other end than a match or an empty slot, so the table must never be full. The
            // mask wraps slot 4095 round to 0, which works because Size is a power of two.
            for (size_t i = shortHash(key);; i = (i + 1) & (Size - 1)) {
                const ShortSlot &slot = m_short[i];
                // Equal keys mean equal names, because the key holds all the letters, so no string
                // compare follows.
                if (slot.key == key)
                    return slot.kw;
                // An empty slot proves the word is unknown: a name is filed in the first free slot
                // from its hash on and nothing is ever removed, so it cannot lie beyond a gap.
                if (!slot.key)
                    return nullptr;
            }
        }
        return findLong(name, len);
    }
    // Kept apart so that the short names' path needs no registers saved.
    Q_NEVER_INLINE const Keyword *findLong(const char *name, qsizetype len) const
    {
        // Must start from the same slot as insert does for this length and these letters. A change
        // to the hash or the mask on one side alone would lose the long names.
        size_t i = hash(name, size_t(len)) & (Size - 1);
        for (;;) {
            const Slot &slot = m_slots[i];
            if (!slot.kw)
                return nullptr;
            // Cheapest tests first: length, then first letter, then the rest. The full compare is
            // needed because different names can share a hash. The len - 1 is never negative here,
            // as find sends on names of nine letters or more.
            if (slot.len == len && slot.name[0] == name[0]
                && std::memcmp(slot.name + 1, name + 1, size_t(len - 1)) == 0)
                return slot.kw;
            i = (i + 1) & (Size - 1);
        }
    }

private:
    // Must stay a power of two for the masks, and shortHash must yield log2(Size) bits: a new size
    // needs a new shift there. It must also exceed the number of names in either table, or a
    // search for an unknown word would never end.
    static constexpr size_t Size = 4096;  // well over twice the keywords
    // Files a pointer, so the entry must neither move nor be destroyed while the index is in use.
    // The name must have at least one letter.
    void insert(const Keyword *k)
    {
        const size_t len = std::strlen(k->name);
        // The same limit of eight letters as in find: the two must change together, or names would
        // be filed in one table and looked for in the other.
        if (len <= 8) {
            const uint64_t key = shortKey(k->name, len);
            size_t i = shortHash(key);
            // Zero marks a free slot. No name can produce that key, since its first letter fills
            // the lowest byte and is not zero.
            while (m_short[i].key) {
                if (m_short[i].key == key)
                    return;  // a name listed twice keeps its first meaning
                i = (i + 1) & (Size - 1);
            }
            m_short[i] = ShortSlot{key, k};
            return;
        }
        size_t i = hash(k->name, len) & (Size - 1);
        // The same walk as for short names, but here the free mark is a null entry and a repeat is
        // recognised by length and letters. As above, the entry filed first stays.
        while (m_slots[i].kw) {
            if (m_slots[i].len == int(len) && std::strcmp(m_slots[i].kw->name, k->name) == 0)
                return;
            i = (i + 1) & (Size - 1);
        }
        m_slots[i] = Slot{k, k->name, int(len)};
    }
    // One to eight letters, none of them zero, so that names of different lengths differ too.
    // Read as two overlapping pieces, which agree where they overlap: no byte past the name.
    static uint64_t shortKey(const char *p, size_t n)
    {
        // For one to three letters the middle and last reads may hit the same byte, and OR-ing it
        // in twice changes nothing. With n = 1 all three read p[0] at shift 0; with n = 2 the last
        // two both put p[1] at shift 8; with n = 3 the shifts are 0, 8 and 16.
        if (n < 4)
            return uint64_t(uchar(p[0])) | uint64_t(uchar(p[n / 2])) << (8 * (n / 2))
                | uint64_t(uchar(p[n - 1])) << (8 * (n - 1));
        uint32_t lo, hi;
        // memcpy reads four bytes from any address, where a cast to a uint32_t pointer would need
        // an aligned one.
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        // For "plain", n = 5: lo holds p, l, a, i in bytes 0 to 3, and hi holds l, a, i, n, moved
        // up 8 * (5 - 4) = 8 bits to bytes 1 to 4. Bytes 1 to 3 get the same letters twice, and
        // the result is the five letters in order. With n = 4 the pieces coincide, with n = 8 they
        // just touch. Reading as little endian puts the first letter lowest on every machine,
        // without which the overlap would not line up.
        return qFromLittleEndian(lo) | uint64_t(qFromLittleEndian(hi)) << (8 * (n - 4));
    }
    static size_t shortHash(uint64_t key)
    {
        // The top bits are taken because a product's low bits depend only on the key's low bits,
        // here the first letters, while the top ones are reached by the whole key. 64 - 52 leaves
        // 12 bits, so the result is 0 to 4095 and needs no mask.
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 52);  // the top 12 bits: Size slots
    }
    // Longer names: the length and four letters tell them apart well enough, at a fraction
    // of the cost of hashing every letter. n >= 1.
    static size_t hash(const char *p, size_t n)
    {
        // Names alike in length and in the four sampled letters start at the same slot. In
        // \brdrtnthsg, \brdrtnthmg and \brdrtnthlg, n = 10 samples letters 0, 9, 5 and 3, and the
        // three differ only at 8, so they fill slots one after another and the full compare tells
        // them apart.
        uint32_t h = uint32_t(n) * 0x9E3779B1u;
        h = (h ^ uchar(p[0])) * 0x85EBCA6Bu;
        h = (h ^ uchar(p[n - 1])) * 0xC2B2AE35u;
        h = (h ^ uchar(p[n / 2])) * 0x27D4EB2Fu;
        h = (h ^ uchar(p[(n - 1) / 3])) * 0x165667B1u;
        // The callers keep just the low 12 bits, so the high bits, where the multiplications mix
        // best, are folded down into them.
        return h ^ (h >> 15);
    }
    // A null kw marks a free slot, which is why the defaults matter: the search for long names
    // stops on it.
    struct Slot {
        const Keyword *kw = nullptr;
        const char *name = nullptr;  // kw->name, held here to save a load on every probe
        int len = 0;
    };
    // Own the entries made from the plain lists, while those of the main table stay where they
    // are. The slots point into these vectors, so they must not change once filing has begun, and
    // a copied index would still point into the one it was copied from.
    std::vector<Keyword> m_skipped, m_extra;
    // Holds no name or length, since the key stands for both. A key of 0 means free, and kw is
    // then null.
    struct ShortSlot {
        uint64_t key = 0;
        const Keyword *kw = nullptr;
    };
    // The braces set every slot to free before the constructor's body files the first word.
    std::array<ShortSlot, Size> m_short{};
    std::array<Slot, Size> m_slots{};
};

// Made as the program starts: a lazy one would cost every word a check.
const KeywordIndex keywordIndex;

} // namespace

// Takes the bare letters, without the backslash or the number that follows: for \fs24 the name is
// "fs" and len is 2. The caller must not free the result. As the index is built during static
// initialisation, a static object in another source file must not count on lookups from its own
// constructor.
const Keyword *findKeyword(const char *name, qsizetype len)
{
    return keywordIndex.find(name, len);
}

} // namespace rtf
