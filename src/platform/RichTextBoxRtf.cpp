// The rich text box's RTF and formatting members, over the codec.
#include "RichTextBox.h"

#include "RtfCodec.h"
#include "VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <vector>

namespace {

// The number and message for a file that could not be read or written.
[[noreturn]] void raiseFileError(const QString &path, QFileDevice::FileError error, int err,
                                 const QString &reason, bool writing)
{
    const QString what = writing ? QStringLiteral("write") : QStringLiteral("read");
    if (error == QFileDevice::PermissionsError || err == EACCES || err == EPERM || err == EROFS)
        vb::raise(vb::ErrPermissionDenied,
                  QStringLiteral("Permission denied: cannot %1 %2 (%3)").arg(what, path, reason));
    if (writing && (error == QFileDevice::ResourceError || err == ENOSPC || err == EDQUOT))
        vb::raise(vb::ErrDiskFull,
                  QStringLiteral("Disk full: cannot write %1 (%2)").arg(path, reason));
    vb::raise(vb::ErrPathFileAccess,
              QStringLiteral("Path/File access error: cannot %1 %2 (%3)").arg(what, path, reason));
}

// Markup text to bytes: Latin-1 where it fits; other characters as Unicode escapes that keep
// their own fallback count, so that nothing above U+00FF is lost on the way.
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

enum class Attr { Bold, Italic, Underline };

bool hasAttr(const QTextCharFormat &f, Attr a)
{
    switch (a) {
    case Attr::Bold:
        return rtf::isBold(f);
    case Attr::Italic:
        return f.fontItalic();
    case Attr::Underline:
        // Every underline style reads as underline.
        return f.fontUnderline()
            || (f.hasProperty(QTextFormat::TextUnderlineStyle)
                && f.underlineStyle() != QTextCharFormat::NoUnderline);
    }
    return false;
}

} // namespace

void RichTextBox::LoadFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        vb::raise(vb::ErrFileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (info.isDir())
        vb::raise(vb::ErrPathFileAccess,
                  QStringLiteral("Path/File access error: %1 is a folder, not a file").arg(path));
    // A device or a pipe could be read forever: only ordinary files are documents.
    if (!info.isFile())
        vb::raise(vb::ErrPathFileAccess,
                  QStringLiteral("Path/File access error: %1 is not an ordinary file").arg(path));
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(path, file.error(), errno, file.errorString(), false);
    const auto notRtf = [&path] {
        vb::raise(vb::ErrNotRtf,
                  QStringLiteral("The file %1 is not an RTF document: it does not begin with {\\rtf").arg(path));
    };
    // Tell a large file that is not RTF from its first bytes, before reading all of it.
    const QByteArray head = file.peek(4096);
    if (file.size() > head.size() && !head.trimmed().isEmpty() && !rtf::looksLikeRtf(head))
        notRtf();
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError(path, file.error(), errno, file.errorString(), false);
    file.close();
    if (!rtf::looksLikeRtf(bytes))
        notRtf();

    // Read into a fresh document; the one shown stays until this one is complete.
    // The control deletes a document it owns when another replaces it; ours we delete.
    QPointer<QTextDocument> old = document();
    auto *doc = new QTextDocument(this);
    doc->setDefaultFont(old->defaultFont());
    doc->setDocumentMargin(old->documentMargin());
    doc->setDefaultTextOption(old->defaultTextOption());
    const rtf::Status status = rtf::readDocument(bytes, doc);
    if (!status.ok()) {
        delete doc;
        vb::raise(vb::ErrNotRtf, QStringLiteral("The file %1 could not be read as RTF: %2")
                                     .arg(path, status.message));
    }
    doc->setModified(false);
    setDocument(doc);
    applyRightMargin();
    if (old && old->parent() == this)
        delete old.data();
}

void RichTextBox::SaveFile(const QString &path) const
{
    const QByteArray data = rtf::writeDocument(document());
    QSaveFile file(path);
    // A folder that refuses new files still lets a writable file be written in place.
    file.setDirectWriteFallback(true);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        raiseFileError(path, file.error(), errno, file.errorString(), true);
    errno = 0;
    if (file.write(data) != data.size()) {
        const int err = errno;
        const QFileDevice::FileError error = file.error();
        const QString reason = file.errorString();
        file.cancelWriting();
        raiseFileError(path, error, err, reason, true);
    }
    errno = 0;
    if (!file.commit())
        raiseFileError(path, file.error(), errno, file.errorString(), true);
}

QString RichTextBox::SelRTF() const
{
    // The writer's output is ASCII.
    return QString::fromLatin1(rtf::writeSelection(textCursor()));
}

void RichTextBox::setSelRTF(const QString &markup)
{
    // Pasting nothing must not erase the selection.
    if (markup.isEmpty())
        return;
    QTextCursor c = textCursor();
    const QByteArray bytes = markupBytes(markup);
    if (!rtf::looksLikeRtf(bytes)) {
        c.insertText(markup);
        setTextCursor(c);
        return;
    }
    const rtf::Status status = rtf::insertRtf(bytes, c);
    if (!status.ok())
        vb::raise(vb::ErrNotRtf, status.message);
    setTextCursor(c);
}

RichTextBox::Tri RichTextBox::selCharAttr(CharAttr which) const
{
    const int wanted = which == CharAttr::Bold ? 0 : which == CharAttr::Italic ? 1 : 2;
    static const Attr attrs[3] = {Attr::Bold, Attr::Italic, Attr::Underline};
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return hasAttr(c.charFormat(), attrs[wanted]);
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
    bool anyOn[3] = {}, anyOff[3] = {};
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (!formats[i].isCharFormat())
            continue;
        const QTextCharFormat cf = formats[i].toCharFormat();
        unsigned char bits = 8;
        for (int a = 0; a < 3; ++a) {
            const bool on = hasAttr(cf, attrs[a]);
            bits |= on ? (1u << a) : 0;
            (on ? anyOn[a] : anyOff[a]) = true;
        }
        known[size_t(i)] = bits;
    }
    bool seenOn[3] = {}, seenOff[3] = {};
    // An attribute that no format of the document varies in needs no walk.
    bool settled[3];
    int open = 0;
    for (int a = 0; a < 3; ++a) {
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
                for (int a = 0; a < 3; ++a)
                    bits |= hasAttr(cf, attrs[a]) ? (1u << a) : 0;
            }
            for (int a = 0; a < 3; ++a) {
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
    Tri result[3];
    const bool empty = !any && open > 0;
    for (int a = 0; a < 3; ++a) {
        if (seenOn[a] && seenOff[a])
            result[a] = std::nullopt;
        else if (empty || (!seenOn[a] && !seenOff[a]))
            result[a] = hasAttr(c.charFormat(), attrs[a]);  // nothing but paragraph marks
        else
            result[a] = seenOn[a];
    }
    cache.doc = doc;
    cache.start = start;
    cache.end = end;
    cache.valid = true;
    for (int a = 0; a < 3; ++a)
        cache.attrs[a] = result[a];
    return result[wanted];
}

void RichTextBox::setSelCharAttr(CharAttr which, Tri value)
{
    if (!value)
        vb::raise(vb::ErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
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

RichTextBox::Tri RichTextBox::SelBold() const { return selCharAttr(CharAttr::Bold); }
RichTextBox::Tri RichTextBox::SelItalic() const { return selCharAttr(CharAttr::Italic); }
RichTextBox::Tri RichTextBox::SelUnderline() const { return selCharAttr(CharAttr::Underline); }
void RichTextBox::setSelBold(Tri v) { setSelCharAttr(CharAttr::Bold, v); }
void RichTextBox::setSelItalic(Tri v) { setSelCharAttr(CharAttr::Italic, v); }
void RichTextBox::setSelUnderline(Tri v) { setSelCharAttr(CharAttr::Underline, v); }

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
    QTextBlockFormat f;
    f.setAlignment(a);
    textCursor().mergeBlockFormat(f);
}
