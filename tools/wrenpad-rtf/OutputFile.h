#pragma once
// An output written whole or not at all: into a hidden file beside it, renamed over it once
// complete, with the permissions a new file gets (or the replaced file had). Unlike QSaveFile it
// does not wait for the disk: a batch writes many outputs, each one made again from its input,
// and a sync a file cost more than converting a small one.
#include <QString>
#include <QTemporaryFile>

namespace converter {

class OutputFile {
public:
    explicit OutputFile(const QString &path);

    bool open();
    QIODevice &device() { return m_file; }
    // Puts the written file in place; a file never committed is removed.
    bool commit();
    QString fileName() const { return m_path; }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    QString m_path;
    QString m_target;  // the file a symbolic link at the path leads to, else the path
    QTemporaryFile m_file;
    QString m_error;
};

// Opens, writes and commits in one, for bytes already made.
QString writeWhole(const QString &path, const QByteArray &bytes);

} // namespace converter
