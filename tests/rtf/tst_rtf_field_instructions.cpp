// Field instructions read apart from any document: link targets and ruby base text.
#include "CodecTestMain.h"
#include "reader/FieldInstructions.h"

#include <QtTest>

using rtf::reader::hyperlinkTarget;
using rtf::reader::rubyBase;

// QtTest finds the cases through moc: each test slot is run once per row added by the slot of the
// same name plus _data, so the two names in a pair must change together.
class tst_RtfFieldInstructions : public QObject {
    Q_OBJECT
private slots:
    void hyperlinkTargets_data();
    void hyperlinkTargets();
    void rubyBases_data();
    void rubyBases();
};

void tst_RtfFieldInstructions::hyperlinkTargets_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("target");
    auto row = [](const char *tag, const char *inst, const char *target) {
        QTest::newRow(tag) << QString::fromUtf8(inst) << QString::fromUtf8(target);
    };
    row("quoted", R"(HYPERLINK "http://example.org/a b")", "http://example.org/a b");
    row("bare", "HYPERLINK http://example.org/x", "http://example.org/x");
    row("lower case word", R"(hyperlink "mailto:a@b.c")", "mailto:a@b.c");
    row("leading spaces", R"(   HYPERLINK "x.html" )", "x.html");
    // The anchor is joined to the address with "#", and the "#" stays even when there is no
    // address before it.
    row("anchor only", R"(HYPERLINK \l "part2")", "#part2");
    row("address and anchor", R"(HYPERLINK "doc.rtf" \l "part2")", "doc.rtf#part2");
    // The switch's quoted argument has to be consumed with it, or "_blank" would be taken as the
    // first address.
    row("target frame skipped", R"(HYPERLINK \t "_blank" "http://e.org/")", "http://e.org/");
    row("tooltip skipped", R"(HYPERLINK "http://e.org/" \o "Tip")", "http://e.org/");
    row("escaped backslashes", R"(HYPERLINK "..\\..\\Dips\\Dip.doc")", R"(..\..\Dips\Dip.doc)");
    row("escaped quote", R"(HYPERLINK "a\"b")", R"(a"b)");
    // A hex escape takes in every hex digit after it, so text starting with a digit or a to f
    // can't directly follow \x01 here.
    row("control characters separate", "HYPERLINK\x01\"http://e.org/\"\x0b", "http://e.org/");
    row("first address wins", R"(HYPERLINK "one" "two")", "one");
    row("other field", R"(PAGEREF _Toc1 \h)", "");
    row("empty", "", "");
    row("word alone", "HYPERLINK", "");
    // The end of the input closes the quote, so the address is kept.
    row("unterminated quote", R"(HYPERLINK "http://e.org/)", "http://e.org/");
}

void tst_RtfFieldInstructions::hyperlinkTargets()
{
    QFETCH(QString, instruction);
    QFETCH(QString, target);
    // A null QString equals an empty one here, so rows expecting "" accept either.
    QCOMPARE(hyperlinkTarget(instruction), target);
}

void tst_RtfFieldInstructions::rubyBases_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("base");
    auto row = [](const char *tag, const char *inst, const char *base) {
        QTest::newRow(tag) << QString::fromUtf8(inst) << QString::fromUtf8(base);
    };
    row("word's ruby", R"(EQ \* jc3 \* hps12 \o\al(\s\up 11(かん),漢))", "漢");
    row("adjusted", R"(EQ \o\ad(\s\up 9(r),base))", "base");
    row("escaped comma in base", R"(EQ \o(\s\up 9(r),a\,b))", "a,b");
    // Parentheses must be counted: stopping at the first ")" would end the ruby group inside f(x).
    row("nested parentheses in ruby", R"(EQ \o(\s\up 9(f(x)),y))", "y");
    // There is a second argument, b, but without a raised first argument it is no ruby base.
    row("overstrike without ruby", R"(EQ \o(a,b))", "");
    // The last ")" belongs to the raw string delimiter, so \o is never closed; unlike an open
    // quote in a link, this gives nothing.
    row("unclosed", R"(EQ \o(\s\up 9(r),base)", "");
    row("one argument", R"(EQ \o(\s\up 9(r)))", "");
    row("not an equation", R"(HYPERLINK "x")", "");
    row("equation without overstrike", R"(EQ \f(1,2))", "");
}

void tst_RtfFieldInstructions::rubyBases()
{
    QFETCH(QString, instruction);
    QFETCH(QString, base);
    QCOMPARE(rubyBase(instruction), base);
}

WRENPAD_CODEC_TEST_MAIN(tst_RtfFieldInstructions)

#include "tst_rtf_field_instructions.moc"
