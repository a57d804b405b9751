#pragma once
// Starting another program and probing for its file.
#include <QString>

namespace process {

// Starts the program at `program` as a process of its own, with no arguments and no shell, and
// returns at once without waiting for it. False when it could not be started.
bool launch(const QString &program);

// True when `path` names an ordinary file: it exists and is neither a folder nor hidden (nor, on
// Windows, a system file).
bool isOrdinaryFile(const QString &path);

} // namespace process
