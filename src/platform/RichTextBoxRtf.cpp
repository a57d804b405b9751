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
        return f.fontWeight() > QFont::Medium;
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
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(path, file.error(), errno, file.errorString(), false);
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseFileError(path, file.error(), errno, file.errorString(), false);
    file.close();
    if (!rtf::looksLikeRtf(bytes))
        vb::raise(vb::ErrNotRtf,
                  QStringLiteral("The file %1 is not an RTF document: it does not begin with {\\rtf")
                      .arg(path));

    // Read into a fresh document; the one shown stays until this one is complete.
    // The control deletes a document it owns when another replaces it; ours we delete.
    QPointer<QTextDocument> old = document();
    auto *doc = new QTextDocument(this);
    doc->setDefaultFont(old->defaultFont());
    doc->setDocumentMargin(old->documentMargin());
    doc->setDefaultTextOption(old->defaultTextOption());
    const rtf::Status status = rtf::readDocument(bytes, doc);
    if (!status.ok) {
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
    if (!status.ok)
        vb::raise(vb::ErrNotRtf, status.message);
    setTextCursor(c);
}

RichTextBox::Tri RichTextBox::selCharAttr(CharAttr which) const
{
    const Attr attr = which == CharAttr::Bold     ? Attr::Bold
                    : which == CharAttr::Italic   ? Attr::Italic
                                                  : Attr::Underline;
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return hasAttr(c.charFormat(), attr);
    const QTextDocument *doc = document();
    const int start = c.selectionStart(), end = c.selectionEnd();
    // The attribute per format index, worked out once: fragments are then only looked up.
    const QList<QTextFormat> formats = doc->allFormats();
    std::vector<signed char> known(size_t(formats.size()), -1);
    bool seenOn = false, seenOff = false;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int fs = f.position(), fe = fs + f.length();
            if (fe <= start)
                continue;
            if (fs >= end)
                break;
            const int idx = f.charFormatIndex();
            bool on;
            if (idx >= 0 && size_t(idx) < known.size()) {
                if (known[size_t(idx)] < 0)
                    known[size_t(idx)] = hasAttr(formats[idx].toCharFormat(), attr) ? 1 : 0;
                on = known[size_t(idx)] == 1;
            } else {
                on = hasAttr(f.charFormat(), attr);
            }
            (on ? seenOn : seenOff) = true;
            if (seenOn && seenOff)
                return std::nullopt;
        }
    }
    if (!seenOn && !seenOff)
        return hasAttr(c.charFormat(), attr);
    return seenOn;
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
    const int code = alignmentCode(b.blockFormat());
    while (b.isValid() && b != last) {
        b = b.next();
        if (b.isValid() && alignmentCode(b.blockFormat()) != code)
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
