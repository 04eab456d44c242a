/*
 * Opens and reads input files for every reader, and stamps files by identity, size and write time.
 * On POSIX, InputFile checks the name with stat, opens it without blocking, then checks the open
 * descriptor again with fstat, so a name swapped in between is still refused. On Windows it checks
 * the status through the standard library and reads through a C stream. Both read() forms limit
 * each request to the bytes left of the size at open, and shrink that size when the file turns out
 * shorter, so left() then reaches zero.
 */
#include "formats/common/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include "model/mesh_error.h"
#include "runtime/progress.h"

namespace qmc {

// The bytes go in unchanged as UTF-8, whatever the system's narrow code page is.
std::filesystem::path toFsPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
#ifndef _WIN32
    struct stat st {};
    // A name that cannot be examined gets the default stamp, with all fields zero.
    if (stat(toFsPath(path).c_str(), &st) != 0) return stamp;
    // Device and inode are mixed by shift and XOR, so two different pairs can in principle fold to
    // the same value.
    stamp.file = (static_cast<std::uintmax_t>(st.st_dev) << 32) ^ static_cast<std::uintmax_t>(st.st_ino);
    stamp.size = static_cast<std::uintmax_t>(st.st_size);
    // The seconds and nanoseconds of the modification time are joined into one count of
    // nanoseconds.
    stamp.written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    // The volume and the file's index tell one file from another as a
    // device and inode do, whatever name reached it.
    const HANDLE file = CreateFileW(toFsPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        const auto index = (static_cast<std::uintmax_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.file = (static_cast<std::uintmax_t>(info.dwVolumeSerialNumber) << 32) ^ index;
        stamp.size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    CloseHandle(file);
    // The time as the standard library reads and sets it, so that a time
    // put back through it gives the same stamp.
    std::error_code ec;
    stamp.written =
        static_cast<int64_t>(std::filesystem::last_write_time(toFsPath(path), ec).time_since_epoch().count());
#endif
    return stamp;
}

namespace {

[[noreturn]] void cannotOpen(const std::string& path, int error) {
    // A link loop gets its own message rather than the system's text for it.
    if (error == ELOOP) throw MeshError(path, kLinkLoop);
    throw MeshError(path, std::string("cannot open the file: ") + std::strerror(error));
}

#ifndef _WIN32
// What a name that is not a regular file points at, for the message.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is a device, not a file";
}
#endif

}  // namespace

#ifndef _WIN32

InputFile::InputFile(const std::string& path, Progress* progress) : path_(path), progress_(progress) {
    const auto fsPath = toFsPath(path);
    struct stat st {};
    // Looked at before it is opened: opening some devices has effects of its own.
    if (stat(fsPath.c_str(), &st) != 0) cannotOpen(path, errno);
    if (!S_ISREG(st.st_mode)) throw MeshError(path, kindOf(st.st_mode));
    // O_NONBLOCK keeps the open of a pipe that replaced the file from waiting for a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    fd_ = open(fsPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) cannotOpen(path, errno);
    // The name may have been swapped for something else in between.
    if (fstat(fd_, &st) != 0) {
        const int error = errno;
        close(fd_);
        cannotOpen(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd_);
        throw MeshError(path, kindOf(st.st_mode));
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (progress_) progress_->begin(size_);
}

InputFile::~InputFile() { close(fd_); }

std::size_t InputFile::read(char* to, std::size_t n) {
    checkCancel(progress_);
    n = std::min(n, left());
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, to + got, n - got);
        // A read interrupted by a signal is simply tried again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw MeshError(path_, std::string("cannot read the file: ") + std::strerror(errno));
        if (r == 0) break;  // cut short since it was opened
        got += static_cast<std::size_t>(r);
    }
    done_ += got;
    // A short read fixes the size at what was got: with a size of 100 and a file cut to 60,
    // read(buf, 100) returns 60 and left() becomes 0.
    if (got < n) size_ = done_;
    if (progress_) progress_->advance(got);
    return got;
}

#else

InputFile::InputFile(const std::string& path, Progress* progress) : path_(path), progress_(progress) {
    const auto fsPath = toFsPath(path);
    std::error_code ec;
    const auto status = std::filesystem::status(fsPath, ec);
    // Every failure to get the status is reported as a missing file.
    if (ec || !std::filesystem::exists(status)) cannotOpen(path, ENOENT);
    if (std::filesystem::is_directory(status)) throw MeshError(path, "is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) throw MeshError(path, "is a device, not a file");
    std::FILE* file = _wfopen(fsPath.c_str(), L"rb");
    if (!file) cannotOpen(path, errno);
    file_ = file;
    const auto size = std::filesystem::file_size(fsPath, ec);
    // A size that cannot be read counts as zero, so read() then returns nothing.
    size_ = ec ? 0 : static_cast<std::size_t>(size);
    if (progress_) progress_->begin(size_);
}

InputFile::~InputFile() { std::fclose(static_cast<std::FILE*>(file_)); }

std::size_t InputFile::read(char* to, std::size_t n) {
    checkCancel(progress_);
    n = std::min(n, left());
    auto* file = static_cast<std::FILE*>(file_);
    const std::size_t got = std::fread(to, 1, n, file);
    if (got < n && std::ferror(file))
        throw MeshError(path_, std::string("cannot read the file: ") + std::strerror(errno));
    done_ += got;
    if (got < n) size_ = done_;
    if (progress_) progress_->advance(got);
    return got;
}

#endif

}  // namespace qmc
