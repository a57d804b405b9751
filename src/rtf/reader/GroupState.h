#pragma once
// The state each group carries: copied when a group opens, dropped when it closes.
#include <QHashFunctions>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rtf::reader {

// Character formatting. All fields are int so that the struct compares and hashes as bytes.
struct CharState {
    int bold = 0, italic = 0, underline = 0, strike = 0, hidden = 0, valign = 0;
    int font = -1, fs = 24, fg = 0, bg = 0, link = 0;
    int caps = 0;  // 1 all capitals, 2 small capitals
    // Double-byte runs (\dbch) take the associated \ab \ai \afs given while \dbch is on
    // (how LibreOffice writes East Asian formatting); -1: not given, the plain ones apply.
    int dbch = 0, abold = -1, aitalic = -1, afs = -1;
    int ulKind = 0;     // which underline word (UnderlineWords)
    int bgKind = 0;     // which background word (BackgroundWords)
    int spacing = 0;    // extra space between characters, in twips
    int scale = 0;      // horizontal scale in percent; 0: not given
    int deleted = 0;    // deleted text of a tracked change: kept, not shown
    int field = 0;      // the innermost field whose result this is, 0: none
    int kept = 0;       // words kept for the writer, as an id of the word pool
    int sized = 0;      // \fs or \afs given, not the default left in force
    // Complex-script text (Hebrew, Arabic, Thai...) takes the words given after \rtlch, Latin
    // text those given after \ltrch, associated (\af, \afs, \ab, \ai) or not, as Word writes
    // them and LibreOffice reads them. runType: 0 neither given, 1 \ltrch, 2 \rtlch.
    int runType = 0;
    int csFont = -1, csFs = -1, csBold = -1, csItalic = -1;  // -1: as the Latin text
    bool complexLook() const { return (csFont & csFs & csBold & csItalic) != -1; }
    bool operator==(const CharState &o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
inline size_t qHash(const CharState &s, size_t seed = 0) { return qHashBits(&s, sizeof s, seed); }

struct TabStop {
    int pos = 0;
    int type = 0;    // 0 left, 1 right, 2 centre, 3 decimal
    int leader = 0;  // 0 none, else the leader word (TabLeaderWords)
    bool operator==(const TabStop &o) const
    {
        return pos == o.pos && type == o.type && leader == o.leader;
    }
};

// Paragraph formatting; reset by \pard.
struct ParaState {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false, intbl = false, pagebb = false, rtl = false;
    int itap = -1;  // -1: not given
    int ls = 0, ilvl = 0;
    int pnKind = 0;  // legacy numbering: 0 none, 1 bullet, 2 numbered
    int pnStyle = 0;
    int pnText = -1;  // the text around the number (\pntxtb, \pntxta), by its place in Lists
    int pnSerial = 0;
    int nextTabType = 0, nextTabLeader = 0;
    std::vector<TabStop> tabs;
    int shading = 0;  // shading in hundredths of a percent
    int pattern = 0;  // background colour index of the shading
    int kept = 0;     // words kept for the writer, as an id of the word pool
    uint32_t stated = 0;  // the look words the paragraph gave itself (StyleSheet::StyleSets bits)
    // A list draws the paragraph's indent itself.
    bool listed() const { return ls > 0 || pnKind > 0; }
    bool sameLook(const ParaState &o) const
    {
        return align == o.align && li == o.li && ri == o.ri && fi == o.fi && sb == o.sb
            && sa == o.sa && sl == o.sl && slmult == o.slmult && pagebb == o.pagebb
            && rtl == o.rtl && tabs == o.tabs && shading == o.shading && pattern == o.pattern
            && kept == o.kept && stated == o.stated;
    }
};

// Where a group's text and words go.
enum class Dest : uint8_t {
    Body, FontTable, ColorTable, FieldInst, Pict, ListTable, ListOverrideTable, Pn, Drop, ListText
};

// What a group finishes when it closes.
enum Owns : uint16_t {
    OwnsNothing = 0, OwnsPict = 1, OwnsField = 2, OwnsListText = 4, OwnsFieldInst = 8,
    OwnsPn = 16, OwnsFontEntry = 32, OwnsListTable = 64, OwnsOverrideTable = 128, OwnsShape = 256,
};

struct Group {
    // Read through chr(), changed only through changeChr(), which drops the format id kept
    // for it: text asks for that id at every run, and a group's state mostly stays as it was.
    const CharState &chr() const { return m_chr; }
    CharState &changeChr()
    {
        chrId = -1;
        return m_chr;
    }
    int chrId = -1;  // CharFormats::id(chr()); -1: not asked for since it last changed
    // The same of the paragraph state: a group that never changed it closes with the state of
    // the group around it, and so has nothing to carry out (Body::groupClosing).
    const ParaState &para() const { return m_para; }
    ParaState &changePara()
    {
        paraChanged = true;
        return m_para;
    }
    bool paraChanged = false;  // since the group opened
    int uc = 1;
    Dest dest = Dest::Body;
    Dest outerDest = Dest::Body;  // what \ud returns to inside \upr
    uint16_t owns = OwnsNothing;
    bool star = false;
    bool first = true;  // no token seen in the group yet
    bool nestProps = false;
    // Inside a shape's instructions; from its text on, the table level the shape sits at
    // (a text box's own \pard\itap0 must not end the table around it).
    bool shapeInst = false;
    int shapeLevel = -1;
    bool shapePicture = false;  // the picture a picture shape shows, read in its place
    bool shapePictureProp = false;  // inside the shape property that holds that picture
    bool otherForm = false;  // inside \nonshppict, read for the picture shown in place of the one before
    // Inside a shape kept whole: only its instructions and its result are read, anything else
    // in its group goes back with the shape's bytes.
    bool keptShape = false;
    uint8_t borderOwner = 0;  // whose border the border words describe (BorderOwner)
    uint8_t borderSide = 0;
    uint32_t paraSetIn = 0;  // the paragraph (Body::paragraphSerial) a paragraph word last changed
    qsizetype start = 0;

    // The group becomes a destination of this kind, to be finished by its part when it closes.
    void enter(Dest d, uint16_t finished = OwnsNothing)
    {
        dest = d;
        owns |= finished;
    }

private:
    CharState m_chr;
    ParaState m_para;
};

constexpr int MaxTableDepth = 32;

} // namespace rtf::reader
