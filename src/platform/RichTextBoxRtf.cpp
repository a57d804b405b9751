// The rich text box's RTF members: files, markup and the selection as RTF, over the codec.
#include "RichTextBox.h"

#include "rtf/Codec.h"
#include "rtf/Editing.h"
#include "VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>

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
    if (!editAllowed(c, false))
        return;
    const QByteArray bytes = rtf::markupBytes(markup);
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
