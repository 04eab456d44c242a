#include "formats/common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "formats/common/disk_sync.h"
#include "formats/common/input_file.h"
#include "model/mesh_error.h"
#include "model/shown_text.h"
#include "runtime/progress.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

std::string errorText(int error) {
    // The one failure a modder can mend at once, said plainly.
    if (error == ENOSPC) return "no space left on device";
    return std::strerror(error);
}

std::string errorText(const std::error_code& ec) {
    return ec.category() == std::generic_category() || ec.category() == std::system_category() ? errorText(ec.value())
                                                                                               : ec.message();
}

#ifdef _WIN32
// The few failures a modder can act on, in the words every other system
// gives them.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    default:
        return EIO;
    }
}

// Windows cannot flush a folder: the rename itself is written through
// before it returns, which is what the folder's flush gives elsewhere.
void renameDurably(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec = std::error_code(errnoOf(GetLastError()), std::generic_category());
}
#else
void renameDurably(const fs::path& from, const fs::path& to, std::error_code& ec) { fs::rename(from, to, ec); }
#endif

// Every rename of the writers, seen by the test seam.
void renameNoted(const fs::path& from, const fs::path& to, std::error_code& ec) {
    noteDiskEvent("rename", from, to);
    renameDurably(from, to, ec);
    // Two names of one file (a backup that is a hard link of its target, or
    // another writer's link to it) make rename succeed without doing
    // anything: the temporary name would stay behind.
    std::error_code gone;
    if (!ec) fs::remove(from, gone);
}

// A fresh name of fixed length in folder: the target's own name may already
// be as long as the file system allows.
fs::path tempNameIn(const fs::path& folder) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device seed;
    std::string name = ".qmc-";
    for (int i = 0; i < 8; ++i) name += kHex[seed() & 15];
    return folder / (name + ".tmp");
}

std::FILE* openExclusive(const fs::path& p) {
#ifdef _WIN32
    return _wfopen(p.c_str(), L"wbx");
#else
    return std::fopen(p.c_str(), "wbx");
#endif
}

enum class TargetKind { none, file, other, folder };

// What the name is now, without following a link (a link is replaced).
TargetKind kindOf(const fs::path& target) {
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    if (ec || !fs::exists(status)) return TargetKind::none;
    if (fs::is_regular_file(status) || fs::is_symlink(status)) return TargetKind::file;
    return fs::is_directory(status) ? TargetKind::folder : TargetKind::other;
}

void checkReplaceable(const fs::path& target, const std::string& path) {
    switch (kindOf(target)) {
    case TargetKind::folder:
        throw MeshError(path, "the target is a folder");
    case TargetKind::other:
        throw MeshError(path, "the target is a device, pipe or socket, not a file; it is left as it is");
    default:
        return;
    }
}

// A temporary name in a folder, registered for removal on interruption and
// removed when dropped unless it was renamed to its final name.
class TempName {
public:
    explicit TempName(const fs::path& folder) : path_(tempNameIn(folder)), pending_(path_) {}
    ~TempName() {
        std::error_code ec;
        if (!gone_) fs::remove(path_, ec);
    }
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;

    const fs::path& path() const { return path_; }
    // After it was renamed by other means: nothing left to remove.
    void release() { gone_ = true; }
    // Renames it to target; false (and errno-like ec) when that fails.
    bool renameTo(const fs::path& target, std::error_code& ec) {
        renameNoted(path_, target, ec);
        gone_ = !ec;
        return gone_;
    }

private:
    fs::path path_;
    PendingFile pending_;
    bool gone_ = false;
};

// The file now at target under a temporary name beside it, to become its
// backup or to be put back: a second link to it (no copy), or a copy where
// the file system has no links. A symbolic link there is kept as a link
// when it is to be put back. Null when there is nothing to keep.
std::unique_ptr<TempName> keepOld(const fs::path& target, const std::string& path, bool linksToo) {
    std::error_code ec;
    const auto status = fs::symlink_status(target, ec);
    const bool link = fs::is_symlink(status);
    if (!fs::is_regular_file(status) && !(linksToo && link)) return nullptr;
    auto kept = std::make_unique<TempName>(target.parent_path());
    // A hard link to a symbolic link is a second symbolic link (not followed).
    fs::create_hard_link(target, kept->path(), ec);
    if (!ec) return kept;
    if (link)
        fs::copy_symlink(target, kept->path(), ec);
    else
        fs::copy_file(target, kept->path(), ec);
    if (ec) throw MeshError(path, "cannot keep a copy of the file it replaces: " + errorText(ec));
    return kept;
}

fs::path backupOf(const fs::path& target) {
    fs::path backup = target;
    backup += ".bak";
    return backup;
}

// The renames of one commit, each undone by putting back what its target
// held, so that a commit that fails part-way (a library it may not replace,
// a backup it may not write) leaves every name as it was: the targets, and
// their backups too.
class Renames {
public:
    Renames() = default;
    Renames(const Renames&) = delete;
    Renames& operator=(const Renames&) = delete;
    ~Renames() {
        if (!done_) undo();
    }

    // Renames from over target. Unless it is the last, what target held is
    // kept to be put back (a link: it costs a copy only where there are none).
    void rename(const fs::path& from, const fs::path& target, const std::string& path, bool last,
                const char* failure = "cannot replace the file") {
        auto before = last ? nullptr : keepOld(target, path, true);
        std::error_code ec;
        renameNoted(from, target, ec);
        if (ec) throw MeshError(path, std::string(failure) + ": " + errorText(ec));
        steps_.push_back({target, std::move(before)});
    }

    // The file now at target becomes target.bak (an older backup is put back
    // if the commit fails).
    void keepAsBackup(const fs::path& target, const std::string& path) {
        const fs::path backup = backupOf(target);
        checkReplaceable(backup, path + ".bak");
        const auto kept = keepOld(target, path, false);
        if (!kept) return;
        rename(kept->path(), backup, path, false, ("cannot keep a backup copy (" + shownText(path) + ".bak)").c_str());
        kept->release();
    }

    void keep() { done_ = true; }

    // Whether every name was put back as it was.
    bool undo() {
        bool whole = true;
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
            std::error_code ec;
            if (step->before)
                step->before->renameTo(step->target, ec);
            else
                fs::remove(step->target, ec);
            whole = whole && !ec;
        }
        steps_.clear();
        done_ = true;
        return whole;
    }

private:
    struct Step {
        fs::path target;
        std::unique_ptr<TempName> before;  // null: there was nothing
    };
    std::vector<Step> steps_;
    bool done_ = false;
};

// After the renames: the folder's entries, so that the new names survive a
// crash too. The new file is in place by now; a failure here means only that
// the disk may not hold it yet, which the modder must hear.
void flushReplaced(FolderLock& lock, const std::string& path) {
    if (const int error = lock.flushEntries())
        throw MeshError(path,
                        "the file was replaced, but the folder could not be flushed to the disk: " + errorText(error));
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Progress* progress)
    : path_(std::move(path)), target_(toFsPath(path_)), progress_(progress) {
    checkReplaceable(target_, path_);
    const fs::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        pending_.reset();
        temp_ = tempNameIn(folder);
        pending_ = std::make_unique<PendingFile>(temp_);
        file_ = openExclusive(temp_);
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) {
        const int error = errno;
        pending_.reset();
        temp_.clear();
        throw MeshError(path_, "cannot create the file: " + errorText(error));
    }
    if (progress_) progress_->begin(0);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
    pending_.reset();
}

void AtomicFile::fail(const std::string& what, int error) {
    discard();
    throw MeshError(path_, what + ": " + errorText(error));
}

void AtomicFile::write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (progress_) progress_->advance(bytes.size());
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write the file", errno);
    written_ += bytes.size();
    // The disk starts on what is written while the rest is made, so that the
    // flush before the rename waits only for the last of it.
    if (written_ - handedToDisk_ >= kWritebackStep) {
        if (std::fflush(file_) != 0) fail("cannot write the file", errno);
        startWriteback(file_, handedToDisk_, written_ - handedToDisk_);
        handedToDisk_ = written_;
    }
}

void AtomicFile::finish() {
    if (!file_) return;
    if (std::fflush(file_) != 0) fail("cannot write the file", errno);
    // Before the rename, so that a crash after it finds the new bytes, not
    // an empty file under the old name.
    if (const int error = flushToDisk(file_, temp_)) fail("cannot write the file", error);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) fail("cannot write the file", errno);
}

void AtomicFile::commit(Replaced replaced) {
    // The last chance to stop: from the rename on the write is done.
    checkCancel(progress_);
    finish();
    FolderLock lock(target_.parent_path());
    Renames renames;
    try {
        if (replaced == Replaced::keepAsBackup) renames.keepAsBackup(target_, path_);
        renames.rename(temp_, target_, path_, true);
    } catch (const MeshError&) {
        renames.undo();
        discard();
        throw;
    }
    renames.keep();
    temp_.clear();
    pending_.reset();
    flushReplaced(lock, path_);
    if (progress_) progress_->settle();
}

void commitTogether(AtomicFile& first, AtomicFile& second, Replaced replaced) {
    checkCancel(first.progress_);
    checkCancel(second.progress_);
    try {
        first.finish();
        second.finish();
    } catch (const MeshError&) {
        first.discard();
        second.discard();
        throw;
    }
    // A pair is written beside itself: one folder, one lock for both renames,
    // so that two writers of the pair never leave one's first with the
    // other's second.
    FolderLock lock(first.target_.parent_path());
    Renames renames;
    bool firstReplaced = false;
    try {
        if (replaced == Replaced::keepAsBackup) {
            renames.keepAsBackup(first.target_, first.path_);
            renames.keepAsBackup(second.target_, second.path_);
        }
        renames.rename(first.temp_, first.target_, first.path_, false);
        firstReplaced = true;
        first.temp_.clear();
        first.pending_.reset();
        renames.rename(second.temp_, second.target_, second.path_, true);
    } catch (const MeshError& e) {
        const bool putBack = renames.undo();
        first.discard();
        second.discard();
        if (!putBack || !firstReplaced) throw;
        throw MeshError(e.path(), e.detail() + " (" + shownText(first.path_) + " was put back as it was)");
    }
    renames.keep();
    second.temp_.clear();
    second.pending_.reset();
    flushReplaced(lock, second.path_);
    if (second.progress_) second.progress_->settle();
}

}  // namespace qmc
