// A file that appears under its name only when it is complete.
//
// Bytes go to a temporary file in the target's folder; commit() renames it
// over the target. If the writer fails or is destroyed without commit(), the
// temporary file is removed and an existing target stays as it was.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qmc {

class AtomicFile {
public:
    // Throws MeshError naming path when the temporary file cannot be made.
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Flushes, closes and renames over the target.
    void commit();

    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const std::string& what, int error);
    void discard();

    std::string path_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
};

}  // namespace qmc
