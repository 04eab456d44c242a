#include "command_outputs.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "formats/common/input_file.h"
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

}  // namespace

std::vector<std::string> outputsOf(const CommandLine& line, const std::string& file) {
    const std::string& command = line.subcommand;
    // A name the command refuses by itself writes nothing.
    const bool gameMesh = hasExtension(file, ".ams") || hasExtension(file, ".wms");
    const bool taken = command == "to-ams"      ? hasExtension(file, ".wms")
                       : command == "to-wms"    ? hasExtension(file, ".ams")
                       : command == "from-obj"  ? hasExtension(file, ".obj")
                       : command == "from-gltf" ? hasExtension(file, ".glb") || hasExtension(file, ".gltf")
                       : command == "to-obj" || command == "to-gltf" || command == "edit" ? gameMesh
                                                                                          : false;
    if (!taken) return {};
    const std::string output = line.value("--output");
    if ((command == "from-obj" || command == "from-gltf" || command == "edit") && !output.empty()) return {output};
    const auto base = stripExtension(file);
    if (!base) return {};
    if (command == "to-obj") return {*base + ".obj", *base + ".mtl"};
    if (command == "to-gltf")
        return line.has("--text") ? std::vector{*base + ".gltf", *base + ".bin"} : std::vector{*base + ".glb"};
    if (command == "to-wms") return {*base + ".wms"};
    if (command == "to-ams" || command == "from-obj" || command == "from-gltf" || command == "edit")
        return {*base + ".ams"};
    return {};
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
