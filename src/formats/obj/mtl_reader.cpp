// Reads the part of MTL a game material needs: the name, the three colours
// and the diffuse map's file name. Every other statement keeps the game's
// defaults (makeLibraryMaterial).
#include "formats/obj/mtl_reader.h"

#include <filesystem>
#include <system_error>

#include "formats/common/input_file.h"
#include "formats/common/line_cursor.h"
#include "formats/common/read_budget.h"
#include "formats/obj/line_loader.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/texture_path.h"
#include "model/words.h"

namespace qmc {
namespace {

class MtlReader {
public:
    MtlReader(const std::string& path, MeshRecord& mesh) : path_(path), mesh_(mesh) {}

    void read(std::string_view text) {
        ReadBudget budget(text.size());
        std::size_t added = 0;
        LineCursor lines(text);
        std::string_view line;
        while (lines.next(line)) {
            lineNumber_ = lines.lineNumber();
            line = skipSeparators(line);
            const std::string_view keyword = getWord(line, 1);
            if (equalsLower(keyword, "newmtl")) {
                if (!budget.spend(1, sizeof(Material)))
                    throw MeshError(path_, "line " + std::to_string(lineNumber_) + ": " +
                                               ReadBudget::tooMany("materials", added + 1, text.size()));
                ++added;
                mesh_.materials.push_back(makeLibraryMaterial(std::string(restAfterKeyword(line))));
            } else if (mesh_.materials.empty()) {
                // Colours and maps before any material have nothing to belong to.
            } else if (equalsLower(keyword, "ka")) {
                colour(mesh_.materials.back().ambient, line);
            } else if (equalsLower(keyword, "kd")) {
                colour(mesh_.materials.back().diffuse, line);
            } else if (equalsLower(keyword, "ks")) {
                colour(mesh_.materials.back().specular, line);
            } else if (equalsLower(keyword, "map_kd")) {
                mesh_.materials.back().texture = std::string(mapFileTextureName(restAfterKeyword(line)));
            }
        }
    }

private:
    float real(std::string_view line, int word) const {
        const std::string_view w = getWord(line, word);
        const auto v = parseFloat32(w);
        if (!v)
            throw MeshError(path_,
                            "line " + std::to_string(lineNumber_) + ": the number " + excerpt(w) + " is too large");
        return *v;
    }

    // Alpha is always 1, whatever the line holds after blue.
    void colour(Colour& c, std::string_view line) const { c = {real(line, 2), real(line, 3), real(line, 4), 1.0f}; }

    const std::string& path_;
    MeshRecord& mesh_;
    std::size_t lineNumber_ = 0;
};

}  // namespace

void readMTL(const std::string& path, MeshRecord& mesh, Feedback& feedback) {
    // A library that is not there is no fault of the OBJ file's; one that is
    // there but cannot be read is worth telling.
    std::error_code ec;
    if (std::filesystem::status(toFsPath(path), ec).type() == std::filesystem::file_type::not_found) return;
    std::string bytes;
    try {
        bytes = readLines(path);
    } catch (const LineLoadError& e) {
        feedback.message(e.what());
        return;
    }
    MtlReader(path, mesh).read(bytes);
}

}  // namespace qmc
