// Reads the part of OBJ a game mesh needs: positions, texture vertices,
// normals, faces (as triangle fans), material changes and libraries.
//
// Face numbers are stored 0-based as the file gives them, less one; they are
// not shifted by what the mesh held before. Relative (negative) numbers count
// back from what this file has read so far. The file is read a block of
// whole lines at a time (see ObjPiece for how a block is parsed on its own).
#include "formats/obj/obj_reader.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/common/file_bytes.h"
#include "formats/obj/line_loader.h"
#include "formats/obj/obj_chunk_parser.h"
#include "formats/obj/mtl_reader.h"
#include "formats/obj/obj_words.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/words.h"

namespace qmc {
namespace {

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

class ObjReader {
public:
    // Big blocks are parsed by two threads, each taking half of the block's
    // lines; small ones stay on the calling thread.
    ObjReader(const std::string& path, MeshRecord& mesh, Feedback& feedback, std::size_t splitFrom)
        : path_(path), folder_(path.substr(0, fileNameStart(path))), mesh_(mesh), feedback_(feedback), splitFrom_(splitFrom) {}

    void read(LineLoader& in) {
        std::string_view chunk;
        bool started = false;
        while (in.next(chunk)) {
            if (!started) {
                // This load's UV set, added once the file turned out readable.
                mesh_.textureVertexArrays.emplace_back();
                mesh_.textureTriangleArrays.emplace_back();
                uvSet_ = mesh_.textureVertexArrays.size() - 1;
                started = true;
            }
            if (chunk.size() < splitFrom_) {
                parseObjPiece(chunk, first_);
                append(first_);
                continue;
            }
            const std::size_t middle = lineStartAfter(chunk, chunk.size() / 2);
            std::exception_ptr helperFailure;
            std::thread helper([&] {
                try {
                    parseObjPiece(chunk.substr(middle), second_);
                } catch (...) {
                    helperFailure = std::current_exception();
                }
            });
            try {
                parseObjPiece(chunk.substr(0, middle), first_);
            } catch (...) {
                helper.join();
                throw;
            }
            helper.join();
            if (helperFailure) std::rethrow_exception(helperFailure);
            append(first_);
            append(second_);
        }
    }

private:
    // The start of the line after the one that holds position at.
    static std::size_t lineStartAfter(std::string_view text, std::size_t at) {
        std::size_t i = at;
        while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        return i < text.size() ? i + 1 : text.size();
    }

    // Adds a piece to the mesh in file order, settling what it left open:
    // relative face numbers, each face's material, the libraries.
    void append(ObjPiece& piece) {
        auto& positions = mesh_.positionVertices;
        auto& normals = mesh_.normalVertices;
        auto& textureVertices = mesh_.textureVertexArrays[uvSet_].entries;
        auto& textureTriangles = mesh_.textureTriangleArrays[uvSet_].entries;
        const std::size_t countsBefore[3] = {positionsRead_, textureVertices.size(), normalsRead_};
        for (const ObjPiece::Fixup& f : piece.fixups) {
            const int64_t global = static_cast<int64_t>(countsBefore[f.field / 3]) + f.local;
            const int32_t number = global < 0 || global > INT32_MAX ? -1 : static_cast<int32_t>(global);
            Triangle& t = piece.triangles[f.triangle];
            const int corner = f.field % 3;
            if (f.field < 3) t.positionVertexNr[corner] = number;
            else if (f.field < 6) piece.textureTriangles[f.triangle].textureVertexNr[corner] = number;
            else t.normalVertexNr[corner] = number;
        }
        std::size_t from = 0;
        auto assignMaterial = [&](std::size_t to) {
            for (; from < to; ++from) piece.triangles[from].materialNr = material_ - 1;
        };
        for (const ObjPiece::Event& e : piece.events) {
            assignMaterial(e.trianglesBefore);
            if (e.library) libraries(e.text);
            else material_ = materials_.find(mesh_, e.text);
        }
        assignMaterial(piece.triangles.size());

        positions.insert(positions.end(), piece.positions.begin(), piece.positions.end());
        normals.insert(normals.end(), piece.normals.begin(), piece.normals.end());
        textureVertices.insert(textureVertices.end(), piece.textureVertices.begin(), piece.textureVertices.end());
        mesh_.triangles.insert(mesh_.triangles.end(), piece.triangles.begin(), piece.triangles.end());
        textureTriangles.insert(textureTriangles.end(), piece.textureTriangles.begin(), piece.textureTriangles.end());
        positionsRead_ += piece.positions.size();
        normalsRead_ += piece.normals.size();
        if (piece.failure)
            throw MeshError(path_, "line " + std::to_string(linesBefore_ + piece.failure->first) + ": " + piece.failure->second);
        linesBefore_ += piece.lines;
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
    const std::size_t splitFrom_;
    MaterialIndex materials_;
    std::unordered_set<std::string> librariesRead_;
    ObjPiece first_, second_;  // kept between blocks so that their memory is reused
    std::size_t uvSet_ = 0;
    std::size_t positionsRead_ = 0;
    std::size_t normalsRead_ = 0;
    std::size_t linesBefore_ = 0;
    int32_t material_ = 0;
};

}  // namespace

void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback) { readOBJ(path, mesh, feedback, {}); }

void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options) {
    LineLoader in(path, options.blockSize);
    ObjReader(path, mesh, feedback, options.splitFrom).read(in);
}

int32_t findMaterial(const MeshRecord& mesh, std::string_view name) {
    for (std::size_t i = 0; i < mesh.materials.size(); ++i)
        if (mesh.materials[i].name == name) return static_cast<int32_t>(i) + 1;
    return 0;
}

}  // namespace qmc
