// What makes a replaced file survive a crash and a second writer.
//
// A rename is only as durable as the folder entry that records it, and the
// renamed bytes only as durable as their own flush: so a write flushes its
// temporary file before the rename and the folder after it (POSIX), and at
// every moment the old file or the new one is there in full.
//
// Two programs replacing the same pair (an .obj and its .mtl) at once could
// each rename one half: FolderLock makes the commit of a pair one step for
// every writer of this program in that folder. The lock is the kernel's
// (flock on the folder itself): it leaves no file behind and is let go when
// its process ends, however it ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace qmc {

// Holds the folder's lock while it lives. Where the folder cannot be opened
// or locked (no read permission, a file system without locks) the writes go
// on unlocked, as they would have without it.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Flushes the folder's entries (the renames done under the lock).
    // Returns 0 or the error number.
    int flushEntries();

private:
    std::filesystem::path folder_;
    int fd_ = -1;
};

// How much a writer writes between two startWriteback calls.
inline constexpr std::uint64_t kWritebackStep = 8u << 20;

// Starts the disk writing bytes [from, from + size) of the file (written and
// flushed from the stream already) without waiting for it. A hint: where the
// system has no such call nothing happens.
void startWriteback(std::FILE* file, std::uint64_t from, std::uint64_t size);

// Flushes a written file's bytes to the disk. Returns 0 or the error number.
int flushToDisk(std::FILE* file, const std::filesystem::path& path);

// The test seam: while a DiskEventLog lives, every flush and rename of the
// writers is recorded in it, in order ("flush file P", "rename A -> B",
// "flush folder F"). Process-wide, as interrupt_cleanup's table: a test
// cannot reach the writers' own calls any other way. One log at a time.
class DiskEventLog {
public:
    DiskEventLog();
    ~DiskEventLog();
    DiskEventLog(const DiskEventLog&) = delete;
    DiskEventLog& operator=(const DiskEventLog&) = delete;

    std::vector<std::string> events() const;
    void add(std::string event);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Records event in the live log, if there is one.
void noteDiskEvent(const char* what, const std::filesystem::path& path, const std::filesystem::path& to = {});

}  // namespace qmc
