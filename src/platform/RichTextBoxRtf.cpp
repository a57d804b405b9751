// The rich text box's RTF members: files, markup and the selection as RTF, over the codec.
#include "RichTextBox.h"

#include "rtf/Codec.h"
#include "rtf/Editing.h"
#include "VbError.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>

namespace {

// Documents up to this size are read whole at once: a few tens of milliseconds.
constexpr qsizetype WholeReadBytes = 1 << 20;
// The first part of a larger one, shown while the rest is read: the first pages and more.
constexpr qsizetype FirstPartBytes = 256 << 10;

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

    // A large file is shown at once from its first part, read here, while a worker reads the
    // whole into a document of its own that then takes the first part's place.
    completeLoad();
    QTextDocument *const shown = document();
    const auto fresh = [shown](QObject *parent) {
        auto *doc = new QTextDocument(parent);
        doc->setDefaultFont(shown->defaultFont());
        doc->setDocumentMargin(shown->documentMargin());
        doc->setDefaultTextOption(shown->defaultTextOption());
        return doc;
    };
    QTextDocument *doc = fresh(this);
    if (bytes.size() <= WholeReadBytes) {
        const rtf::Status status = rtf::readDocument(bytes, doc);
        if (!status.ok()) {
            delete doc;
            vb::raise(vb::ErrNotRtf, QStringLiteral("The file %1 could not be read as RTF: %2")
                                         .arg(path, status.message));
        }
    } else {
        // The first part ends with a paragraph; the reader closes the groups it leaves open.
        const qsizetype cut = bytes.lastIndexOf("\\par", FirstPartBytes);
        rtf::readDocument(QByteArrayView(bytes).first(cut > 0 ? cut : FirstPartBytes), doc);
        auto *load = new WholeLoad;
        load->doc = fresh(nullptr);
        load->doc->moveToThread(nullptr);  // the worker takes it
        load->worker = QThread::create([load, bytes, gui = thread()] {
            load->doc->moveToThread(QThread::currentThread());
            rtf::readDocument(bytes, load->doc);
            load->doc->moveToThread(gui);  // handed back whole
        });
        connect(load->worker, &QThread::finished, this, [this, load] {
            if (m_load.get() == load)
                completeLoad();
        });
        m_load.reset(load);
        load->worker->start(QThread::LowPriority);
    }
    replaceDocument(doc);
}

void RichTextBox::replaceDocument(QTextDocument *doc)
{
    // The control deletes a document it owns when another replaces it; ours we delete.
    QPointer<QTextDocument> old = document();
    doc->setModified(false);
    setDocument(doc);
    watchRowHeights(doc);
    applyRightMargin();
    if (old && old->parent() == this)
        delete old.data();
}

void RichTextBox::completeLoad() const
{
    if (!m_load)
        return;
    const std::unique_ptr<WholeLoad> load = std::move(m_load);
    load->worker->wait();
    delete load->worker;
    // The whole document takes the first part's place where the reader left the caret and view.
    auto *self = const_cast<RichTextBox *>(this);
    const int anchor = textCursor().anchor(), position = textCursor().position();
    const int scrolled = verticalScrollBar()->value();
    load->doc->setParent(self);
    self->replaceDocument(load->doc);
    const int end = load->doc->characterCount() - 1;
    QTextCursor c(load->doc);
    c.setPosition(std::clamp(anchor, 0, end));
    c.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    self->setTextCursor(c);
    verticalScrollBar()->setValue(scrolled);
    self->paceLayout();
}

void RichTextBox::paceLayout()
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    if (m_pacedLayout == layout)
        return;
    if (m_pacedLayout)
        m_pacedLayout->removeEventFilter(this);
    m_pacedLayout = layout;
    layout->installEventFilter(this);
    m_pacedTo = 0;
    QTimer::singleShot(0, this, &RichTextBox::layoutStep);
}

void RichTextBox::layoutStep()
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    if (!m_pacedLayout || m_pacedLayout != layout)
        return;
    constexpr qint64 StepMs = 30;
    QElapsedTimer clock;
    clock.start();
    // Asking where a block lies lays out everything up to it.
    const QTextBlock block = document()->findBlock(std::min(m_pacedTo + m_paceChars, document()->characterCount() - 1));
    if (block.isValid()) {
        layout->blockBoundingRect(block);
        m_pacedTo = block.position() + block.length();
    }
    const qint64 ms = clock.elapsed();
    m_paceChars = std::clamp(int(qint64(m_paceChars) * StepMs / std::max<qint64>(ms, 1)), 2000, 200000);
    if (block.isValid() && block != document()->lastBlock()) {
        QTimer::singleShot(0, this, &RichTextBox::layoutStep);
        return;
    }
    // Laid out: the layout's own timer reports the document's size from here on.
    m_pacedLayout->removeEventFilter(this);
    m_pacedLayout = nullptr;
}

bool RichTextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pacedLayout && event->type() == QEvent::Timer)
        return true;
    return QTextEdit::eventFilter(watched, event);
}

RichTextBox::WholeLoad::~WholeLoad() = default;

void RichTextBox::SaveFile(const QString &path) const
{
    completeLoad();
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
    completeLoad();
    // The writer's output is ASCII.
    return QString::fromLatin1(rtf::writeSelection(textCursor()));
}

void RichTextBox::setSelRTF(const QString &markup)
{
    // Pasting nothing must not erase the selection.
    if (markup.isEmpty())
        return;
    completeLoad();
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
