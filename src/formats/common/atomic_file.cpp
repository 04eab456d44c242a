#include "formats/common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "formats/common/file_bytes.h"
#include "model/mesh_error.h"

namespace qmc {
namespace {

std::FILE* openExclusive(const std::filesystem::path& p) {
#ifdef _WIN32
    return _wfopen(p.c_str(), L"wbx");
#else
    return std::fopen(p.c_str(), "wbx");
#endif
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)), target_(toFsPath(path_)) {
    std::error_code ec;
    if (std::filesystem::is_directory(target_, ec)) fail("the target is a folder", EISDIR);
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        temp_ = target_;
        temp_ += ".tmp" + std::to_string(random() % 1000000000ull);
        file_ = openExclusive(temp_);
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) fail("cannot create the file", errno);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void AtomicFile::fail(const std::string& what, int error) {
    discard();
    throw MeshError(path_, what + ": " + std::strerror(error));
}

void AtomicFile::write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write the file", errno);
}

void AtomicFile::commit() {
    if (std::fflush(file_) != 0) fail("cannot write the file", errno);
    const int closed = std::fclose(file_);
    const int closeError = errno;
    file_ = nullptr;
    std::error_code ec;
    if (closed != 0) {
        std::filesystem::remove(temp_, ec);
        throw MeshError(path_, std::string("cannot write the file: ") + std::strerror(closeError));
    }
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
        throw MeshError(path_, "cannot replace the file: " + ec.message());
    }
}

}  // namespace qmc
