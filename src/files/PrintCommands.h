#pragma once
// Print, Page Setup and Properties.
class FrameServices;

namespace files {
// Returns the error record it ended with (0, or the number of the last failed step).
int print(FrameServices &frame);
int pageSetup(FrameServices &frame);
void properties(FrameServices &frame);
} // namespace files
