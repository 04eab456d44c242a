// A file that appears under its name only when it is complete.
//
// Bytes go to a temporary file in the target's folder, under a short name
// of fixed length (".qmc-" and eight hex digits), so any target name the
// file system takes works. commit() renames it over the target. If the
// writer fails or is destroyed without commit(), or the process is
// interrupted (see runtime/interrupt_cleanup.h), the temporary file is
// removed and an existing target stays as it was.
//
// Only regular files are replaced: a target that is a folder, a device, a
// pipe or a socket is refused before anything is written. A symbolic link
// at the target is replaced by the file, never followed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/interrupt_cleanup.h"

namespace qmc {

class Progress;

// What becomes of the file a write replaces.
enum class Replaced {
    discard,
    // Kept as the target's name + ".bak", itself replaced only once the
    // target is (an older backup stays until then).
    keepAsBackup,
};

class AtomicFile {
public:
    // Throws MeshError naming path when the target cannot be replaced or the
    // temporary file cannot be made. progress (when given) follows the
    // writes, and a write or commit after its cancel throws Cancelled (the
    // temporary file is removed as on any failure).
    explicit AtomicFile(std::string path, Progress* progress = nullptr);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Completes the file and renames it over the target.
    void commit(Replaced replaced = Replaced::discard);

    const std::string& path() const { return path_; }

private:
    friend void commitTogether(AtomicFile& first, AtomicFile& second, Replaced replaced);

    [[noreturn]] void fail(const std::string& what, int error);
    void finish();
    void discard();

    std::string path_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::unique_ptr<PendingFile> pending_;
    std::FILE* file_ = nullptr;
    Progress* progress_ = nullptr;
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;  // bytes whose writeback has been started
};

// Both files replace their targets, or neither does (an OBJ file and its
// material library): when the second cannot replace its target, the first
// target is put back as it was.
void commitTogether(AtomicFile& first, AtomicFile& second, Replaced replaced = Replaced::discard);

}  // namespace qmc
