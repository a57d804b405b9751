#pragma once
// Open, Save and Save As for a document family, on the frame's active document window.
#include "DocumentFamily.h"

class FrameServices;

#include <QString>

namespace files {
// Shown by Save and Save As when the active child window is not a document window.
extern const QString NoDocumentNotice;

// Open puts the file into the active document window, or into a new one when none is active.
void open(FrameServices &frame, Family f);
void save(FrameServices &frame, Family f);
void saveAs(FrameServices &frame, Family f);
} // namespace files
