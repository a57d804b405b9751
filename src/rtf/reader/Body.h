#pragma once
// The paragraphs and runs of the body: text gathered into runs, paragraph marks, and the
// cursor kept at the place the next content belongs.
#include "GroupState.h"
#include "core/Keywords.h"
#include "core/Tokenizer.h"

#include <QByteArray>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <array>
#include <memory>
#include <optional>

namespace rtf::reader {

struct Context;

// The characters of the run being gathered, in a buffer of the body's own: appended to a
// character or a decoded piece at a time, where a QString went through its resize each time.
class RunText {
public:
    bool isEmpty() const { return m_size == 0; }
    qsizetype size() const { return m_size; }
    QStringView view() const { return QStringView(m_data.get(), m_size); }
    // The characters as a QString that does not copy them: only until the run changes.
    QString string() const { return QString::fromRawData(reinterpret_cast<const QChar *>(m_data.get()), m_size); }
    // Room for n more characters, counted in.
    char16_t *grow(qsizetype n)
    {
        if (m_size + n > m_capacity)
            reserve(m_size + n);
        char16_t *at = m_data.get() + m_size;
        m_size += n;
        return at;
    }
    void append(char16_t c) { *grow(1) = c; }
    void append(QStringView s) { std::copy(s.utf16(), s.utf16() + s.size(), grow(s.size())); }
    void truncate(qsizetype n) { m_size = n; }

private:
    void reserve(qsizetype n);
    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0, m_capacity = 0;
};

class Body {
public:
    explicit Body(Context &ctx) : m_ctx(ctx) {}

    // \par, \sect, \page and the special characters; false for any other word.
    bool word(Kw kw, const Token &t);
    void text(QStringView s);
    // Decoded bytes of one code page; false when they need a look of their own.
    bool appendPlain(int codePage, QByteArrayView bytes);
    // One character of the run being gathered, when nothing else has to happen first.
    bool appendFast(char16_t u);
    // One more character of the run, right after one that appendFast() took.
    void appendMore(char16_t u)
    {
        m_run.append(u);
        ++m_shown;
    }
    void flushRun();
    // Makes the cursor ready for content of the current paragraph.
    void ensureContext();
    // A group or word kept at this place in the text: written before the next character, or
    // after the last one of the paragraph when none follows.
    void keepInline(const QByteArray &raw) { m_inline.append(raw); }
    // Content that is not text of the run: a footnote mark, a picture.
    void insertSpecial(const QString &text, const QTextCharFormat &fmt);
    void endParagraph(bool pageBreak);
    void finishParagraphFormat(const ParaState &p);
    // An empty paragraph, a cell's too, takes the format in force at its mark.
    void formatEmptyMark();
    // The cursor moved into a new cell or past a table: its block has nothing yet.
    void startBlock();
    // A paste: the paragraph it starts in takes the format of the markup's first mark.
    void formatAtFirstMark() { m_blockState.align = -1; }
    // The paragraph's number text goes when the paragraph is a list Qt draws, whether held back
    // or put in; else what was held back goes into the text where it stood.
    void settleListText(bool listDrawn);
    // The paragraph that text belongs to: a list number's group may reset its own copy.
    const ParaState &para() const;
    void finish();

    qint64 shown() const { return m_shown; }
    bool pendingBreak() const { return m_pendingBreak; }
    // Where the paragraph stood, for undoing paragraph marks that came to nothing.
    struct Place {
        bool pendingBreak, blockHasContent;
    };
    Place place() const { return {m_pendingBreak, m_blockHasContent}; }
    void returnTo(const Place &p)
    {
        m_pendingBreak = p.pendingBreak;
        m_blockHasContent = p.blockHasContent;
    }
    void dropPendingBreak() { m_pendingBreak = false; }
    bool brokeAny() const { return m_brokeAny; }
    // Whether the first text came with a size of its own (\fs): else none was stated.
    bool firstTextSized() const { return m_firstTextSized; }
    void markBroke() { m_brokeAny = true; }
    // Where a footnote's reference mark began, while nothing came after it.
    int markerPos = -1;
    // The paragraph state when the root group's last child closed.
    ParaState finalPara;

    // Paragraph words given in a group that closes before the paragraph's mark still format
    // that paragraph, as in Word and LibreOffice ({\qc title}\par is centred); the words
    // after the mark go back to the outer group's.
    uint32_t paragraphSerial() const { return m_paraSerial; }
    void paragraphWordGiven(Group &gr)
    {
        gr.paraSetIn = m_paraSerial;
        m_carried.reset();
    }
    void groupClosing(const Group &closing, Group &outer);
    // The look the paragraph ends with: its own state, or the one carried out of a group.
    ParaState endingLook(const ParaState &p) const;

private:
    Context &m_ctx;
    RunText m_run;
    int m_runId = -1;
    int m_runComplexId = -1;  // the run's format where its text is of a complex script
    int m_runCs[4] = {-1, -1, -1, -1};  // the complex-script words it came from
    bool m_runRtl = false;  // the run came after \rtlch: its digits and punctuation are complex
    void startRun();
    bool contextReady() const;
    qint64 m_shown = 0;  // characters given to the body so far
    bool m_pendingBreak = false;
    bool m_pageBreakNext = false;
    bool m_blockPageBreak = false;  // the current block was made after a page break
    bool m_brokeAny = false;
    bool m_blockHasContent = false;
    int m_contentSb = 0, m_contentSa = 0;  // the paragraph's spacing when its first content came
    bool m_sawText = false, m_firstTextSized = false;
    void noteText();
    ParaState m_blockState;
    uint32_t m_paraSerial = 1;
    std::optional<ParaState> m_carried;
    QByteArray m_inline;
    // A list number's text waits for its paragraph's first content: the paragraph's own words,
    // which say whether it is in a table, may come after it (Word 97 writes {\pntext} first).
    struct ListPiece {
        int id;
        QString text;
    };
    std::vector<ListPiece> m_listText;
    // The number text of a paragraph in a list Qt draws, with its own number: held back rather
    // than put in the text and taken out again at the paragraph's end, two edits of each item.
    std::vector<ListPiece> m_heldListText;
    int m_heldAt = -1;  // where it stood

    void placeInline(QStringView &text);
    void placeListText();
    void inlineAtParagraphEnd();
    QTextBlockFormat formatOf(const ParaState &p) const;
    // The paragraph looks built last: a document mostly moves among a few of them (body
    // text, headings, cells), and building one costs far more than comparing.
    struct BuiltLook {
        ParaState state;
        QTextBlockFormat format;
        bool valid = false;
    };
    mutable std::array<BuiltLook, 8> m_looks;
    mutable size_t m_nextLook = 0;
    mutable size_t m_formatColors = 0;  // a colour table read late changes the look

    // Spacing as word processors show it, set as each paragraph is made (whole documents only):
    // a pass over the finished document would change most of its paragraphs a second time.
    qreal m_flowAfter = 0;  // space after the paragraph before in this flow (a cell, the body)
    qreal m_blockBottom = -1;  // the current block's own space after; negative: not known yet
    qreal m_shownRatio = -1;  // the line ratio the current block is shown with; negative: none
    qreal m_tallestSize = -1, m_tallestRatio = 1;  // the block's tallest text so far
    std::pair<qreal, qreal> m_listTallest{-1, 1};  // the same of its list number's text
    std::vector<std::pair<qreal, qreal>> m_lineOfId;  // by format id: point size and line ratio
    const std::pair<qreal, qreal> &lineOf(int formatId);
    void forgetTallest();
    void noteShown(int formatId);
    void noteShown(const QTextCharFormat &f);
    qreal tallestRatio() const;
    // Made paragraph format as shown after m_flowAfter with m_shownRatio.
    QTextBlockFormat shown(const QTextBlockFormat &bf);
    struct ShownLook {
        QTextBlockFormat file, shown;
        qreal after = 0, ratio = 1;
        bool valid = false;
    };
    // Each look comes after the spacing of each look before it: a dozen or more pairs, and a
    // pair missed makes a new format that Qt hashes and compares again at its insertion.
    std::array<ShownLook, 32> m_shownLooks;
    size_t m_nextShown = 0;
    void showSpacing();
};

} // namespace rtf::reader
