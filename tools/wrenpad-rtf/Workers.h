#pragma once
// Long-lived worker processes for a batch: each is a fork of the batch's process, converting one
// input after another as the batch hands them over a pipe. A worker that runs past the timeout,
// or dies, costs only the input it had; another takes its place.
#include "Options.h"

#include <QString>

#include <functional>
#include <vector>

namespace converter {

// One input's outcome: its error (empty on success) and the Qt messages its conversion gave.
struct Outcome {
    QString error;
    QString messages;
};

struct Job {
    QString input;
    QString output;
};

// Converts jobs on up to options.jobs processes. `next` gives the index of a job that may start
// now, or -1 when none may; `done` takes each outcome, in the order the jobs end. Returns when
// `next` gives -1 and no job is running.
void runOnWorkers(const std::vector<Job> &jobs, const Options &options,
                  const std::function<qsizetype()> &next,
                  const std::function<void(qsizetype, const Outcome &)> &done);

struct Format;

// The worker's side, in a process with no Qt application yet: converts the jobs that arrive on
// standard input, each reply a line on standard output, until the input ends. Returns the exit
// code.
int runWorker(const Format &format, std::optional<InputKind> from);

} // namespace converter
