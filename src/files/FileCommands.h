#pragma once
// Open, Save and Save As for a document family, on the frame's active document window.
#include "DocumentFamily.h"

class FrameServices;

namespace files {
void open(FrameServices &frame, Family f);
void save(FrameServices &frame, Family f);
void saveAs(FrameServices &frame, Family f);
} // namespace files
