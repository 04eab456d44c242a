// The one way every reader opens a file (meshes, take-over sources,
// material libraries).
//
// Only a regular file is read: a name that points at a folder, a device
// (/dev/zero), a pipe or a socket is refused before it is opened, and the
// open itself never blocks (a pipe that appeared under the name in the
// meantime is refused too). A file is never read past the size it had when
// it was opened, so one that keeps growing, or a /proc file that claims to
// be empty but never ends, reads as what its size says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qmc {

class Progress;

// What a name that is a loop of symbolic links is said to be: "no such
// file" would send the modder looking for a file that was never missing.
inline constexpr const char* kLinkLoop = "is a loop of symbolic links that leads to no file";

// A path in the form the platform's file API wants (UTF-8 text in).
std::filesystem::path toFsPath(const std::string& path);

// What tells one version of a file from another without reading it: which
// file the name leads to, its size and when it was last written.
struct FileStamp {
    std::uintmax_t file = 0;  // device and file number, folded
    std::uintmax_t size = 0;
    int64_t written = 0;  // nanoseconds
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path now; a default stamp when there is none.
FileStamp stampOf(const std::string& path);

class InputFile {
public:
    // Throws MeshError naming path when it is missing, not a regular file,
    // or cannot be opened. progress (when given) follows the reads, and a
    // read after its cancel throws Cancelled.
    explicit InputFile(const std::string& path, Progress* progress = nullptr);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file had when it was opened.
    std::size_t size() const { return size_; }
    // Bytes of that size not read yet.
    std::size_t left() const { return size_ - done_; }

    // Reads up to n bytes; fewer only at the end of the size above, or when
    // the file was cut short meanwhile. Throws MeshError when reading fails.
    std::size_t read(char* to, std::size_t n);

    const std::string& path() const { return path_; }

private:
    std::string path_;
#ifdef _WIN32
    void* file_ = nullptr;  // std::FILE*
#else
    int fd_ = -1;
#endif
    std::size_t size_ = 0;
    std::size_t done_ = 0;
    Progress* progress_ = nullptr;
};

}  // namespace qmc
