// Reads the part of OBJ a game mesh needs: positions, texture vertices,
// normals, faces (as triangle fans), material changes and libraries.
//
// Face numbers are stored 0-based as the file gives them, less one; they are
// not shifted by what the mesh held before. Relative (negative) numbers count
// back from what this file has read so far. The walk runs on views into the
// file's bytes; nothing is allocated per line.
#include "formats/obj/obj_reader.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/common/file_bytes.h"
#include "formats/obj/line_loader.h"
#include "formats/obj/mtl_reader.h"
#include "formats/obj/obj_words.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/words.h"

namespace qmc {
namespace {

constexpr int32_t kNone = -1;

bool isAbsolute(std::string_view path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(toFsPath(path), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Material numbers by name (first of equal names wins), kept up to date as
// libraries append materials, so that every "usemtl" is one hash lookup.
class MaterialIndex {
public:
    int32_t find(const MeshRecord& mesh, std::string_view name) {
        for (; indexed_ < mesh.materials.size(); ++indexed_)
            numbers_.try_emplace(mesh.materials[indexed_].name, static_cast<int32_t>(indexed_) + 1);
        const auto it = numbers_.find(name);
        return it == numbers_.end() ? 0 : it->second;
    }

private:
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> numbers_;
    std::size_t indexed_ = 0;
};

struct Corner {
    int32_t position = kNone;
    int32_t texture = kNone;
    int32_t normal = kNone;
};

class ObjReader {
public:
    ObjReader(const std::string& path, MeshRecord& mesh, Feedback& feedback)
        : path_(path), folder_(path.substr(0, fileNameStart(path))), mesh_(mesh), feedback_(feedback) {}

    void read(LineLoader& in) {
        std::string_view chunk;
        bool started = false;
        while (in.next(chunk)) {
            if (!started) {
                // This load's UV set, added once the file turned out readable.
                mesh_.textureVertexArrays.emplace_back();
                mesh_.textureTriangleArrays.emplace_back();
                uvSet_ = mesh_.textureVertexArrays.size() - 1;
                uvFaceSet_ = mesh_.textureTriangleArrays.size() - 1;
                started = true;
            }
            LineCursor lines(chunk);
            std::string_view line;
            while (lines.next(line)) {
                ++lineNumber_;
                handle(skipSeparators(line));
            }
        }
    }

private:
    void handle(std::string_view line) {
        Words words(line);
        const std::string_view keyword = words.next();
        if (equalsLower(keyword, "v")) {
            mesh_.positionVertices.push_back(vector(words));
            ++positionsRead_;
        } else if (equalsLower(keyword, "vt")) {
            // v is kept in the game's orientation, the reverse of OBJ's.
            const float u = real(words.next());
            const float v = real(words.next());
            mesh_.textureVertexArrays[uvSet_].entries.push_back({u, -v, 0});
        } else if (equalsLower(keyword, "vn")) {
            mesh_.normalVertices.push_back(vector(words));
            ++normalsRead_;
        } else if (equalsLower(keyword, "f")) {
            face(words);
        } else if (equalsLower(keyword, "usemtl")) {
            material_ = materials_.find(mesh_, restAfterKeyword(line));
        } else if (equalsLower(keyword, "mtllib")) {
            libraries(restAfterKeyword(line));
        }
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw MeshError(path_, "line " + std::to_string(lineNumber_) + ": " + what);
    }

    float real(std::string_view w) const {
        const auto v = parseFloat32(w);
        if (!v) fail("the number " + excerpt(w) + " is too large");
        return *v;
    }

    Vector3 vector(Words& words) const {
        const float x = real(words.next());
        const float y = real(words.next());
        return {x, y, real(words.next())};
    }

    // n > 0 is element n; n < 0 counts back from the last element this file
    // has read; 0, an empty part, or a count reaching before the first is none.
    int32_t index(std::string_view part, std::size_t readSoFar) const {
        if (part.empty()) return kNone;
        // Plain element numbers are by far the most common: no parser needed.
        if (part.size() <= 9) {
            int32_t n = 0;
            std::size_t i = 0;
            while (i < part.size() && part[i] >= '0' && part[i] <= '9') n = n * 10 + (part[i++] - '0');
            if (i == part.size()) return n > 0 ? n - 1 : kNone;
        }
        const auto n = parseInt32(part);
        if (!n) fail("the face number " + excerpt(part) + " is out of range");
        if (*n > 0) return *n - 1;
        if (*n == 0) return kNone;
        const int64_t back = static_cast<int64_t>(readSoFar) + *n;
        return back < 0 || back > INT32_MAX ? kNone : static_cast<int32_t>(back);
    }

    // "p", "p/t", "p//n", "p/t/n"; parts after a third "/" are ignored.
    Corner corner(std::string_view token) const {
        std::string_view parts[3];
        const char* p = token.data();
        const char* end = p + token.size();
        for (int i = 0; i < 3; ++i) {
            const char* slash = p;
            while (slash != end && *slash != '/') ++slash;
            parts[i] = std::string_view(p, static_cast<std::size_t>(slash - p));
            if (slash == end) break;
            p = slash + 1;
        }
        return {index(parts[0], positionsRead_), index(parts[1], mesh_.textureVertexArrays[uvSet_].entries.size()),
                index(parts[2], normalsRead_)};
    }

    // A polygon becomes a fan of triangles around its first corner.
    void face(Words& words) {
        corners_.clear();
        for (std::string_view token = words.next(); !token.empty(); token = words.next()) corners_.push_back(corner(token));
        auto& uvFaces = mesh_.textureTriangleArrays[uvFaceSet_].entries;
        for (std::size_t k = 1; k + 1 < corners_.size(); ++k) {
            const Corner* c[3] = {&corners_[0], &corners_[k], &corners_[k + 1]};
            Triangle t;
            t.materialNr = material_ - 1;
            TextureTriangle uv;
            for (int i = 0; i < 3; ++i) {
                t.positionVertexNr[i] = c[i]->position;
                t.normalVertexNr[i] = c[i]->normal;
                uv.textureVertexNr[i] = c[i]->texture;
            }
            mesh_.triangles.push_back(t);
            uvFaces.push_back(uv);
        }
    }

    std::string besideObj(std::string_view library) const {
        return isAbsolute(library) ? std::string(library) : folder_ + std::string(library);
    }

    // The whole rest of the line when it names a file (names may hold
    // blanks), otherwise every word is a library of its own.
    void libraries(std::string_view names) {
        if (names.empty()) return;
        if (const std::string whole = besideObj(names); fileExists(whole)) {
            library(whole);
            return;
        }
        eachWord(names, [this](std::string_view name) { library(besideObj(name)); });
    }

    // A library named again adds nothing: its materials are there already,
    // and "usemtl" finds the first of equal names. Reading it per mention
    // would let a small file multiply a library a million times.
    void library(const std::string& path) {
        std::error_code ec;
        const std::filesystem::path same = std::filesystem::weakly_canonical(toFsPath(path), ec);
        if (!librariesRead_.insert(ec ? path : same.string()).second) return;
        readMTL(path, mesh_, feedback_);
    }

    const std::string& path_;
    const std::string folder_;
    MeshRecord& mesh_;
    Feedback& feedback_;
    MaterialIndex materials_;
    std::unordered_set<std::string> librariesRead_;
    std::vector<Corner> corners_;
    std::size_t uvSet_ = 0;
    std::size_t uvFaceSet_ = 0;
    std::size_t positionsRead_ = 0;
    std::size_t normalsRead_ = 0;
    int32_t material_ = 0;
    std::size_t lineNumber_ = 0;
};

}  // namespace

void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback) {
    LineLoader in(path);
    ObjReader(path, mesh, feedback).read(in);
}

int32_t findMaterial(const MeshRecord& mesh, std::string_view name) {
    for (std::size_t i = 0; i < mesh.materials.size(); ++i)
        if (mesh.materials[i].name == name) return static_cast<int32_t>(i) + 1;
    return 0;
}

}  // namespace qmc
