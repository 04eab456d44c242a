#include "command_outputs.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "formats/common/input_file.h"
#include "formats/format_table.h"
#include "model/mesh_paths.h"
#include "model/shown_text.h"

namespace qmc::cli {
namespace {

namespace fs = std::filesystem;

// One key per place a file is written, however it is spelt: the folder as
// it really is, and the name in it (a link there is replaced, not followed).
std::string placeOf(const std::string& path) {
    const fs::path p = fs::absolute(toFsPath(path));
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    if (ec) folder = p.parent_path();
    return (folder / p.filename()).string();
}

// What each writing command takes and writes beside it (the files of the
// format it writes); a name the command refuses by itself writes nothing.
struct Writes {
    std::string_view command;
    FormatFilter takes;
    const MeshFormat& writes;
    bool takesOutput = false;  // --output names the one file written instead
};

bool isText(const MeshFormat& f) { return f.format == FileFormat::ams; }
bool isBinary(const MeshFormat& f) { return f.format == FileFormat::wms; }
bool isObj(const MeshFormat& f) { return f.format == FileFormat::obj; }
bool isGltf(const MeshFormat& f) { return f.format == FileFormat::gltf; }

const Writes* writesOf(const CommandLine& line) {
    static const Writes kWrites[] = {
        {"to-obj", isGameMesh, formatWriting(FileFormat::obj)},
        {"to-ams", isBinary, formatWriting(FileFormat::ams)},
        {"to-wms", isText, formatWriting(FileFormat::wms)},
        {"to-gltf", isGameMesh, formatWithExtension(".glb")},
        {"from-obj", isObj, formatWriting(FileFormat::ams), true},
        {"from-gltf", isGltf, formatWriting(FileFormat::ams), true},
        {"edit", isGameMesh, formatWriting(FileFormat::ams), true},
    };
    static const Writes kGltfText = {"to-gltf", isGameMesh, formatWithExtension(".gltf")};
    if (line.subcommand == "to-gltf" && line.has("--text")) return &kGltfText;
    for (const Writes& w : kWrites)
        if (w.command == line.subcommand) return &w;
    return nullptr;
}

}  // namespace

std::vector<std::string> outputsOf(const CommandLine& line, const std::string& file) {
    const Writes* w = writesOf(line);
    const MeshFormat* format = formatOf(file);
    if (!w || !format || !w->takes(*format)) return {};
    if (w->takesOutput && line.has("--output")) return {line.value("--output")};
    const auto base = stripExtension(file);
    if (!base) return {};
    std::vector<std::string> outputs;
    for (const WrittenFile& written : w->writes.writes)
        if (!written.extension.empty()) outputs.push_back(*base + std::string(written.extension));
    return outputs;
}

bool outputsAreDistinct(const CommandLine& line) {
    std::map<std::string, const std::string*> writer;  // place -> the file that writes it
    for (const std::string& file : line.files) {
        for (const std::string& output : outputsOf(line, file)) {
            const auto [it, isNew] = writer.emplace(placeOf(output), &file);
            if (isNew) continue;
            std::fflush(stdout);
            std::fprintf(stderr, "quorvex-mesh: %s and %s would both write %s: convert them one at a time\n",
                         shownText(*it->second).c_str(), shownText(file).c_str(), shownText(output).c_str());
            return false;
        }
    }
    return true;
}

Replaced replacedOf(const CommandLine& line) {
    return line.has("--no-backup") ? Replaced::discard : Replaced::keepAsBackup;
}

}  // namespace qmc::cli
