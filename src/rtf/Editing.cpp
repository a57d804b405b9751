#include "rtf/Editing.h"

#include "core/Kept.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace rtf {
namespace {
// The character itself, not the block's format a cursor reports at a block's start; a
// paragraph mark has none.
QTextCharFormat characterFormat(const QTextDocument *doc, int pos)
{
    const QTextBlock block = doc->findBlock(pos);
    if (!block.isValid() || pos < 0)
        return {};
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.isValid() && pos >= f.position() && pos < f.position() + f.length())
            return f.charFormat();
    }
    return {};
}

} // namespace

bool isKeptShapeText(const QTextDocument *doc, int pos)
{
    return characterFormat(doc, pos).property(ShapeTextProperty).toBool();
}

bool editAllowed(QTextCursor &c, bool backwards)
{
    const QTextDocument *doc = c.document();
    if (c.hasSelection()) {
        // A selection may take a box whole, never cut into one.
        const int s = c.selectionStart(), e = c.selectionEnd();
        if ((isKeptShapeText(doc, s) && isKeptShapeText(doc, s - 1)) || (isKeptShapeText(doc, e - 1) && isKeptShapeText(doc, e)))
            return false;
    } else {
        const int p = c.position();
        if (backwards ? isKeptShapeText(doc, p - 1) : isKeptShapeText(doc, p))
            return false;
    }
    // Typing right after a box would take the box's format, and with it the text's place in
    // the box: the new text takes the body's. Next to a kept footnote, picture or bookmark it
    // would take the kept group, which a save writes in place of the text.
    const int at = c.selectionStart();
    const QTextBlock block = doc->findBlock(at);
    const int from = at == block.position() && block.length() > 1 ? at : at - 1;
    const QTextCharFormat taken = characterFormat(doc, from);
    if (taken.hasProperty(ShapeTextProperty) || taken.hasProperty(RawRtfProperty)) {
        QTextCharFormat f = c.charFormat();
        f.clearProperty(ShapeTextProperty);
        f.clearProperty(RawBeforeProperty);
        f.clearProperty(RawRtfProperty);
        c.setCharFormat(f);
    }
    return true;
}


QByteArray markupBytes(const QString &markup)
{
    QByteArray out;
    out.reserve(markup.size());
    for (QChar c : markup) {
        const char16_t u = c.unicode();
        if (u <= 0xFF)
            out.append(char(u));
        else
            out.append("{\\uc0\\u").append(QByteArray::number(int(int16_t(u)))).append('}');
    }
    return out;
}

} // namespace rtf
