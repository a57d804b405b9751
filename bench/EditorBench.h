#pragma once
// Measurements in the real editor widget (full build only).
#include <QString>

// Selects the whole loaded document and reads the six toolbar attributes.
int benchAttributes(const QString &path);
// Opens the file in a shown rich text box: time to the first painted page, then the longest
// stall of the event loop while the rest of the document is laid out.
int benchEditor(const QString &path);
// The first paint of a loaded, never shown box into an image: the visible part laid out and
// drawn once (pictures drawn for the first time included).
int benchFirstPaint(const QString &path);
