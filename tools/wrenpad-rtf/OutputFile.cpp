/*
 * Bytes written through device() after open() land in a temporary file, which commit() flushes,
 * gives its mode and renames over the target; until that rename, an existing target stays
 * untouched.
 */
#include "OutputFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace converter {
namespace {

mode_t newFileMode()
{
    static const mode_t mask = [] {
        // The mask can only be read by setting it, so it is put back at once; 022 gives new files
        // 0644.
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return 0666 & ~mask;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

OutputFile::OutputFile(const QString &path) : m_path(path), m_target(path)
{
    // As QSaveFile does: writing through a link replaces what it leads to, not the link.
    const QFileInfo info(path);
    if (info.isSymLink())
        m_target = info.symLinkTarget();
    const QFileInfo target(m_target);
    // In the target's own folder, since rename() cannot cross file systems.
    m_file.setFileTemplate(target.dir().filePath(QLatin1Char('.') + target.fileName()
                                                 + QLatin1String(".XXXXXX")));
}

bool OutputFile::open()
{
    return m_file.open();
}

bool OutputFile::commit()
{
    if (!m_file.flush())
        return false;
    struct stat replaced;
    const QByteArray target = QFile::encodeName(m_target);
    const mode_t mode = ::stat(target.constData(), &replaced) == 0 ? replaced.st_mode & 07777 : newFileMode();
    // QTemporaryFile creates files for their owner alone, and fchmod() ignores the umask, hence
    // newFileMode().
    if (::fchmod(m_file.handle(), mode) != 0) {
        m_error = systemError();
        return false;
    }
    const QByteArray written = QFile::encodeName(m_file.fileName());
    m_file.close();
    if (::rename(written.constData(), target.constData()) != 0) {
        m_error = systemError();
        return false;
    }
    // Only now: after an earlier return, the destructor still deletes the temporary file.
    m_file.setAutoRemove(false);
    return true;
}

QString writeWhole(const QString &path, const QByteArray &bytes)
{
    OutputFile file(path);
    // Stops at the first failure; an empty result means success.
    if (!file.open() || file.device().write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    return QString();
}

} // namespace converter
