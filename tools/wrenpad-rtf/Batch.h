#pragma once
// Converting every input of a command line: each stands alone, a failure is one line on stderr,
// and the lines come in the order of the inputs.
#include "Options.h"

namespace converter {

struct Format;

// DIR/<input's name>.<format's extension>.
QString outputPathIn(const QString &directory, const QString &input, const Format &format);

// Converts one input to the output path, or to standard output when it is empty or "-".
// Beside: the output is in a folder of outputs (-d), where a format may put files of its own.
// Returns an error text, empty on success.
QString convert(const QString &input, const QString &output, const Format &format,
                std::optional<InputKind> from, bool beside = false);

// Runs valid options to the end; returns the exit code, 0 when every input was converted, else 1.
// One input is converted in this process, which then needs a QGuiApplication; several go to
// worker processes, options.jobs at once, each given options.timeout seconds.
int runBatch(const Options &options);
bool convertsInProcess(const Options &options);

// The error of an input that ran past the timeout.
QString timeoutError(double seconds);

} // namespace converter
