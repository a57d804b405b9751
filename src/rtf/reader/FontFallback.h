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

} // namespace rtf::reader
