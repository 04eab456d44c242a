// Temporary files that must not outlive an interrupted run.
//
// Every file is written under a temporary name first (AtomicFile). When the
// user presses Ctrl-C, or the session ends (SIGTERM, SIGHUP), the handlers
// installed here remove the temporary files of the writes in progress and
// then let the signal end the process as it would have (exit status 130,
// 143, 129 in a shell). A signal handler can reach only static storage, so
// the names live in one fixed table: the one piece of process-wide state of
// the core, used by AtomicFile alone.
#pragma once

#include <filesystem>

namespace qmc {

// Removes the temporary files of unfinished writes on SIGINT, SIGTERM and
// SIGHUP, then ends the process by the same signal. Also makes a write past
// the file-size limit (ulimit -f) fail like any other failed write instead
// of killing the process (SIGXFSZ ignored). Programs call it once at start.
void removeTemporaryFilesOnInterrupt();

// Holds a temporary file's name in the table while it lives. The path must
// not change while registered. When the table is full (more writes at once
// than it holds) the file is not registered and stays behind if the process
// is interrupted; nothing else changes.
class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& path);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

private:
    int slot_ = -1;
};

}  // namespace qmc
