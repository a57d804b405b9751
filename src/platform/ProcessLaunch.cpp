#include "ProcessLaunch.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace process {

bool launch(const QString &program)
{
    if (program.isEmpty())
        return false;
    // startDetached runs the program itself: the path is never handed to a shell.
    return QProcess::startDetached(program, QStringList());
}

bool isOrdinaryFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.isHidden())
        return false;
#ifdef Q_OS_WIN
    const DWORD attrs = GetFileAttributesW(reinterpret_cast<LPCWSTR>(info.absoluteFilePath().utf16()));
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_SYSTEM))
        return false;
#endif
    return true;
}

} // namespace process
