#pragma once
// The control words the reader knows: one table of name, id and the part that reads it.
#include <QtGlobal>
#include <cstdint>

namespace rtf {

enum Kw : int16_t {
    K_none,
    // header and code pages
    K_ansi, K_mac, K_pc, K_pca, K_ansicpg, K_deff, K_uc, K_u, K_upr, K_ud,
    K_fonttbl, K_f, K_fcharset, K_cpg, K_colortbl, K_red, K_green, K_blue,
    // destinations
    K_skipdest, K_rawdest, K_info, K_footnote, K_chftn,
    // breaks and special characters
    K_par, K_page, K_sect, K_pagebb, K_char,
    // character formatting
    K_plain, K_b, K_i, K_ul, K_ulnone, K_strike, K_super, K_sub, K_nosupersub, K_fs, K_cf,
    K_cb, K_v, K_caps, K_scaps, K_up, K_dn, K_ab, K_ai, K_afs, K_af, K_loch, K_hich, K_dbch, K_rtlch, K_ltrch,
    // paragraph formatting
    K_pard, K_ql, K_qc, K_qr, K_qj, K_li, K_ri, K_fi, K_sb, K_sa, K_sl, K_slmult, K_tx, K_tb,
    K_tqr, K_tqc, K_tqdec, K_rtlpar, K_ltrpar,
    // tables
    K_trowd, K_cellx, K_clmgf, K_clmrg, K_clvmgf, K_clvmrg, K_intbl, K_itap, K_cell, K_row,
    K_nestcell, K_nestrow, K_nesttableprops,
    // lists
    K_listtable, K_list, K_listlevel, K_levelnfc, K_levelstartat, K_listid, K_listoverridetable,
    K_listoverride, K_ls, K_ilvl, K_listtext, K_pn, K_pnlvlblt, K_pnlvlbody, K_pndec, K_pnucltr,
    K_pnlcltr, K_pnucrm, K_pnlcrm, K_leveljc, K_lfolevel, K_listoverridestartat, K_levelfollow,
    // pictures, fields, objects
    K_pict, K_shppict, K_pngblip, K_jpegblip, K_otherblip, K_wmetafile, K_emfblip, K_dibitmap,
    K_wbitmap, K_wbmbitspixel, K_wbmplanes, K_wbmwidthbytes, K_picw, K_pich, K_picwgoal, K_pichgoal,
    K_picscalex, K_picscaley, K_piccropl, K_piccropr, K_piccropt, K_piccropb, K_field, K_fldinst, K_fldrslt, K_result,
    K_shp, K_shpinst, K_shptxt, K_shprslt,
    // words kept for the writer, by what they belong to (Keyword::symbol holds a detail)
    K_style,  // \sN: a paragraph style, kept, whose look the paragraph starts from
    K_keepDoc, K_keepSect, K_sectd, K_keepPara, K_keepChar, K_keepRow, K_keepCell,
    K_borderOf,   // opens a border: symbol says whose and which side
    K_borderWord, // style, width or colour of the border opened last
    K_tabLeader,  // symbol: the leader kind
    K_paraShading, K_paraPattern, K_cellShading, K_cellPattern, K_cellVAlign,
    K_trrh, K_trgaph, K_expnd, K_expndtw, K_charscalex, K_deleted,
    K_docGroup,     // a document-level group kept whole (\stylesheet, \revtbl)
    K_inlineGroup,  // a group kept at its place in the text (bookmarks, comments, index entries)
    K_inlineWord,   // a word kept at its place in the text (\chatn)
    K_fontWord,     // a font's family, pitch or bias, kept with its entry
    K_fontGroup,    // a font's \panose or \falt, kept with its entry
    K_leveltext,    // a list level's number text
};

// What K_borderOf opens a border of (Keyword::symbol / 16) and which side (symbol % 16).
enum BorderOwner : char16_t { BorderPara = 0, BorderCell = 1, BorderRow = 2, BorderSect = 3, BorderChar = 4 };
enum BorderSide : char16_t { SideTop = 0, SideBottom = 1, SideLeft = 2, SideRight = 3, SideOther = 4 };

// Which part of the reader acts on a word. The words of the body's own parts act only where
// text is shown; elsewhere they are read for what they close (a field in an instruction).
enum class KwPart : uint8_t {
    Inside,     // read only by the table or picture whose destination holds it (\red, \picw)
    Text,       // Unicode and its fallback (\uc, \u, \upr, \ud)
    DocTables,  // code pages, the font and colour tables
    Char,       // character formatting and kept run words
    Para,       // paragraph formatting and kept paragraph words
    Raw,        // groups and words kept at their places (\info, headers, shapes, footnotes)
    Record,     // document and section words, document groups kept whole
    TableDef,   // row and cell definitions
    Border,     // border openers and the words of the border opened last
    Skip,       // destinations skipped whole
    // the body's own
    Symbol,     // a word that stands for one character (\emdash, \tab)
    Break,      // \par, \sect, \page
    TableMark,  // \cell, \row and their nested forms
    Lists,      // \listtable, \listoverridetable, \pn, \listtext
    Picture,    // \pict (a picture shape's first)
    Field,      // \field, \fldinst, \fldrslt
};

// Whether a word begins a destination, and how it may appear.
enum KwFlags : uint8_t {
    NoFlags = 0,
    AtGroupStart = 1,  // opens its destination only as the first word of a nested group
    StarKnown = 2,     // understood after \*; other starred destinations are skipped whole
    Destination = 4,   // begins a group of its own kind (\fonttbl, \pict, \field)
};

struct Keyword {
    const char *name;
    Kw id;
    KwPart part;
    uint8_t flags;
    char16_t symbol;  // Symbol: the character it stands for
};

// The entry for a control word, or nullptr for a word the reader does not know.
const Keyword *findKeyword(const char *name, qsizetype len);

} // namespace rtf
