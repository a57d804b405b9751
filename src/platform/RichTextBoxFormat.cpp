// The rich text box's formatting members: bold, italic and underline of the selection (true,
// false or mixed) and the alignment of its paragraphs, read in one walk and written through Qt.
#include "RichTextBox.h"

#include "rtf/Codec.h"
#include "rtf/Editing.h"
#include "VbError.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

constexpr int CharAttrCount = 3;

bool hasAttr(const QTextCharFormat &f, RichTextBox::CharAttr a)
{
    switch (a) {
    case RichTextBox::CharAttr::Bold:
        return rtf::isBold(f);
    case RichTextBox::CharAttr::Italic:
        return f.fontItalic();
    case RichTextBox::CharAttr::Underline:
        // Every underline style reads as underline.
        return rtf::isUnderlined(f);
    }
    return false;
}

} // namespace

RichTextBox::Tri RichTextBox::SelAttr(CharAttr which) const
{
    const int wanted = int(which);
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return hasAttr(c.charFormat(), which);
    const QTextDocument *doc = document();
    const int start = c.selectionStart(), end = c.selectionEnd();
    SelAttrCache &cache = m_selAttrCache;
    if (cache.valid && cache.doc == doc && cache.start == start && cache.end == end)
        return cache.attrs[wanted];
    if (cache.doc != doc) {
        // Any change of text or format makes the kept answer stale.
        connect(doc, &QTextDocument::contentsChange, this, [this] { m_selAttrCache.valid = false; });
        connect(doc, &QObject::destroyed, this, [this] { m_selAttrCache = SelAttrCache(); });
    }

    // The attributes per format index, worked out once: fragments are then only looked up.
    const QList<QTextFormat> formats = doc->allFormats();
    std::vector<unsigned char> known(size_t(formats.size()), 0);  // bit a: attribute a; 8: known
    bool anyOn[CharAttrCount] = {}, anyOff[CharAttrCount] = {};
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (!formats[i].isCharFormat())
            continue;
        const QTextCharFormat cf = formats[i].toCharFormat();
        unsigned char bits = 8;
        for (int a = 0; a < CharAttrCount; ++a) {
            const bool on = hasAttr(cf, CharAttr(a));
            bits |= on ? (1u << a) : 0;
            (on ? anyOn[a] : anyOff[a]) = true;
        }
        known[size_t(i)] = bits;
    }
    bool seenOn[CharAttrCount] = {}, seenOff[CharAttrCount] = {};
    // An attribute that no format of the document varies in needs no walk.
    bool settled[CharAttrCount];
    int open = 0;
    for (int a = 0; a < CharAttrCount; ++a) {
        settled[a] = !anyOn[a] || !anyOff[a];
        (anyOn[a] ? seenOn[a] : seenOff[a]) = settled[a];
        open += settled[a] ? 0 : 1;
    }
    bool any = false;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && open > 0; b = b.next()) {
        const int bpos = b.position();
        if (bpos >= end)
            break;
        // Positions are only worked out for the blocks the selection cuts.
        const bool inner = bpos >= start && bpos + b.length() <= end;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd() && open > 0; ++it) {
            const QTextFragment f = it.fragment();
            if (!inner) {
                const int fs = f.position(), fe = fs + f.length();
                if (fe <= start)
                    continue;
                if (fs >= end)
                    break;
            }
            any = true;
            const int idx = f.charFormatIndex();
            unsigned char bits = idx >= 0 && size_t(idx) < known.size() ? known[size_t(idx)] : 0;
            if (!(bits & 8)) {
                const QTextCharFormat cf = f.charFormat();
                bits = 8;
                for (int a = 0; a < CharAttrCount; ++a)
                    bits |= hasAttr(cf, CharAttr(a)) ? (1u << a) : 0;
            }
            for (int a = 0; a < CharAttrCount; ++a) {
                if (settled[a])
                    continue;
                ((bits >> a) & 1 ? seenOn[a] : seenOff[a]) = true;
                if (seenOn[a] && seenOff[a]) {
                    settled[a] = true;
                    --open;
                }
            }
        }
    }
    Tri result[CharAttrCount];
    const bool empty = !any && open > 0;
    for (int a = 0; a < CharAttrCount; ++a) {
        if (seenOn[a] && seenOff[a])
            result[a] = std::nullopt;
        else if (empty || (!seenOn[a] && !seenOff[a]))
            result[a] = hasAttr(c.charFormat(), CharAttr(a));  // nothing but paragraph marks
        else
            result[a] = seenOn[a];
    }
    cache.doc = doc;
    cache.start = start;
    cache.end = end;
    cache.valid = true;
    for (int a = 0; a < CharAttrCount; ++a)
        cache.attrs[a] = result[a];
    return result[wanted];
}

void RichTextBox::setSelAttr(CharAttr which, Tri value)
{
    if (!value)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    completeLoad();
    QTextCharFormat f;
    switch (which) {
    case CharAttr::Bold:
        f.setFontWeight(*value ? QFont::Bold : QFont::Normal);
        break;
    case CharAttr::Italic:
        f.setFontItalic(*value);
        break;
    case CharAttr::Underline:
        f.setFontUnderline(*value);
        if (!*value)
            f.setUnderlineStyle(QTextCharFormat::NoUnderline);
        break;
    }
    // Applies to the selection, or to what is typed next at a bare caret.
    mergeCurrentCharFormat(f);
}

RichTextBox::Tri RichTextBox::SelBold() const { return SelAttr(CharAttr::Bold); }
RichTextBox::Tri RichTextBox::SelItalic() const { return SelAttr(CharAttr::Italic); }
RichTextBox::Tri RichTextBox::SelUnderline() const { return SelAttr(CharAttr::Underline); }
void RichTextBox::setSelBold(Tri v) { setSelAttr(CharAttr::Bold, v); }
void RichTextBox::setSelItalic(Tri v) { setSelAttr(CharAttr::Italic, v); }
void RichTextBox::setSelUnderline(Tri v) { setSelAttr(CharAttr::Underline, v); }

static int alignmentCode(const QTextBlockFormat &f)
{
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return RichTextBox::rtfJustify;
    if (a & Qt::AlignHCenter)
        return RichTextBox::rtfCenter;
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return RichTextBox::rtfRight;
    return RichTextBox::rtfLeft;
}

std::optional<int> RichTextBox::SelAlignment() const
{
    const QTextCursor c = textCursor();
    const QTextDocument *doc = document();
    QTextBlock b = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    // The code per block format index, worked out once.
    const QList<QTextFormat> formats = doc->allFormats();
    std::vector<signed char> known(size_t(formats.size()), -1);
    auto codeOf = [&](const QTextBlock &block) {
        const int idx = block.blockFormatIndex();
        if (idx < 0 || size_t(idx) >= known.size())
            return alignmentCode(block.blockFormat());
        if (known[size_t(idx)] < 0)
            known[size_t(idx)] = char(alignmentCode(formats[idx].toBlockFormat()));
        return int(known[size_t(idx)]);
    };
    const int code = codeOf(b);
    while (b.isValid() && b != last) {
        b = b.next();
        if (b.isValid() && codeOf(b) != code)
            return std::nullopt;
    }
    return code;
}

void RichTextBox::setSelAlignment(std::optional<int> code)
{
    Qt::Alignment a;
    if (code == rtfLeft)
        a = Qt::AlignLeft;
    else if (code == rtfRight)
        a = Qt::AlignRight;
    else if (code == rtfCenter)
        a = Qt::AlignHCenter;
    else
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
    completeLoad();
    QTextBlockFormat f;
    f.setAlignment(a);
    textCursor().mergeBlockFormat(f);
}

void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    // Keys edit, select or move through the whole document, never the part read so far.
    completeLoad();
    // The formatting keys of the platform's rich text box. A mixed selection toggles on. The
    // caret does not move, so the selection-change event is raised here for the toolbar to follow.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        const auto toggle = [this](CharAttr a) { setSelAttr(a, SelAttr(a) != true); };
        bool handled = true;
        switch (event->key()) {
        case Qt::Key_B: toggle(CharAttr::Bold); break;
        case Qt::Key_I: toggle(CharAttr::Italic); break;
        case Qt::Key_U: toggle(CharAttr::Underline); break;
        case Qt::Key_L: setSelAlignment(rtfLeft); break;
        case Qt::Key_E: setSelAlignment(rtfCenter); break;
        case Qt::Key_R: setSelAlignment(rtfRight); break;
        default: handled = false;
        }
        if (handled) {
            event->accept();
            emit SelChange();
            return;
        }
    }
    const bool edits = !event->text().isEmpty() || event->key() == Qt::Key_Backspace
        || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
    if (edits) {
        QTextCursor c = textCursor();
        if (!editAllowed(c, event->key() == Qt::Key_Backspace)) {
            event->accept();
            return;
        }
        setTextCursor(c);
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text is typing too: a text box's text stays as it is.
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) {
        QTextCursor c = textCursor();
        if (!editAllowed(c, false)) {
            event->accept();
            return;
        }
        setTextCursor(c);
    }
    QTextEdit::inputMethodEvent(event);
}

bool RichTextBox::editAllowed(QTextCursor &c, bool backwards) const
{
    completeLoad();
    return rtf::editAllowed(c, backwards);
}
