#include "formats/common/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "model/mesh_error.h"

namespace qmc {

std::filesystem::path toFsPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string readFileBytes(const std::string& path) {
    std::error_code ec;
    const auto fsPath = toFsPath(path);
    if (std::filesystem::is_directory(fsPath, ec)) throw MeshError(path, "is a folder, not a file");
#ifdef _WIN32
    std::unique_ptr<FILE, int (*)(FILE*)> file(_wfopen(fsPath.c_str(), L"rb"), &std::fclose);
#else
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fsPath.c_str(), "rb"), &std::fclose);
#endif
    if (!file) throw MeshError(path, std::string("cannot open the file: ") + std::strerror(errno));
    std::string bytes;
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    constexpr std::size_t kBlock = 1 << 20;
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + kBlock);
        const std::size_t got = std::fread(bytes.data() + used, 1, kBlock, file.get());
        used += got;
        if (got < kBlock) break;
    }
    const bool failed = std::ferror(file.get()) != 0;
    bytes.resize(used);
    if (failed) throw MeshError(path, std::string("cannot read the file: ") + std::strerror(errno));
    return bytes;
}

}  // namespace qmc
