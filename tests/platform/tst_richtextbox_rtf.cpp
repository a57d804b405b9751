// The rich text box's RTF members: files, markup of the selection, and the selection's format.
#include <sys/stat.h>
#include "RichTextBox.h"
#include "ErrorOf.h"
#include "rtf/Codec.h"
#include "TestSupport.h"
#include "VbError.h"
#include "rtf/Dump.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

using testsupport::errorOf;

// Replaces whatever the file held, and closes it on return so the bytes are on disk before a
// caller loads it. QVERIFY leaves only this helper: after a failed open the test is marked failed
// but its caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Four paragraphs: centred, right, justified and left. In cursor positions, where a paragraph
// break counts as one, "Title" is 0 to 5, "Body text here" 6 to 20, "Last line" 21 to 30 and
// "Plain" 31 to 36. The selections in the tests below are written against these numbers, so a
// change to this text shifts them.
const QByteArray sample = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\qc\\b Title\\b0\\par\\pard\\qr Body "
                          "{\\i text} {\\uldb here}\\par\\pard\\qj Last line\\par\\pard Plain\\par}";

} // namespace

// Qt Test runs init and cleanup around each data row, so a row gets a new box. The temporary
// folder lasts as long as the test object, so files written by one row are still there for the
// next.
class tst_RichTextBoxRtf : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadFileReplacesContent();
    void loadFileFailureKeepsDocument_data();
    void loadFileFailureKeepsDocument();
    void largeFileShownFirstThenWhole_data();
    void largeFileShownFirstThenWhole();
    void saveFileWritesRtf();
    void saveFileFailureIsAnError();
    void selRtfRoundTripInPlace_data();
    void selRtfRoundTripInPlace();
    void selRtfWrite_data();
    void selRtfWrite();
    void selRtfOfBareCaretIsADocument();
    void charAttributes_data();
    void charAttributes();
    void writingMixedFailsAndChangesNothing();
    void alignment_data();
    void alignment();
    void textBoxesAreReadOnly_data();
    void textBoxesAreReadOnly();
    void typingNextToKeptGroups_data();
    void typingNextToKeptGroups();

private:
    void loadSample();
    void select(int from, int to);
    RichTextBox *box = nullptr;
    QTemporaryDir dir;
};

void tst_RichTextBoxRtf::init()
{
    box = new RichTextBox;
    box->resize(600, 400);
}

// Deleting null does nothing, which lets a test delete the box itself as long as it also clears
// the pointer.
void tst_RichTextBoxRtf::cleanup()
{
    delete box;
    box = nullptr;
}

void tst_RichTextBoxRtf::loadSample()
{
    const QString path = dir.filePath(QStringLiteral("sample.rtf"));
    writeFile(path, sample);
    box->LoadFile(path);
}

// The anchor goes to from and the caret to to; equal values give a bare caret with no selection.
void tst_RichTextBoxRtf::select(int from, int to)
{
    QTextCursor c = box->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

void tst_RichTextBoxRtf::loadFileReplacesContent()
{
    // Set before the load, because the point is that the margin outlives the document it was set
    // on.
    box->setRightMargin(3000);
    box->setPlainText(QStringLiteral("old text"));
    loadSample();
    QCOMPARE(box->toPlainText(), QStringLiteral("Title\nBody text here\nLast line\nPlain"));
    // Four and not five: the \par that ends the text closes "Plain" without opening an empty
    // paragraph after it.
    QCOMPARE(box->document()->blockCount(), 4);
    // The box's right margin applies to the new document too.
    QCOMPARE(box->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // 3000 divided by 15 gives the 200 pixels expected here.
    QCOMPARE(box->lineWrapColumnOrWidth(), 200);
    QCOMPARE(box->textCursor().position(), 0);
}

void tst_RichTextBoxRtf::loadFileFailureKeepsDocument_data()
{
    QTest::addColumn<QString>("name");
    // Null and empty differ: QByteArray() leaves the path untouched, while QByteArray("") is not
    // null and creates a file of zero bytes.
    QTest::addColumn<QByteArray>("content");  // written to name unless null
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.rtf" << QByteArray() << int(vb::ErrFileNotFound)
                             << "File not found";
    QTest::newRow("not rtf") << "plain.doc" << QByteArray("just some text") << int(vb::ErrNotRtf)
                             << "not an RTF document";
    QTest::newRow("empty file") << "empty.doc" << QByteArray("") << int(vb::ErrNotRtf)
                                << "not an RTF document";
    QTest::newRow("folder") << "." << QByteArray() << int(vb::ErrPathFileAccess) << "folder";
    // A regular file stands where the path needs a folder, so nothing can exist there and the
    // error is the one for a missing file.
    QTest::newRow("under a file") << "plain.doc/x.rtf" << QByteArray() << int(vb::ErrFileNotFound)
                                  << "File not found";
    // A pipe would otherwise be read forever.
    QTest::newRow("pipe") << "pipe.doc" << QByteArray() << int(vb::ErrPathFileAccess) << "not an ordinary file";
    // One mebibyte of x. Even at this size the refusal has to come out of the LoadFile call
    // itself, since that call is where the test catches the error.
    QTest::newRow("large, not rtf") << "big.doc" << QByteArray(1 << 20, 'x') << int(vb::ErrNotRtf)
                                    << "not an RTF document";
}

void tst_RichTextBoxRtf::loadFileFailureKeepsDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    QFETCH(QString, reason);
    // Written for all rows because "under a file" needs it as the parent in its path; the "not
    // rtf" row then writes the same bytes again.
    writeFile(dir.filePath(QStringLiteral("plain.doc")), "just some text");
    const QString path = dir.filePath(name);
    if (!content.isNull())
        writeFile(path, content);
    if (name == QLatin1String("pipe.doc"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    loadSample();
    // The pointer is kept as well as the dump: a failed load must leave the same document object
    // in place, not swap in another with equal content.
    QTextDocument *doc = box->document();
    const QString before = rtf::dump(*doc);
    QString message;
    QCOMPARE(errorOf([&] { box->LoadFile(path); }, &message), error);
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY2(message.contains(path), qPrintable(message));
    QCOMPARE(box->document(), doc);
    QCOMPARE(rtf::dump(*box->document()), before);
}

void tst_RichTextBoxRtf::largeFileShownFirstThenWhole_data()
{
    QTest::addColumn<QString>("then");  // what the user does while the rest is read
    QTest::newRow("waits") << "wait";
    QTest::newRow("saves") << "save";
    QTest::newRow("types") << "type";
    QTest::newRow("copies as RTF") << "selrtf";
    QTest::newRow("closes the window") << "close";
}

// A document over a megabyte shows its first part at once; the whole follows, and anything
// that needs it gets all of it.
void tst_RichTextBoxRtf::largeFileShownFirstThenWhole()
{
    QFETCH(QString, then);
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
                     "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 ";
    // A paragraph comes to about 185 bytes, so 8000 of them make roughly 1.48 million. They mix
    // fonts, colour and fields so that the final dump comparison covers formatting as well as
    // text.
    for (int i = 0; i < 8000; ++i)
        rtf += QByteArray("\\pard\\sb60{\\b\\f1 Paragraph ") + QByteArray::number(i)
            + "} with {\\i some} {\\cf1 coloured} text, long enough to wrap once or twice in the box "
              "that shows it, and a field {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}.\\par\n";
    rtf += "}";
    // Guards the premise: if the paragraphs were shortened below this size, the test would stop
    // here and not fail confusingly on loading() further down.
    QVERIFY(rtf.size() > (1 << 20) + 4096);
    const QString path = dir.filePath(QStringLiteral("large.rtf"));
    writeFile(path, rtf);
    // The reference is read in one go by the codec, without the box, and what the box ends up with
    // is measured against it.
    QTextDocument whole;
    QVERIFY(rtf::readDocument(rtf, &whole).ok());

    box->show();
    box->LoadFile(path);
    // No events have been processed since LoadFile returned, so the rest of the document must
    // still be outstanding.
    QVERIFY(box->loading());
    const QString first = box->toPlainText();
    QVERIFY(first.startsWith(QStringLiteral("Paragraph 0 with some coloured text")));
    // Less than half the characters shows that what is on screen really is a part and that the
    // load did not simply finish early.
    QVERIFY(first.size() < whole.characterCount() / 2);

    if (then == QLatin1String("close")) {
        delete box;  // waits for the read and goes with its document
        // Cleared so that cleanup does not delete the box a second time; with the box gone, the
        // checks at the end cannot run either.
        box = nullptr;
        return;
    }
    if (then == QLatin1String("wait")) {
        // Spins the event loop for up to 30 seconds, letting the load complete by itself with
        // nothing else asking for the document.
        QTRY_VERIFY_WITH_TIMEOUT(!box->loading(), 30000);
    } else if (then == QLatin1String("save")) {
        const QString out = dir.filePath(QStringLiteral("saved.rtf"));
        // Called while the load is still under way: the file must hold the whole document, not
        // just the part shown so far.
        box->SaveFile(out);
        RichTextBox other;
        other.LoadFile(out);
        // The saved copy may be large enough to load in stages too, so it is completed before its
        // text is compared.
        other.completeLoad();
        QCOMPARE(other.toPlainText(), whole.toPlainText());
    } else if (then == QLatin1String("type")) {
        // The caret is at 0 after a load, so the letter lands in front of the text, and the rest
        // of the document must still arrive behind it.
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->toPlainText(), QLatin1Char('x') + whole.toPlainText());
        // Leaves early because the typed letter makes the document differ from the reference and
        // marks it modified, which the closing checks rule out.
        return;
    } else if (then == QLatin1String("selrtf")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);  // selects the whole
        // Half the source length is a loose bound that tells markup of the whole document from
        // that of the first part, which held under half the characters.
        QVERIFY(box->SelRTF().size() > rtf.size() / 2);
    }
    // Reached by waiting, saving and copying. Saving and copying have not waited for loading to
    // end, so this shows that they finished it themselves, and that neither they nor the load left
    // the document modified.
    QVERIFY(!box->loading());
    QCOMPARE(rtf::dump(*box->document()), rtf::dump(whole));
    QVERIFY(!box->document()->isModified());
}

void tst_RichTextBoxRtf::saveFileWritesRtf()
{
    loadSample();
    const QString path = dir.filePath(QStringLiteral("out.zxo"));
    // Existing content must be replaced: the check on the first bytes would fail if the new text
    // were added after the old.
    writeFile(path, "old content");
    box->SaveFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The sample starts with a bare \rtf1, so the character set, code page and default font here
    // come from the writer, whatever the file's extension.
    QVERIFY(saved.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    // Saved and loaded again: the same document.
    RichTextBox other;
    other.LoadFile(path);
    QCOMPARE(rtf::dump(*other.document()), rtf::dump(*box->document()));
}

void tst_RichTextBoxRtf::saveFileFailureIsAnError()
{
    loadSample();
    // Running as root ignores file modes, so the path goes through a regular file.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // A file used as a folder in the path cannot be opened by any user, so the save fails the same
    // way with or without root rights.
    writeFile(blocker, "a file, not a folder");
    const QString path = blocker + QStringLiteral("/out.doc");
    QString message;
    QCOMPARE(errorOf([&] { box->SaveFile(path); }, &message), int(vb::ErrPathFileAccess));
    QVERIFY2(message.contains(path), qPrintable(message));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The failed save must not have touched the file that stood in its way.
    QCOMPARE(f.readAll(), QByteArray("a file, not a folder"));
    // The second failure names an existing folder as the target, which gives the same error code.
    QCOMPARE(errorOf([&] { box->SaveFile(dir.path()); }), int(vb::ErrPathFileAccess));
}

void tst_RichTextBoxRtf::selRtfRoundTripInPlace_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // "Title\nBody text here\nLast line\nPlain"
    QTest::newRow("inside a paragraph") << 11 << 15;
    // From "tle" through "Last ", so the first and last paragraphs are only partly selected and
    // their alignment must survive the replacement.
    QTest::newRow("across paragraphs") << 2 << 26;
    // Position 20 is the break after "here"; ending at 21 takes it in and puts the end of the
    // selection at the start of "Last line".
    QTest::newRow("a paragraph and its mark") << 6 << 21;
    QTest::newRow("everything") << 0 << 36;
}

// Reading leaves the selection as it was, so writing the markup straight back replaces exactly the
// text it came from. An equal dump then means that no break was added or lost and no format
// changed.
void tst_RichTextBoxRtf::selRtfRoundTripInPlace()
{
    QFETCH(int, from);
    QFETCH(int, to);
    loadSample();
    const QString before = rtf::dump(*box->document());
    select(from, to);
    const QString markup = box->SelRTF();
    QVERIFY(markup.startsWith(QLatin1String("{\\rtf1")));
    box->setSelRTF(markup);
    QCOMPARE(rtf::dump(*box->document()), before);
}

void tst_RichTextBoxRtf::selRtfWrite_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("expected");  // the first paragraph after replacing "text"
    // In the dump a run is written as {attributes|text}. The new word has b but no f=Arial,
    // because the fragment names no font, and it does not take over the italic of the text it
    // replaces.
    QTest::newRow("fragment inside a paragraph adds no break")
        << "{\\rtf1 {\\b new}}" << "{f=Arial|Body }{b|new}{f=Arial| }{u=uldb,f=Arial|here}";
    QTest::newRow("empty text changes nothing")
        << QString() << "{f=Arial|Body }{i,f=Arial|text}{f=Arial| }{u=uldb,f=Arial|here}";
    // Without an RTF header the string is literal: its braces and \b stay visible characters, and
    // it takes the italic Arial of the text it replaces.
    QTest::newRow("plain text goes in as text")
        << "plain {text} \\b" << "{f=Arial|Body }{i,f=Arial|plain {text} \\b}{f=Arial| }{u=uldb,f=Arial|here}";
    // Raw Unicode characters and the escape \'e9 are mixed in one fragment, and both forms of é
    // must come out alike. The last character takes two QChars, so it also shows that surrogate
    // pairs stay together. The result has no braces since the fragment sets no format.
    QTest::newRow("characters above U+00FF survive")
        << QString::fromUtf8("{\\rtf1 中文 \\'e9 é 💩}")
        << QString::fromUtf8("{f=Arial|Body }中文 é é 💩{f=Arial| }{u=uldb,f=Arial|here}");
}

void tst_RichTextBoxRtf::selRtfWrite()
{
    QFETCH(QString, markup);
    QFETCH(QString, expected);
    loadSample();
    select(11, 15);  // "text"
    box->setSelRTF(markup);
    // None of the fragments may split the paragraph, so the count stays at four.
    QCOMPARE(box->document()->blockCount(), 4);
    // Blocks count from 0, so this is "Body text here". Its "<r>" is dropped so that the rows need
    // spell out only the runs of text.
    QCOMPARE(rtf::dumpBlock(box->document()->findBlockByNumber(1)).remove("<r>"), expected);
    // Empty markup must not act as a deletion: the word is still there and still selected.
    if (markup.isEmpty())
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("text"));
}

void tst_RichTextBoxRtf::selRtfOfBareCaretIsADocument()
{
    loadSample();
    // A caret inside the bold "Title", where formatted text on both sides could leak into the
    // markup.
    select(3, 3);
    const QString markup = box->SelRTF();
    QTextDocument doc;
    QVERIFY(rtf::readDocument(markup.toLatin1(), &doc).ok());
    QCOMPARE(doc.toPlainText(), QString());
    // Reading the markup must not have widened the caret into a selection.
    QCOMPARE(box->SelLength(), 0);
}

void tst_RichTextBoxRtf::charAttributes_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");  // bold italic underline: 1, 0 or - for mixed
    // "Title\nBody text here\n..." with Title bold, "text" italic, "here" double underline.
    QTest::newRow("bold word") << 0 << 5 << "100";
    // Covers "le", the break and "Bo": bold on one side only, so bold is mixed while italic and
    // underline are plainly off.
    QTest::newRow("bold and plain") << 3 << 8 << "-00";
    QTest::newRow("italic word") << 11 << 15 << "010";
    QTest::newRow("underline variant") << 16 << 20 << "001";
    // "text" is italic, the space is neither and "here" is underlined, so both of those are mixed,
    // while bold is 0 throughout.
    QTest::newRow("italic and underlined") << 11 << 20 << "0--";
    // At a bare caret the character before it decides: position 5 follows the last letter of
    // "Title", so bold is on.
    QTest::newRow("caret after bold") << 5 << 5 << "100";
    QTest::newRow("caret in plain") << 7 << 7 << "000";
}

void tst_RichTextBoxRtf::charAttributes()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    loadSample();
    select(from, to);
    // The first test asks whether the optional holds a value, not whether that value is false;
    // only when it does is it read as 1 or 0.
    auto code = [](RichTextBox::Tri t) { return !t ? QChar('-') : *t ? QChar('1') : QChar('0'); };
    const QString got = QString(code(box->SelBold())) + code(box->SelItalic()) + code(box->SelUnderline());
    QCOMPARE(got, expected);
}

void tst_RichTextBoxRtf::writingMixedFailsAndChangesNothing()
{
    loadSample();
    // Covers "le", the break and "Body text", so bold and italic really are mixed here. The empty
    // value that the getters report for this must be refused by the setters.
    select(3, 15);
    const QString before = rtf::dump(*box->document());
    QCOMPARE(errorOf([&] { box->setSelBold(std::nullopt); }), int(vb::ErrInvalidPropertyValue));
    QCOMPARE(errorOf([&] { box->setSelItalic(std::nullopt); }), int(vb::ErrInvalidPropertyValue));
    QCOMPARE(errorOf([&] { box->setSelUnderline(std::nullopt); }), int(vb::ErrInvalidPropertyValue));
    QCOMPARE(rtf::dump(*box->document()), before);
    // Setting then clearing touches the selection only.
    box->setSelUnderline(true);
    QCOMPARE(box->SelUnderline(), RichTextBox::Tri(true));
    box->setSelUnderline(false);
    QCOMPARE(box->SelUnderline(), RichTextBox::Tri(false));
    // "here" lies outside the selection whose underline was just cleared, so its own underline has
    // to remain.
    select(16, 20);
    QCOMPARE(box->SelUnderline(), RichTextBox::Tri(true));
    select(3, 15);
    box->setSelBold(true);
    QCOMPARE(box->SelBold(), RichTextBox::Tri(true));
    // The space and "here" come right after the selection made bold, which checks that the change
    // stops exactly at 15.
    select(15, 20);
    QCOMPARE(box->SelBold(), RichTextBox::Tri(false));
}

void tst_RichTextBoxRtf::alignment_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");  // -1 mixed
    QTest::newRow("centred") << 1 << 1 << int(RichTextBox::rtfCenter);
    QTest::newRow("right") << 7 << 12 << int(RichTextBox::rtfRight);
    QTest::newRow("justified") << 22 << 22 << int(RichTextBox::rtfJustify);
    QTest::newRow("left") << 33 << 34 << int(RichTextBox::rtfLeft);
    // Runs from the centred "Title" into the right-aligned "Body", so no single alignment applies.
    QTest::newRow("mixed") << 3 << 8 << -1;
}

void tst_RichTextBoxRtf::alignment()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    loadSample();
    select(from, to);
    QCOMPARE(box->SelAlignment().value_or(-1), expected);
    const QString before = rtf::dump(*box->document());
    QCOMPARE(errorOf([&] { box->setSelAlignment(std::nullopt); }), int(vb::ErrInvalidPropertyValue));
    // 3 and 7 are refused with the same error as the empty value, and the dump afterwards proves
    // that a refused write changes nothing.
    QCOMPARE(errorOf([&] { box->setSelAlignment(3); }), int(vb::ErrInvalidPropertyValue));
    QCOMPARE(errorOf([&] { box->setSelAlignment(7); }), int(vb::ErrInvalidPropertyValue));
    QCOMPARE(rtf::dump(*box->document()), before);
    // A bare caret is enough to align its whole paragraph. Only the row starting at 33 lies in the
    // last paragraph, so there it turns right, and in the other rows it stays left.
    box->setSelAlignment(int(RichTextBox::rtfRight));
    QCOMPARE(box->SelAlignment().value_or(-1), int(RichTextBox::rtfRight));
    // Paragraphs outside the selection keep theirs.
    QCOMPARE(box->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             from == 33 ? Qt::AlignRight : Qt::AlignLeft);
}

// The text a kept text box shows cannot be changed through the box: keys and pastes that would
// change it do nothing; text typed just after it goes into the body and is saved.
void tst_RichTextBoxRtf::textBoxesAreReadOnly_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // "One\nBox text\nTwo": the box's text is positions 4 to 11.
    QTest::newRow("typing inside") << 6 << 6 << int(Qt::Key_X) << QStringLiteral("One\nBox text\nTwo");
    // Position 12 is just past the final "t", so a backspace would remove a letter of the box's
    // text.
    QTest::newRow("backspace at its end") << 12 << 12 << int(Qt::Key_Backspace) << QStringLiteral("One\nBox text\nTwo");
    // At 13 the backspace hits the break after the box, which is not the box's own text: the break
    // goes, "Two" joins the line, and the saved box must still be whole.
    QTest::newRow("backspace after it") << 13 << 13 << int(Qt::Key_Backspace) << QStringLiteral("One\nBox textTwo");
    QTest::newRow("delete at its start") << 4 << 4 << int(Qt::Key_Delete) << QStringLiteral("One\nBox text\nTwo");
    // Covers "e", the break and "Bo". As part of it lies in the box the whole deletion is refused,
    // including the "e" that could have been removed alone.
    QTest::newRow("selection into it") << 2 << 6 << int(Qt::Key_Delete) << QStringLiteral("One\nBox text\nTwo");
    QTest::newRow("typing before it") << 3 << 3 << int(Qt::Key_X) << QStringLiteral("Onex\nBox text\nTwo");
    QTest::newRow("typing after it") << 14 << 14 << int(Qt::Key_X) << QStringLiteral("One\nBox text\nTxwo");
    // Text an input method commits is typing too (key 0).
    QTest::newRow("input method inside") << 6 << 6 << 0 << QStringLiteral("One\nBox text\nTwo");
    QTest::newRow("input method before it") << 3 << 3 << 0 << QStringLiteral("Onex\nBox text\nTwo");
}

void tst_RichTextBoxRtf::textBoxesAreReadOnly()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, key);
    QFETCH(QString, text);
    const QString path = dir.filePath(QStringLiteral("box.rtf"));
    writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\par {\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}"
                    "{\\shptxt \\pard Box text\\par}}}Two\\par}");
    box->LoadFile(path);
    // The box's text appears as a paragraph of its own between the other two, which is what the
    // positions in the rows rely on.
    QCOMPARE(box->toPlainText(), QStringLiteral("One\nBox text\nTwo"));
    select(from, to);
    if (key == 0) {
        // An input method delivers text in its own event and not as key presses, so a guard on
        // keys alone would miss it.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("x"));
        QCoreApplication::sendEvent(box, &commit);
    } else if (key == Qt::Key_X) {
        QTest::keyClicks(box, QStringLiteral("x"));
    } else {
        QTest::keyClick(box, Qt::Key(key), Qt::NoModifier);
    }
    QCOMPARE(box->toPlainText(), text);
    // The box goes back whole whatever was typed around it.
    box->SaveFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The group must come back byte for byte, in the row that joined the lines as well.
    QVERIFY2(saved.contains("{\\shptxt \\pard Box text\\par}"), saved.constData());
    // A count of one shows that the text was not also written as an ordinary paragraph of the
    // body.
    QCOMPARE(saved.count("Box text"), 1);
}

// Text typed next to a kept group (a bookmark alone in its paragraph, a footnote mark) is the
// body's: a save writes the group once and the text after it.
void tst_RichTextBoxRtf::typingNextToKeptGroups_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("kept");
    // "One" and its break take positions 0 to 3, so the bookmark's paragraph starts at 4 and the
    // caret goes one position further.
    QTest::newRow("bookmark alone in its paragraph") << QByteArray("One\\par {\\*\\bkmkstart m}{\\*\\bkmkend m}\\par Two\\par")
                                                     << 5 << QByteArray("{\\*\\bkmkstart m}{\\*\\bkmkend m}");
    // Only the inner \footnote group is compared; the \super around it is outside the bytes that
    // must return unchanged.
    QTest::newRow("after a footnote mark") << QByteArray("One{\\super\\chftn{\\footnote \\pard note}} Two\\par")
                                           << 4 << QByteArray("{\\footnote \\pard note}");
}

void tst_RichTextBoxRtf::typingNextToKeptGroups()
{
    QFETCH(QByteArray, body);
    QFETCH(int, at);
    QFETCH(QByteArray, kept);
    const QString path = dir.filePath(QStringLiteral("kept.rtf"));
    writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "}");
    box->LoadFile(path);
    select(at, at);
    QTest::keyClicks(box, QStringLiteral("typed"));
    QVERIFY(box->toPlainText().contains(QStringLiteral("typed")));
    box->SaveFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // Finding the word in one piece also means that the five letters, typed one by one, were saved
    // as a single run with no markup between them.
    QVERIFY2(saved.contains("typed"), saved.constData());
    // Exactly one: zero would mean that typing destroyed the group, and two that it was written
    // again with the new text.
    QCOMPARE(saved.count(kept), 1);
}

WRENPAD_TEST_MAIN(tst_RichTextBoxRtf)
#include "tst_richtextbox_rtf.moc"
