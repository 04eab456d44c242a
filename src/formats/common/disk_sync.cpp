#include "formats/common/disk_sync.h"

#include <atomic>
#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qmc {
namespace {

std::atomic<DiskEventLog*> liveLog{nullptr};

}  // namespace

#ifndef _WIN32

FolderLock::FolderLock(const std::filesystem::path& folder) : folder_(folder) {
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(".") : folder;
    fd_ = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int locked;
    do {
        locked = flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);  // lets go of the lock
}

int FolderLock::flushEntries() {
    if (fd_ < 0) return 0;
    noteDiskEvent("flush folder", folder_);
    // Some file systems cannot flush a folder (EINVAL): their renames are as
    // durable as they get.
    return fsync(fd_) == 0 || errno == EINVAL ? 0 : errno;
}

void startWriteback(std::FILE* file, std::uint64_t from, std::uint64_t size) {
#ifdef __linux__
    sync_file_range(fileno(file), static_cast<off_t>(from), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
    (void)from;
    (void)size;
#endif
}

int flushToDisk(std::FILE* file, const std::filesystem::path& path) {
    noteDiskEvent("flush file", path);
    return fdatasync(fileno(file)) == 0 || errno == EINVAL ? 0 : errno;
}

#else

// The Windows forms (a named lock, FlushFileBuffers, write-through renames)
// belong with the rest of the Windows build; here the writes stay as they
// were, with the bytes committed before the rename.
FolderLock::FolderLock(const std::filesystem::path& folder) : folder_(folder) {}
FolderLock::~FolderLock() = default;

void startWriteback(std::FILE*, std::uint64_t, std::uint64_t) {}
int FolderLock::flushEntries() { return 0; }

int flushToDisk(std::FILE* file, const std::filesystem::path& path) {
    noteDiskEvent("flush file", path);
    return _commit(_fileno(file)) == 0 ? 0 : errno;
}

#endif

DiskEventLog::DiskEventLog() { liveLog.store(this); }

DiskEventLog::~DiskEventLog() { liveLog.store(nullptr); }

std::vector<std::string> DiskEventLog::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

void DiskEventLog::add(std::string event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
}

void noteDiskEvent(const char* what, const std::filesystem::path& path, const std::filesystem::path& to) {
    DiskEventLog* log = liveLog.load();
    if (!log) return;
    std::string event = std::string(what) + " " + path.string();
    if (!to.empty()) event += " -> " + to.string();
    log->add(std::move(event));
}

}  // namespace qmc
