#pragma once
// A font the machine lacks is drawn in the one the file's own words suggest: a font known to
// be drawn alike (the metric-compatible ones), its \falt, its PANOSE numbers, its pitch and
// family (\froman, \fswiss, \fmodern...). Shown only: the document keeps the file's name.
#include <QByteArray>
#include <QString>

namespace rtf::reader {

// The installed family to draw `name` in; empty when nothing in the file says.
QString fallbackFamily(const QString &name, const QByteArray &words, const QByteArray &groups);
// Makes Qt draw a missing font in its fallback, for this process.
void substituteMissingFont(const QString &name, const QByteArray &words, const QByteArray &groups);

// Held while a document is read off the GUI thread. Qt's table of substitutes has no lock of its
// own, and reading text measures fonts through it: the GUI thread changes it only while no such
// read is running.
class OffThreadRead {
public:
    OffThreadRead();
    ~OffThreadRead();
    OffThreadRead(const OffThreadRead &) = delete;
    OffThreadRead &operator=(const OffThreadRead &) = delete;

private:
    bool m_counted = false;
};

} // namespace rtf::reader
