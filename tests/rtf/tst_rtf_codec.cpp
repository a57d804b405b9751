// The RTF codec: reading features and traps, the corpus, malformed input, pastes and round trips.
#include "CodecTestMain.h"
#include "LongList.h"
#include "rtf/Codec.h"
#include "rtf/PlainText.h"
#include "rtf/ListPieces.h"
#include "rtf/ShownLayout.h"
#include "rtf/Dump.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include "core/CodePages.h"
#include "core/Tokenizer.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using rtf::dump;

static QString readDump(const QByteArray &rtf)
{
    QTextDocument doc;
    const rtf::Status s = rtf::readDocument(rtf, &doc);
    if (!s.ok())
        return "ERROR " + s.message;
    return dump(doc);
}

// The same dump without font names: text written by the box without a font gets one on save.
static QString dumpNoFonts(const QTextDocument &doc) { return dump(doc, false); }

static QByteArray tinyPngHex()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toHex();
}

static QString corpusDir() { return QStringLiteral(WRENPAD_CORPUS_DIR); }

static QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

class tst_RtfCodec : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void notRtfFailsCleanly_data();
    void notRtfFailsCleanly();
    void tokenizerKeepsParametersAndPayloadsInBounds();
    void tokenizerReadsParameters_data();
    void tokenizerReadsParameters();
    void decoderWidensEveryPlace_data();
    void decoderWidensEveryPlace();
    void corpusLoads_data();
    void corpusLoads();
    void corpusFacts_data();
    void corpusFacts();
    void roundTrip_data();
    void roundTrip();
    void writerOutputIsPortable();
    void raisedTextEndsBeforeParagraphMark();
    void unshownContentSurvivesSave();
    void selectionRoundTripInPlace_data();
    void selectionRoundTripInPlace();
    void selectionInListStaysInTheList();
    void longListNumbersOnThroughItsPieces();
    void selectionInsideCellIsItsText();
    void pastedTableKeepsItsCellsFormats();
    void pastedFootnoteMarkKeepsItsNumber();
    void mergedCellsRoundTrip_data();
    void mergedCellsRoundTrip();
    void pasteInsideParagraphAddsNoBreak();
    void pasteOfWholeParagraphBreaksTheLine();
    void bareCaretGivesEmptyDocument();
    void picturesAreDocumentResources();
};

void tst_RtfCodec::read_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    const QByteArray png = tinyPngHex();
    auto row = [&](const char *tag, const char *rtf, const char *expected) {
        QTest::newRow(tag) << QByteArray(rtf).replace("PNGHEX", png) << QString::fromUtf8(expected);
    };
    row("plain",
        R"rtf({\rtf1 Hello})rtf",
        R"dump(Hello)dump");
    row("toggles",
        R"rtf({\rtf1 a{\b b\b0 c}{\i i}{\ul u}{\uldb d}\ul e\ulnone f{\strike s}{\super p}{\sub q}\b1 g\b0 h})rtf",
        R"dump(a{b|b}c{i|i}{u|u}{u=uldb|d}{u|e}f{s|s}{sup|p}{sub|q}{b|g}h)dump");
    row("capitalsAndRaisedText",
        R"rtf({\rtf1{\scaps sc}{\caps al}\up6 hi\up0 {\dn4 lo}x}})rtf",
        R"dump({scaps|sc}{caps|al}{sup|hi}{sub|lo}x)dump");
    row("plainResets",
        R"rtf({\rtf1\b\i x\plain y})rtf",
        R"dump({b,i|x}y)dump");
    row("plainInsideHeaderGroup",
        R"rtf({\rtf1{\fonttbl{\f0 Arial;}}\deff0{\b bold {\plain not}}})rtf",
        R"dump({b,f=Arial|bold }{f=Arial|not})dump");
    row("fontSizeColour",
        R"rtf({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\deff0 a\f1\fs20 b\cf1 c\cf0 d{\highlight2 e}{\cb1 f}})rtf",
        R"dump({f=Arial|a}{f=Courier New,fs=10|b}{f=Courier New,fs=10,fg=#ff0000|c}{f=Courier New,fs=10|d}{f=Courier New,fs=10,bg=#0000ff|e}{f=Courier New,fs=10,bg=#ff0000|f})dump");
    row("deffBeforeAnyFont",
        R"rtf({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Georgia;}} x})rtf",
        R"dump({f=Georgia| x})dump");
    row("wordGluedToText",
        R"rtf({\rtf1foobar})rtf",
        R"dump(foobar)dump");
    row("highlightGlued",
        R"rtf({\rtf1{\colortbl ;\red255\green255\blue0;}\highlight1 a\highlight0Normal})rtf",
        R"dump({bg=#ffff00|a}Normal)dump");
    row("ucSkipping",
        R"rtf({\rtf1 a\u945a b{\uc2\u228\'E8a}c\u8211-7})rtf",
        R"dump(aα bäc–7)dump");
    row("ucFallbackThenWord",
        R"rtf({\rtf1 a\u1088\'3f\u1077\'3f\u1076\'3f\ulnone b\u1082\'3f\u-3\'3f c\u1088\'3f})rtf",
        R"dump(aредbк� cр)dump");
    // A control character ends up anywhere in a piece of text, the end of a short one too.
    row("controlAtEndOfShortText",
        "{\\rtf1 abcde\x01}",
        R"dump(abcde)dump");
    row("controlAtEndOfText",
        "{\\rtf1 abcdefghi\x01}",
        R"dump(abcdefghi)dump");
    row("blanksBeforeDestination",
        R"rtf({\rtf1{ \fonttbl{\f0 Arial;}}{  \*\generator x;}\f0 a{ b}})rtf",
        R"dump({f=Arial|a b})dump");
    row("starWithoutBackslash",
        R"rtf({\rtf1{*\generator Aspose.Words;}{*\unknownword x}a{*} b})rtf",
        R"dump(a* b)dump");
    row("ucZero",
        R"rtf({\rtf1\uc0\u8226 x})rtf",
        R"dump(•x)dump");
    row("ucFallbackTab",
        R"rtf({\rtf1 a\u8804	b	c})rtf",
        R"dump(a≤b\tc)dump");
    row("ucFallbackInvalidHex",
        R"rtf({\rtf1 x\u345\'3?x})rtf",
        R"dump(xřx)dump");
    row("ucFallbackControlSymbol",
        R"rtf({\rtf1 a\u8212\~b})rtf",
        R"dump(a—b)dump");
    row("ucScopedToGroup",
        R"rtf({\rtf1 {\uc2 \u945ab}\u946cd})rtf",
        R"dump(αβd)dump");
    row("hexUnderDoubleByteFont",
        R"rtf({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset128 Gothic;}}\f1\'94\'4f\uc2\u24180\'94\'4e z})rtf",
        R"dump({f=Gothic|念年 z})dump");
    row("escapedLeadRawTrail",
        R"rtf({\rtf1\ansicpg936{\fonttbl{\f0\fcharset134 SimSun;}}\f0\'a8D})rtf",
        R"dump({f=SimSun|―})dump");
    row("fontCharsetOverAnsicpg",
        R"rtf({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 Arial CE;}}\f0\'c8l\'e1nek})rtf",
        R"dump({f=Arial CE|Článek})dump");
    row("cpgOverCharset",
        R"rtf({\rtf1{\fonttbl{\f0\fcharset0\cpg1251 X;}}\f0\'c0})rtf",
        R"dump({f=X|А})dump");
    row("ansicpgWhenFontGivesNone",
        R"rtf({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset1 X;}}\f0\'c0})rtf",
        R"dump({f=X|А})dump");
    row("ansicpgZero",
        R"rtf({\rtf1\ansi\ansicpg0 Test \'e9})rtf",
        R"dump(Test é)dump");
    row("surrogatePair",
        R"rtf({\rtf1\u-10179?\u-9047?})rtf",
        R"dump(💩)dump");
    row("loneSurrogates",
        R"rtf({\rtf1\uc0 a\u-10240 b\u-9216 c\u-9216\u-10240 d})rtf",
        R"dump(a�b�c��d)dump");
    row("namedCharacters",
        R"rtf({\rtf1\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\-\_\{\}\\})rtf",
        R"dump(—–•‘’“” ­‑{}\)dump");
    row("breaks",
        R"rtf({\rtf1 a\tab b\line c\par d\page e\par\sect f})rtf",
        R"dump(a\tb\nc
d
<page>e
f)dump");
    row("backslashNewlineIsPar",
        R"rtf({\rtf1 a\
b})rtf",
        R"dump(a
b)dump");
    row("pardInsideGroup",
        R"rtf({\rtf1\qc a\par{\pard\qr b\par}c\par\pard d})rtf",
        R"dump(<c>a
<r>b
<c>c
d)dump");
    // Outlook's HTML-in-RTF says \qj in a group that closes before the mark; after the mark
    // the outer group's look is back. A list number's own \pard is not the paragraph's.
    row("paragraphWordsInAGroupClosedBeforeTheMark",
        R"rtf({\rtf1\pard{\qj a}\par b\par\pard\qr{\ql c}\par d\par{\pard\qc e\par}f\par\pard\qc{\listtext\pard\plain x}g\par})rtf",
        R"dump(<j>a
b
c
<r>d
<c>e
<r>f
<c>xg)dump");
    row("paragraphSurvivesPar",
        R"rtf({\rtf1\qc a\par b\par\pard c})rtf",
        R"dump(<c>a
<c>b
c)dump");
    row("paragraphProperties",
        R"rtf({\rtf1\pard\qj\li720\fi-360 a\par\pard\qr\ri144 b\par})rtf",
        R"dump(<j><li720><fi-360>a
<r>b)dump");
    row("ignorableDestinations",
        R"rtf({\rtf1 a{\*\unknown{\b x}{\field y}}b{\*\fldinst zzz}c
{\*\generator gen;}d})rtf",
        R"dump(abcd)dump");
    row("starMidRunKeepsText",
        R"rtf({\rtf1 ab\*\cs7 cd})rtf",
        R"dump(abcd)dump");
    row("lineEndBeforeStar",
        R"rtf({\rtf1 a{
\*\x y}b})rtf",
        R"dump(ab)dump");
    row("skippedDestinations",
        R"rtf({\rtf1{\stylesheet{\s1 Heading;}}{\info{\title T}}{\*\themedata 0102}a{\xe index}b{\object{\*\objdata 0102}{\result shown}}})rtf",
        R"dump(abshown)dump");
    row("uprUsesUd",
        R"rtf({\rtf1 a{\upr{ansi}{\*\ud{uni}}}b})rtf",
        R"dump(aunib)dump");
    row("binPayloadWithBraces",
        R"rtf({\rtf1{\*\shprslt\bin5 {}\}x}text})rtf",
        R"dump(text)dump");
    row("rootClosedEarly",
        R"rtf({\rtf1 a}tail{\b b})rtf",
        R"dump(a{b|b})dump");
    row("surplusBraces",
        R"rtf({\rtf1 a}}})rtf",
        R"dump(a)dump");
    row("truncated",
        R"rtf({\rtf1{\b a\par b)rtf",
        R"dump({b|a}
{b|b})dump");
    row("nestedRtfHeader",
        R"rtf({\rtf1 a{\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 b}})rtf",
        R"dump(a{f=Arial|b})dump");
    row("table",
        R"rtf({\rtf1 before\par\trowd\cellx1000\cellx3000\intbl a\cell b\cell\row\trowd\cellx1000\cellx3000\intbl c\cell d\par e\cell\row\pard after\par})rtf",
        R"dump(before
T1(0,0) a
T1(0,1) b
T1(1,0) c
T1(1,1) d
T1(1,1) e
after)dump");
    row("tableFirstInDocument",
        R"rtf({\rtf1\trowd\cellx1000\intbl a\cell\row\pard b})rtf",
        R"dump(
T1(0,0) a
b)dump");
    row("emptyCells",
        R"rtf({\rtf1\trowd\cellx1000\cellx2000\intbl\cell\cell\row\pard x})rtf",
        R"dump(
T1(0,0) 
T1(0,1) 
x)dump");
    // Rows without \intbl, or with it late, as simple writers make them: a cell's text before its
    // mark is the cell's, the first one's too.
    row("tableWithoutIntbl",
        R"rtf({\rtf1 before\par\trowd\cellx1000\cellx2000 {\b a} x\cell b\cell\row\trowd\cellx1000\cellx2000 c\cell d\cell\row\pard after\par})rtf",
        R"dump(before
T1(0,0) {b|a} x
T1(0,1) b
T1(1,0) c
T1(1,1) d
after)dump");
    row("tableIntblAfterText",
        R"rtf({\rtf1\trowd\cellx1000\cellx2000 a\intbl\cell b\intbl\cell\row\pard c})rtf",
        R"dump(
T1(0,0) a
T1(0,1) b
c)dump");
    row("tableWithoutIntblFirstInDocument",
        R"rtf({\rtf1\trowd\cellx1000 a\cell\row\pard b})rtf",
        R"dump(
T1(0,0) a
b)dump");
    row("nestedTable",
        R"rtf({\rtf1\trowd\cellx3000\cellx6000\intbl x\par\itap2 in1\nestcell in2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}\pard\intbl\itap1 \cell z\cell\row\pard end})rtf",
        R"dump(
T1(0,0) x
T2(0,0) in1
T2(0,1) in2
T1(0,0) 
T1(0,1) z
end)dump");
    row("itapSkipsLevels",
        R"rtf({\rtf1\trowd\cellx3000\intbl\itap3 deep\nestcell{\*\nesttableprops\trowd\cellx1000\nestrow}\pard\intbl\itap1 \cell\row\pard end})rtf",
        R"dump(
T1(0,0) 
T2(0,0) 
T3(0,0) deep
T2(0,0) 
T1(0,0) 
end)dump");
    row("listTable",
        R"rtf({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\li720}{\listlevel\levelnfc23\li1440}\listid7}}{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}}{\listtext 1.\tab}\pard\ls1 one\par{\listtext 2.\tab}two\par{\listtext o\tab}\ilvl1 sub\par\pard plain\par{\listtext 3.\tab}\ls1 three\par\pard{\listtext x\tab}\ls9 unknown})rtf",
        R"dump(<list-4.1>one
<list-4.1>two
<list-1.2>sub
plain
<list-4.1>three
x\tunknown)dump");
    // A paragraph that leaves its list before its mark keeps its number text where it stood;
    // an item with nothing after its number is an empty item.
    row("listLeftBeforeTheMark",
        R"rtf({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\li720}\listid7}}{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}}\pard\ls1{\listtext 1.\tab}one\par{\listtext 2.\tab}\pard\ls1{\b two}\ls0\par\pard\ls1{\listtext 3.\tab}\par{\listtext 4.\tab}\pard\ls1 four\par})rtf",
        R"dump(<list-4.1>one
2.\t{b|two}
<list-4.1>
<list-4.1>four)dump");
    // A level with no number (LibreOffice's headings): no marker, no indent, the list kept.
    // Complex-script text (Hebrew here) takes the words given after \\rtlch, Latin text those
    // after \\ltrch, whether associated (\\ab, \\af, \\afs) or not: Word 2002 gives a Hebrew
    // run's look after \\rtlch, Word 2007 after \\rtlch as associated words. Digits and spaces
    // go by the run type, as LibreOffice draws them.
    row("complexScriptWords",
        R"rtf({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1 David;}}{\ltrch\fcs1 \ab\af0 \rtlch\fcs0 \b\f1\fs28 \u1488?\u1489?}{\rtlch\fcs1 \af1 \ltrch\fcs0 \f0\fs20 mail}\par
{\rtlch\fcs1 \ab\af1\afs28 \ltrch\fcs0 \f0\fs20 \u1488?\u1489? 12}{\rtlch\fcs1 \ab\af1\afs28 \ltrch\fcs0 \f0\fs20 plain}\par
{\f0\fs20\ab\afs28 \u1488?}})rtf",
        R"dump({b,f=David,fs=14|אב}{f=Arial,fs=10|mail}
{b,f=David,fs=14|אב}{f=Arial,fs=10| 12plain}
{f=Arial,fs=10|א})dump");
    row("listLevelWithoutNumber",
        R"rtf({\rtf1{\*\listtable{\list{\listlevel\levelnfc255{\leveltext\'00;}{\levelnumbers;}\fi0\li0}\listid3}}{\*\listoverridetable{\listoverride\listid3\listoverridecount0\ls1}}\pard\ls1\ilvl0 Heading\par})rtf",
        R"dump(<list0.0>Heading)dump");
    row("legacyNumbering",
        R"rtf({\rtf1{\pntext\f2\'B7\tab}{\*\pn\pnlvlblt\pnf2\pnindent0{\pntxtb\'B7}}\fi-360\li720 A\par{\pntext\f2\'B7\tab}B\par\pard{\pntext 1)\tab}{\*\pn\pnlvlbody\pndec{\pntxta)}}C\par})rtf",
        R"dump(<list-1.1>A
<list-1.1>B
<list-4.1>C)dump");
    // LibreOffice (known by its page styles) leaves out of a paragraph what its style gives,
    // the bases' too: its paragraphs start from their style's look, but for the indents and
    // spacing it always restates. Word's first style, with no \s, is style 0; a style based on
    // itself stops there. Word restates a style's look in each paragraph, so without page
    // styles a paragraph starts from the defaults.
    const char *styled = R"rtf({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\stylesheet{\f1\fs22\li400 Normal;}{\s28\sbasedon0\qj\i Quote;}{\s5\sbasedon5\b Loop;}{\*\cs9\fs40 Char;}}PAGESTYLES\pard\plain\s28 quoted {\i0 plain}\par\pard\plain\s0 body\par\pard\plain\s5 loop\par\pard\plain\s9 unknown})rtf";
    QTest::newRow("paragraphStylesFromLibreOffice")
        << QByteArray(styled).replace("PAGESTYLES", "{\\*\\pgdsctbl{\\pgdsc0 Default;}}")
        << QStringLiteral("<j>{i,f=Courier New,fs=11|quoted }{f=Courier New,fs=11|plain}\n"
                          "{f=Courier New,fs=11|body}\n{b,f=Arial|loop}\n{f=Arial|unknown}");
    QTest::newRow("paragraphStylesRestated")
        << QByteArray(styled).replace("PAGESTYLES", "")
        << QStringLiteral("{f=Arial|quoted plain}\n{f=Arial|body}\n{f=Arial|loop}\n{f=Arial|unknown}");
    // Word 97 writes a list item's number before its \pard: after a table the number belongs
    // to the item, not to a new row.
    row("listNumberAfterTable",
        R"rtf({\rtf1\trowd\cellx1000\pard\intbl a\cell\pard\intbl{\row}{\pntext\pard\plain\'B7\tab}\pard\plain{\*\pn\pnlvlblt{\pntxtb\'B7}}\fi-360\li360 item\par\pard{\pntext 1.\tab}\fi-360\li360 text\par})rtf",
        R"dump(
T1(0,0) a
<list-1.1>item
<li360><fi-360>1.\ttext)dump");
    row("hyperlink",
        R"rtf({\rtf1 go {\field{\*\fldinst{HYPERLINK "http://x.org/a" \\o "tip"}}{\fldrslt{\ul link}}} and {\field{\*\fldinst PAGE}{\fldrslt 7}}.})rtf",
        R"dump(go {u,href=http://x.org/a|link} and 7.)dump");
    row("hyperlinkSplitAndEscaped",
        R"rtf({\rtf1{\field{\*\fldinst{HYPERLINK "..\\\\a\\\\}{b.doc" \\l "top"}}{\fldrslt f}}})rtf",
        R"dump({href=..\a\b.doc#top|f})dump");
    row("undefinedByteInCodePage",
        "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 a\\'ffb\xff" "c}",
        "{f=MS|a\uFFFDb\uFFFDc}");
    row("hyperlinkControlCharIsASpace",
        "{\\rtf1{\\field{\\*\\fldinst HYPERLINK\x17\"a\x01" "b\"}{\\fldrslt x}}}",
        R"dump({href=a b|x})dump");
    row("hyperlinkAfterStar",
        R"rtf({\rtf1{\field{\*\fldinst HYPERLINK http://a.b/}{\*\fldrslt x}}})rtf",
        R"dump({href=http://a.b/|x})dump");
    row("hiddenText",
        R"rtf({\rtf1 a{\v hidden}b})rtf",
        R"dump(a{hidden|hidden}b)dump");
    row("footnoteOnMark",
        R"rtf({\rtf1 text{\super\chftn}{\footnote\pard\plain{\super\chftn} note}. more{\*\footnote x}\par})rtf",
        R"dump(text{sup,raw|1}. more{sup,raw|2})dump");
    row("pictures",
        R"rtf({\rtf1 a{\*\shppict{\pict\pngblip\picw2\pich2\picwgoal600\pichgoal300 PNGHEX}}{\nonshppict{\pict\wmetafile8 0102}}b{\pict\emfblip\picwgoal1500\pichgoal1500 0102}c{\pict\pngblip\picwgoal999999999\pichgoal15 00}})rtf",
        R"dump(a{img=40x20|￼}b{raw,img=100x100|￼}c{raw,img=4224x1|￼})dump");
    row("pictureBinary",
        R"rtf({\rtf1{\pict\pngblip{\bin4 {}\\}}d})rtf",
        R"dump({raw,img=1x1|￼}d)dump");
    row("rubyFieldWithoutResult",
        R"rtf({\rtf1 a{\field{\*\fldinst { EQ \\* jc3 \\* hps12 \\o\\al(\\s\\up 11(\u12363\'3f\u12435\'3f),\u28450\'3f\\,x)}}{\fldrslt {}}}b{\field{\*\fldinst EQ \\o\\ad(\\s\\up 9(r),base)}}c})rtf",
        R"dump(a漢,xbbasec)dump");
    row("rubyFieldWithResultNotDoubled",
        R"rtf({\rtf1 a{\field{\*\fldinst EQ \\o\\ad(\\s\\up 9(r),base)}{\fldrslt shown}}b})rtf",
        R"dump(ashownb)dump");
    row("otherEqFieldWithoutResult",
        R"rtf({\rtf1 a{\field{\*\fldinst EQ \\f(1,2)}{\fldrslt }}{\field{\*\fldinst EQ \\o(\\s\\up 9(r)}{\fldrslt }}b})rtf",
        R"dump(ab)dump");
    row("textBoxShownOnce",
        R"rtf({\rtf1 a{\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 202}}{\shptxt \pard\itap0 box\par}}{\shprslt{\*\do\dptxbx{\dptxbxtext box\par}}}}b})rtf",
        R"dump(abox
b)dump");
    row("textBoxesOfAShapeGroup",
        R"rtf({\rtf1 a{\shpgrp{\*\shpinst{\sp{\sn groupLeft}{\sv 0}}{\shp{\*\shpinst{\shptxt \pard one\par}}}{\shp{\*\shpinst{\shptxt \pard two\par}}}}{\shprslt{\*\do\dpgroup\dptxbx{\dptxbxtext one\par}\dpendgroup}}}b})rtf",
        R"dump(aone
two
b)dump");
    row("textBoxInShapeField",
        R"rtf({\rtf1 a {\field{\*\fldinst SHAPE }{\fldrslt{\shp{\*\shpinst{\sp{\sn wzName}{\sv Frame1}}{\shptxt \loch\ltrpar{ in box}\par}}}}} b})rtf",
        R"dump(a  in box
 b)dump");
    row("textBoxInCellKeepsTable",
        R"rtf({\rtf1\trowd\cellx1000\cellx2000\intbl x{\shp{\*\shpinst{\shptxt\pard\intbl0\itap0 p\cell q\row\par}}}y\cell z\cell\row\pard end})rtf",
        R"dump(
T1(0,0) xp
T1(0,0) q
T1(0,0) y
T1(0,1) z
end)dump");
    // A picture shape shows its own picture where it stands; the copy for readers without
    // shapes, which often brings paragraph marks of its own, is not read.
    row("pictureShape",
        R"rtf({\rtf1 a{\shp{\*\shpinst{\sp{\sn pib}{\sv {\pict\pngblip\picwgoal30\pichgoal30 PNGHEX}}}}{\shprslt\par{\pict\pngblip\picwgoal15\pichgoal15 PNGHEX}\par}}b})rtf",
        R"dump(a{img=2x2|￼}b)dump");
}

void tst_RtfCodec::read()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readDump(rtf), expected);
}

void tst_RtfCodec::notRtfFailsCleanly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1 x}");
    QTest::newRow("garbage before brace") << QByteArray("/{\\rtf1 x}");
    QTest::newRow("fragment without header") << QByteArray("{\\pard x\\par}");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
}

void tst_RtfCodec::notRtfFailsCleanly()
{
    QFETCH(QByteArray, bytes);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    const rtf::Status s = rtf::readDocument(bytes, &doc);
    QVERIFY(!s.ok());
    QCOMPARE(s.failure, rtf::Failure::NotRtf);
    QVERIFY2(s.message.contains(QLatin1String("not an RTF document")), qPrintable(s.message));
    QTextCursor c(&doc);
    QVERIFY(!rtf::insertRtf(bytes, c).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
    QVERIFY(rtf::looksLikeRtf(QByteArray(" \r\n\t{\\rtf1}")));
}

void tst_RtfCodec::tokenizerKeepsParametersAndPayloadsInBounds()
{
    const QByteArray in = "\\u945a\\fs-99999999999999999999 \\b123456789012x\\bin99 ab";
    rtf::Tokenizer t(in);
    rtf::Token k = t.next();
    QCOMPARE(k.kind, rtf::Token::Word);
    QCOMPARE(k.param, 945);
    k = t.next();
    QCOMPARE(k.kind, rtf::Token::Text);
    QCOMPARE(k.data, QByteArrayView("a"));
    k = t.next();
    QCOMPARE(k.param, std::numeric_limits<int>::min());
    k = t.next();
    QCOMPARE(k.param, std::numeric_limits<int>::max());
    QCOMPARE(t.next().data, QByteArrayView("x"));
    k = t.next();
    QCOMPARE(k.kind, rtf::Token::Bin);
    QCOMPARE(k.data, QByteArrayView("ab"));  // cut at the end of the input
    QCOMPARE(t.next().kind, rtf::Token::End);
}

void tst_RtfCodec::tokenizerReadsParameters_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<bool>("hasParam");
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("after");  // the text that follows the word
    QTest::newRow("seven digits") << QByteArray("\\li1234567 tail text") << true << 1234567 << QByteArray("tail text");
    QTest::newRow("eight digits") << QByteArray("\\li12345678 tail text") << true << 12345678 << QByteArray("tail text");
    QTest::newRow("negative") << QByteArray("\\li-1234567 tail text") << true << -1234567 << QByteArray("tail text");
    QTest::newRow("leading zero") << QByteArray("\\u0123 tail text") << true << 123 << QByteArray("tail text");
    QTest::newRow("slash after") << QByteArray("\\fs24/tail text") << true << 24 << QByteArray("/tail text");
    QTest::newRow("colon after") << QByteArray("\\fs24:tail text") << true << 24 << QByteArray(":tail text");
    QTest::newRow("high byte after") << QByteArray("\\fs7\xe9tail text") << true << 7 << QByteArray("\xe9tail text");
    QTest::newRow("at the end") << QByteArray("\\fs24") << true << 24 << QByteArray();
    QTest::newRow("minus alone") << QByteArray("\\li-x tail text") << false << 0 << QByteArray("-x tail text");
}

// Parameters are read several bytes at a time where the input allows: each length, and each
// byte that can end one, reads as one digit after another would.
void tst_RtfCodec::tokenizerReadsParameters()
{
    QFETCH(QByteArray, in);
    QFETCH(bool, hasParam);
    QFETCH(int, param);
    QFETCH(QByteArray, after);
    rtf::Tokenizer t(in);
    const rtf::Token k = t.next();
    QCOMPARE(k.kind, rtf::Token::Word);
    QCOMPARE(k.hasParam, hasParam);
    QCOMPARE(k.param, param);
    const rtf::Token rest = t.next();
    QCOMPARE(rest.data, QByteArrayView(after));
}

void tst_RtfCodec::decoderWidensEveryPlace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ascii = "The quick brown fox jumps over the lazy dog";
    for (int n : {7, 8, 9, 15, 16, 17, 24, 33})
        QTest::addRow("%d ASCII", n) << ascii.left(n);
    // Text is widened several bytes at a time up to its first byte that is not ASCII.
    for (int at : {0, 7, 8, 15, 16, 17, 31, 40}) {
        QByteArray b = ascii;
        b[at] = '\xe9';
        QTest::addRow("high byte at %d", at) << b;
    }
}

void tst_RtfCodec::decoderWidensEveryPlace()
{
    QFETCH(QByteArray, bytes);
    rtf::CodePageDecoder decoder;
    QString out = QStringLiteral("kept");
    decoder.decode(1252, bytes, out);
    QCOMPARE(out, QStringLiteral("kept") + QString::fromLatin1(bytes));
}

void tst_RtfCodec::corpusLoads_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator it(corpusDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &f : files)
        QTest::newRow(qPrintable(QDir(corpusDir()).relativeFilePath(f))) << f;
    // A missing corpus is a failure, not an empty table.
    if (files.isEmpty())
        QTest::newRow("corpus folder") << corpusDir() + QStringLiteral("/*.rtf");
}

// Text in the order the expectation gives it, ignoring layout: cell separators, line ends,
// runs of white space, and URLs the other reader appends in parentheses.
static QStringList expectedPieces(QString expected)
{
    expected.remove(QRegularExpression(QStringLiteral("\\(\"[^\"]*\"\\)")));
    QStringList out;
    for (const QString &p : expected.split(QRegularExpression(QStringLiteral("[|\\n]"))))
        if (!p.simplified().isEmpty())
            out << p.simplified();
    return out;
}

void tst_RtfCodec::corpusLoads()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QByteArray bytes = readFile(path);
    QTextDocument doc;
    const rtf::Status s = rtf::readDocument(bytes, &doc);
    const bool malformed = path.contains(QLatin1String("/malformed/"));
    if (!malformed)
        QVERIFY2(s.ok(), qPrintable(s.message));
    else if (!s.ok())
        QVERIFY(!s.message.isEmpty());
    // Read only to be converted, the document holds the same text and saves the same, and its
    // paragraphs carry the file's spacing alone.
    QTextDocument converted;
    QCOMPARE(rtf::readDocument(bytes, &converted, rtf::ReadFor::Converting).ok(), s.ok());
    QCOMPARE(converted.toPlainText(), doc.toPlainText());
    QCOMPARE(rtf::writeDocument(&converted), rtf::writeDocument(&doc));
    for (QTextBlock b = converted.begin(); b.isValid(); b = b.next())
        QVERIFY(b.blockFormat() == rtf::fileBlockFormat(b.blockFormat()));
    // Read for its plain text alone, it gives the same plain text.
    QTextDocument plain;
    QCOMPARE(rtf::readDocument(bytes, &plain, rtf::ReadFor::PlainText).ok(), s.ok());
    QCOMPARE(rtf::plainText(plain), rtf::plainText(doc));
    const QString expectedPath = path.left(path.size() - 4) + QStringLiteral(".expected.txt");
    if (s.ok() && QFileInfo::exists(expectedPath)) {
        const QString text = doc.toPlainText().simplified();
        qsizetype from = 0;
        for (const QString &piece : expectedPieces(QString::fromUtf8(readFile(expectedPath)))) {
            const qsizetype at = text.indexOf(piece, from);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing after %1: %2").arg(from).arg(piece)));
            from = at + piece.size();
        }
    }
}

void tst_RtfCodec::corpusFacts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    auto row = [](const char *file, const char *present, const char *absent = "") {
        QTest::newRow(file) << QString::fromUtf8(file) << QString::fromUtf8(present)
                            << QString::fromUtf8(absent);
    };
    row("word/word2002_cp1251_cyrillic_escaped_braces.rtf", "{ some text inside curly brackets }");
    row("word/word_special_chars_emdash_nbhyphen_optional_hyphen_quotes.rtf", "\u2014");
    row("word/word_special_chars_emdash_nbhyphen_optional_hyphen_quotes.rtf", "\u2011");
    row("word/word_special_chars_emdash_nbhyphen_optional_hyphen_quotes.rtf", "\u00ad");
    row("word/word_special_chars_emdash_nbhyphen_optional_hyphen_quotes.rtf", "\u201c");
    row("word/word_various_footnote_header_table_columns_list_link_cjk_gothic.rtf", "Row 1 Col 1");
    row("word/word_various_footnote_header_table_columns_list_link_cjk_gothic.rtf", "𐌲𐌿𐍄𐌹𐍃𐌺");
    row("word/word_various_footnote_header_table_columns_list_link_cjk_gothic.rtf", "（ＧＨＱ）");
    row("word/word_uc2_dbcs_fallback_no_doubling.rtf", "年", "年年");
    row("word/word_uc2_dbcs_fallback_no_doubling.rtf", "念");
    row("wordpad/wordpad_win7_czech_fcharset238_under_ansicpg1252.rtf", "starověké židovské náboženské texty");
    row("wordpad/wordpad_win10_emoji_surrogate_pair_fcharset1.rtf", "💩");
    row("misc/outlook_fromtext_fcharset204_cyrillic_under_ansicpg1252.rtf", "Уважаемый клиент!");
    row("own/unicode_uc_skip_edge_cases.rtf", "Skip ét é; minus \uf020 arrow; “quoted”; beta β.");
    row("malformed/outlook_fromhtml_utf8_root_closed_early.rtf", "For discussion");
    row("malformed/nested_rtf1_header_and_extra_brace.rtf", "Level1");
    row("malformed/invalid_hex_escape_in_unicode_fallback.rtf", "xřx");
    row("malformed/bin_payload_with_braces_in_skipped_destination.rtf", "text", "MUST NOT IMPORT");
    row("malformed/txtextcontrol_extra_brace_then_trailing_text.rtf", "assoalho", "@joshy");
    row("malformed/garbage_after_final_brace.rtf", "Hello world", "-");
    row("malformed/textedit_unpaired_and_mismatched_surrogates.rtf", "\ufffd");
    row("word/word_images_jpeg_wmf_shppict_nonshppict_header_footer.rtf", "", "\ufffc\ufffc\ufffc\ufffc\ufffc");
}

void tst_RtfCodec::corpusFacts()
{
    QFETCH(QString, file);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    QVERIFY2(QFileInfo::exists(corpusDir() + '/' + file), qPrintable(file));
    QTextDocument doc;
    QVERIFY(rtf::readDocument(readFile(corpusDir() + '/' + file), &doc).ok());
    const QString text = doc.toPlainText();
    QVERIFY2(text.contains(present), qPrintable(present));
    if (!absent.isEmpty())
        QVERIFY2(!text.contains(absent), qPrintable(absent));
}

void tst_RtfCodec::roundTrip_data() { corpusLoads_data(); }

void tst_RtfCodec::roundTrip()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QTextDocument doc;
    const QByteArray bytes = readFile(path);
    if (const rtf::Status s = rtf::readDocument(bytes, &doc); !s.ok()) {
        // Only a file that is not RTF at all is refused, and only among the malformed ones.
        QVERIFY2(path.contains(QLatin1String("/malformed/")), qPrintable(s.message));
        QCOMPARE(s.failure, rtf::Failure::NotRtf);
        QVERIFY(!rtf::looksLikeRtf(bytes));
        QVERIFY(!s.message.isEmpty());
        return;
    }
    // File -> document -> RTF -> document: the same document.
    const QByteArray first = rtf::writeDocument(&doc);
    QTextDocument again;
    QVERIFY(rtf::readDocument(first, &again).ok());
    QCOMPARE(dumpNoFonts(again), dumpNoFonts(doc));
    // Our own RTF rewrites byte for byte.
    QCOMPARE(rtf::writeDocument(&again), first);
    // A selection copied and pasted back in place leaves the document as it was: the whole
    // text, a third in the middle (across tables where there are some), a character or two.
    const int n = doc.characterCount() - 1;
    const int ranges[3][2] = {{0, n}, {n / 3, 2 * n / 3}, {n / 2, std::min(n, n / 2 + 1)}};
    for (const auto &range : ranges) {
        QTextDocument target;
        QVERIFY(rtf::readDocument(readFile(path), &target).ok());
        QTextCursor c(&target);
        c.setPosition(range[0]);
        c.setPosition(range[1], QTextCursor::KeepAnchor);
        QVERIFY(rtf::insertRtf(rtf::writeSelection(c), c).ok());
        QCOMPARE(dumpNoFonts(target), dumpNoFonts(doc));
    }
}

void tst_RtfCodec::writerOutputIsPortable()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    c.insertText(QStringLiteral("a{b}\\c é€ 中 💩\tz"), f);
    const QByteArray out = rtf::writeDocument(&doc);
    QVERIFY2(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl"), out.constData());
    QVERIFY(out.contains("{\\colortbl;"));
    QVERIFY(out.contains("\\uc1"));
    QVERIFY2(out.contains("a\\{b\\}\\\\c \\'e9\\'80 \\u20013? \\u-10179?\\u-9047?\\tab z"), out.constData());
    QVERIFY(out.contains("\\fs20"));
    for (char ch : out)
        QVERIFY(uchar(ch) < 0x80);
    QTextDocument back;
    QVERIFY(rtf::readDocument(out, &back).ok());
    QCOMPARE(back.toPlainText(), doc.toPlainText());
}

// LibreOffice loses a whole paragraph whose mark is still superscript or subscript.
void tst_RtfCodec::raisedTextEndsBeforeParagraphMark()
{
    const QByteArray in = R"rtf({\rtf1 x{\super sup}\par\trowd\cellx1000\intbl y{\sub sub}\cell\row\pard z\up6 up\par w})rtf";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(in, &doc).ok());
    const QByteArray out = rtf::writeDocument(&doc);
    bool raised = false;
    // Walk the control words: a mark must never come while raised or lowered text is open.
    static const QRegularExpression words(QStringLiteral(R"(\\([a-z]+)(-?\d+)?)"));
    for (auto it = words.globalMatch(QString::fromLatin1(out)); it.hasNext();) {
        const QString w = it.next().captured(1);
        if (w == QLatin1String("super") || w == QLatin1String("sub"))
            raised = true;
        else if (w == QLatin1String("nosupersub") || w == QLatin1String("plain"))
            raised = false;
        else if (w == QLatin1String("par") || w == QLatin1String("cell"))
            QVERIFY2(!raised, out.constData());
    }
    QTextDocument back;
    QVERIFY(rtf::readDocument(out, &back).ok());
    QCOMPARE(dumpNoFonts(back), dumpNoFonts(doc));
}

void tst_RtfCodec::unshownContentSurvivesSave()
{
    const QString file = corpusDir()
        + "/word/word_various_footnote_header_table_columns_list_link_cjk_gothic.rtf";
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QTextDocument doc;
    QVERIFY(rtf::readDocument(readFile(file), &doc).ok());
    // A word changed by the user, then saved.
    QTextCursor c = doc.find(QStringLiteral("Row 1 Col 1"));
    QVERIFY(!c.isNull());
    c.insertText(QStringLiteral("Row one Col 1"));
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QTextCharFormat hidden;
    end.insertText(QStringLiteral(" "));
    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY(saved.contains("{\\info"));
    QVERIFY(saved.contains("{\\header") || saved.contains("{\\headerr"));
    QVERIFY(saved.contains("{\\footer") || saved.contains("{\\footerr"));
    QVERIFY(saved.contains("This is a footnote."));
    QVERIFY(saved.contains("\\footnote"));
    QVERIFY(saved.contains("Row one Col 1"));
    // Hidden text stays hidden text.
    QTextDocument h;
    QVERIFY(rtf::readDocument("{\\rtf1 a{\\v secret}b}", &h).ok());
    const QByteArray hs = rtf::writeDocument(&h);
    QVERIFY2(hs.contains("\\v secret\\v0"), hs.constData());
    QTextDocument h2;
    QVERIFY(rtf::readDocument(saved, &h2).ok());
    QVERIFY(rtf::writeDocument(&h2) == saved);
}

void tst_RtfCodec::selectionRoundTripInPlace_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Paragraphs: "Title" (centred, bold), "Body text here" (right), "Last line" (justified).
    QTest::newRow("inside one paragraph") << 8 << 12;
    QTest::newRow("across paragraphs") << 2 << 25;
    QTest::newRow("whole paragraph with its mark") << 6 << 21;
    QTest::newRow("everything") << 0 << 30;
    QTest::newRow("from a paragraph start") << 0 << 3;
}

void tst_RtfCodec::selectionRoundTripInPlace()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const QByteArray src = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\qc\\b Title\\b0\\par\\pard\\qr Body "
                           "{\\i text} here\\par\\pard\\qj Last line\\par}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(src, &doc).ok());
    const QString before = dump(doc);
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(std::min(to, doc.characterCount() - 1), QTextCursor::KeepAnchor);
    const QByteArray sel = rtf::writeSelection(c);
    QVERIFY(rtf::looksLikeRtf(sel));
    QVERIFY(rtf::insertRtf(sel, c).ok());
    QCOMPARE(dump(doc), before);
    QCOMPARE(c.position(), std::min(to, doc.characterCount() - 1));
}

void tst_RtfCodec::selectionInListStaysInTheList()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0{\\*\\listtable{\\list{\\listlevel"
                              "\\levelnfc0\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride"
                              "\\listid1\\ls1}}\\pard\\ls1 first\\par second\\par third\\par}", &doc).ok());
    QTextCursor c(&doc);
    c.setPosition(2);
    c.setPosition(10, QTextCursor::KeepAnchor);  // "rst" .. "sec"
    QVERIFY(rtf::insertRtf(rtf::writeSelection(c), c).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("first\nsecond\nthird"));
    QTextList *list = doc.firstBlock().textList();
    QVERIFY(list);
    QStringList items;
    for (QTextBlock b = doc.firstBlock(); b.isValid(); b = b.next()) {
        QVERIFY2(b.textList() == list, qPrintable(b.text()));
        items << list->itemText(b);
    }
    QCOMPARE(items, QStringList({"1.", "2.", "3."}));
}

// A long list is read in pieces, as Qt's lists are slow to grow; it is still one list, numbered
// through, in the labels shown, the numbers written and after an edit.
void tst_RtfCodec::longListNumbersOnThroughItsPieces()
{
    const QByteArray rtf = longListRtf();
    const auto items = [](const QTextDocument &doc) {
        std::vector<QTextBlock> out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.textList())
                out.push_back(b);
        return out;
    };
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    std::vector<QTextBlock> read = items(doc);
    QCOMPARE(int(read.size()), 300);
    QVERIFY(read.front().textList() != read.back().textList());  // the pieces this is about
    for (const QTextBlock &b : read)
        QVERIFY2(rtf::wholeList(b.textList()) == read.front().textList(), qPrintable(b.text()));
    QCOMPARE(rtf::listItemNumber(read[200]), 200);
    QCOMPARE(rtf::listItemText(read.back()), QStringLiteral("300."));
    QCOMPARE(rtf::listLabel(read.back()), QStringLiteral("300."));

    const QByteArray saved = rtf::writeDocument(&doc);
    QVERIFY2(saved.contains("\\listtext 300.\\tab}"), saved.right(400).constData());
    QCOMPARE(saved.count("\\ls1\\"), qsizetype(300));
    QTextDocument again;
    QVERIFY(rtf::readDocument(saved, &again).ok());
    QCOMPARE(rtf::listItemText(items(again).back()), QStringLiteral("300."));

    QTextCursor c(read.front());
    c.select(QTextCursor::BlockUnderCursor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();  // the first item goes
    read = items(doc);
    QCOMPARE(int(read.size()), 299);
    QCOMPARE(rtf::listItemText(read.back()), QStringLiteral("299."));
}

// The spans of the first table's cells, "row,col:rowsxcols" for each cell that spans.
static QString spans(const QTextDocument &doc)
{
    QStringList out;
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        if (!t)
            continue;
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c
                    && (cell.rowSpan() > 1 || cell.columnSpan() > 1))
                    out << QStringLiteral("%1,%2:%3x%4").arg(r).arg(c).arg(cell.rowSpan()).arg(
                               cell.columnSpan());
            }
        break;
    }
    return out.join(QLatin1Char(' '));
}

void tst_RtfCodec::mergedCellsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expectedSpans");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("horizontal")
        << QByteArray(R"rtf({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\cellx3000\intbl ab\cell\cell c\cell\row\trowd\cellx1000\cellx2000\cellx3000\intbl d\cell e\cell f\cell\row\pard end})rtf")
        << "0,0:1x2" << "\nab\nc\nd\ne\nf\nend";
    QTest::newRow("vertical")
        << QByteArray(R"rtf({\rtf1\trowd\clvmgf\cellx1000\cellx2000\intbl tall\cell b\cell\row\trowd\clvmrg\cellx1000\cellx2000\intbl\cell d\cell\row\trowd\clvmrg\cellx1000\cellx2000\intbl\cell f\cell\row\pard end})rtf")
        << "0,0:3x1" << "\ntall\nb\nd\nf\nend";
    QTest::newRow("block")
        << QByteArray(R"rtf({\rtf1\trowd\clvmgf\clmgf\cellx1000\clvmgf\clmrg\cellx2000\cellx3000\intbl big\cell\cell c\cell\row\trowd\clvmrg\clmgf\cellx1000\clvmrg\clmrg\cellx2000\cellx3000\intbl\cell\cell f\cell\row\pard end})rtf")
        << "0,0:2x2" << "\nbig\nc\nf\nend";
    // Merges written as widths: a cell as wide as two columns of another row spans them.
    QTest::newRow("widerCell")
        << QByteArray(R"rtf({\rtf1\trowd\cellx2000\cellx3000\intbl wide\cell c\cell\row\trowd\cellx1000\cellx2000\cellx3000\intbl d\cell e\cell f\cell\row\pard end})rtf")
        << "0,0:1x2" << "\nwide\nc\nd\ne\nf\nend";
    // A later row splits a column: the rows above keep their cells, now spanning both halves.
    QTest::newRow("laterRowSplitsColumn")
        << QByteArray(R"rtf({\rtf1\trowd\cellx1000\cellx3000\intbl a\cell b\cell\row\trowd\cellx1000\cellx3000\intbl c\cell d\cell\row\trowd\cellx1000\cellx2000\cellx3000\intbl e\cell f\cell g\cell\row\pard end})rtf")
        << "0,1:1x2 1,1:1x2" << "\na\nb\nc\nd\ne\nf\ng\nend";
    // LibreOffice's shape: a wide cell that also starts a vertical merge.
    QTest::newRow("wideAndTall")
        << QByteArray(R"rtf({\rtf1\trowd\cellx1000\cellx2000\cellx3000\intbl a\cell b\cell c\cell\row\trowd\cellx1000\clvmgf\cellx3000\intbl d\cell big\cell\row\trowd\cellx1000\clvmrg\cellx3000\intbl e\cell\cell\row\pard end})rtf")
        << "1,1:2x2" << "\na\nb\nc\nd\nbig\ne\nend";
    // Text in a cell merged away is kept, after the first cell's (Qt joins the two).
    QTest::newRow("mergedAwayTextKept")
        << QByteArray(R"rtf({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\intbl a\cell lost?\cell\row\pard end})rtf")
        << "0,0:1x2" << "\na lost?\nend";
    // A continuation with nothing to continue, and a first cell with nothing after it.
    QTest::newRow("strayFlags")
        << QByteArray(R"rtf({\rtf1\trowd\clmrg\cellx1000\clvmrg\cellx2000\clmgf\clvmgf\cellx3000\intbl a\cell b\cell c\cell\row\pard end})rtf")
        << "" << "\na\nb\nc\nend";
}

void tst_RtfCodec::mergedCellsRoundTrip()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expectedSpans);
    QFETCH(QString, expectedText);
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QCOMPARE(spans(doc), expectedSpans);
    // A table first in a document has the empty paragraph Qt keeps before it.
    QCOMPARE(doc.toPlainText(), expectedText);
    const QByteArray out = rtf::writeDocument(&doc);
    QTextDocument back;
    QVERIFY(rtf::readDocument(out, &back).ok());
    QCOMPARE(spans(back), expectedSpans);
    QCOMPARE(dumpNoFonts(back), dumpNoFonts(doc));
    QCOMPARE(rtf::writeDocument(&back), out);
}

void tst_RtfCodec::selectionInsideCellIsItsText()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a\\par\\trowd\\cellx2000\\cellx4000\\intbl one {\\b two}\\cell "
                              "three\\cell\\row\\pard b}", &doc).ok());
    const QString before = dump(doc);
    QTextCursor c = doc.find(QStringLiteral("one"));
    c.setPosition(c.selectionStart());
    c.setPosition(c.position() + 7, QTextCursor::KeepAnchor);  // "one two"
    const QByteArray sel = rtf::writeSelection(c);
    QVERIFY2(!sel.contains("\\cell") && !sel.contains("\\intbl"), sel.constData());
    QVERIFY(rtf::insertRtf(sel, c).ok());
    QCOMPARE(dump(doc), before);
}

// A table copied whole and pasted back in place: the last cell keeps its own alignment, which the
// paragraph after the paste used to overwrite.
void tst_RtfCodec::pastedTableKeepsItsCellsFormats()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl 1\\cell\\pard\\intbl\\qr 2\\cell\\row}", &doc).ok());
    const QString before = dumpNoFonts(doc);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QVERIFY(rtf::insertRtf(rtf::writeSelection(c), c).ok());
    QCOMPARE(dumpNoFonts(doc), before);
}

// A footnote mark copied and pasted back in place keeps its number: marks count on from those
// before the paste.
void tst_RtfCodec::pastedFootnoteMarkKeepsItsNumber()
{
    QTextDocument doc;
    QVERIFY(rtf::readDocument("{\\rtf1 a{\\super\\chftn}{\\*\\footnote\\pard{\\super\\chftn} one}b{\\super\\chftn}"
                              "{\\*\\footnote\\pard{\\super\\chftn} two}c}", &doc).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("a1b2c"));
    QTextCursor c(&doc);
    c.setPosition(3);
    c.setPosition(4, QTextCursor::KeepAnchor);
    QVERIFY(rtf::insertRtf(rtf::writeSelection(c), c).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("a1b2c"));
}

void tst_RtfCodec::pasteInsideParagraphAddsNoBreak()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("hello world\nsecond"));
    QTextCursor c(&doc);
    c.setPosition(5);
    QVERIFY(rtf::insertRtf("{\\rtf1 {\\b XY}\\par}", c).ok() == true);
    // A document whose one paragraph ends with a mark is a paragraph: it breaks the line.
    QCOMPARE(doc.blockCount(), 3);
    QTextDocument doc2;
    doc2.setPlainText(QStringLiteral("hello world\nsecond"));
    QTextCursor c2(&doc2);
    c2.setPosition(5);
    QVERIFY(rtf::insertRtf("{\\rtf1 {\\b XY}}", c2).ok());
    QCOMPARE(doc2.toPlainText(), QStringLiteral("helloXY world\nsecond"));
    QCOMPARE(c2.position(), 7);
    QCOMPARE(dump(doc2).section('\n', 0, 0), QStringLiteral("hello{b|XY} world"));
}

void tst_RtfCodec::pasteOfWholeParagraphBreaksTheLine()
{
    QTextDocument src;
    QVERIFY(rtf::readDocument("{\\rtf1 one\\par two\\par}", &src).ok());
    QTextCursor s(&src);
    s.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);  // "one" and its mark
    const QByteArray rtf = rtf::writeSelection(s);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("xy"));
    QTextCursor c(&doc);
    c.setPosition(1);
    QVERIFY(rtf::insertRtf(rtf, c).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("xone\ny"));
}

void tst_RtfCodec::bareCaretGivesEmptyDocument()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("some text"));
    QTextCursor c(&doc);
    c.setPosition(4);
    const QByteArray rtf = rtf::writeSelection(c);
    QVERIFY(rtf::looksLikeRtf(rtf));
    QTextDocument back;
    QVERIFY(rtf::readDocument(rtf, &back).ok());
    QCOMPARE(back.toPlainText(), QString());
    QVERIFY(rtf::insertRtf(rtf, c).ok());
    QCOMPARE(doc.toPlainText(), QStringLiteral("some text"));
}

void tst_RtfCodec::picturesAreDocumentResources()
{
    const QByteArray rtf = "{\\rtf1{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + tinyPngHex()
        + "}{\\pict\\jpegblip\\picwgoal300\\pichgoal300 ffd8ffd9}}";
    QTextDocument doc;
    QVERIFY(rtf::readDocument(rtf, &doc).ok());
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
    QCOMPARE(names.size(), 2);
    for (const QString &n : names) {
        QVERIFY2(n.startsWith(QLatin1String("wrenpad-pict:")), qPrintable(n));
        QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(n)).value<QImage>().isNull());
    }
    // The PNG goes back out as it came in; the undrawable one as its original group.
    const QByteArray out = rtf::writeDocument(&doc);
    QVERIFY(QByteArray(out).replace('\n', "").contains(tinyPngHex()));
    QVERIFY(out.contains("\\jpegblip\\picwgoal300\\pichgoal300 ffd8ffd9}"));
}

WRENPAD_CODEC_TEST_MAIN(tst_RtfCodec)

#include "tst_rtf_codec.moc"
