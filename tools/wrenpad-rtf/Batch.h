#pragma once
// Converting every input of a command line: each stands alone, a failure is one line on stderr.
#include "Options.h"

namespace converter {

struct Format;

// DIR/<input's name>.<format's extension>.
QString outputPathIn(const QString &directory, const QString &input, const Format &format);

// Converts one input to the output path, or to standard output when it is empty or "-".
// Returns an error text, empty on success.
QString convert(const QString &input, const QString &output, const Format &format,
                std::optional<InputKind> from);

// Runs valid options to the end; returns the exit code, 0 when every input was converted, else 1.
int runBatch(const Options &options);

} // namespace converter
