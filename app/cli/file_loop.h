// The command line's loop over its files: several files at once on several
// threads (a batch of small meshes keeps both cores busy), each file's
// output printed whole and in the order of the arguments, so that what the
// user reads is the same whatever the number of jobs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console_feedback.h"

namespace qmc::cli {

// One file's work; what it prints goes into output. sharesCores: other files
// are being done at the same time, so the job keeps to one thread (its
// Feedback says so: ConsoleFeedback). A job that cannot go on throws
// (MeshError, std::bad_alloc, another std::exception).
using FileJob = std::function<void(const std::string& file, Output& output, bool sharesCores)>;

// Runs job for every file, up to `jobs` files at a time. A job that throws is
// reported after its output as one line "quorvex-mesh: FILE: reason" on
// stderr, and the other files are still done. With several files and stderr
// a terminal, a progress line "[i/n] FILE" comes before each file's output.
// Returns 1 when any job threw, else 0.
int forEachFile(const std::vector<std::string>& files, unsigned jobs, const FileJob& job);

}  // namespace qmc::cli
