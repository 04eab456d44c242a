// "to-gltf" and "from-gltf": the command line's glTF exchange, over
// operations/gltf_operations.h.
//
//   quorvex-mesh to-gltf   [--scale PERCENT] [--text] [--quiet] FILE...
//   quorvex-mesh from-gltf [--scale PERCENT] [--materials MESH] [--output FILE.ams] [--quiet] FILE.glb|FILE.gltf
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "check_command.h"

namespace qmc::cli {

class GltfCommands {
public:
    // Adds both subcommands to app; storeNote says where the percentage
    // comes from without --scale.
    GltfCommands(CLI::App& app, const std::string& storeNote);

    bool parsed() const { return toGltf_->parsed() || fromGltf_->parsed(); }

    // After app.parse(): emptyValue is the stand-in for an option given an
    // empty value. Throws CLI::ValidationError for a request that cannot be
    // run (an empty --materials or --output, --output with several files).
    void finishParsing(const std::string& emptyValue);

    // Runs the parsed command over its files; returns the exit status.
    int run(const FileLoop& forEachFile) const;

private:
    CLI::App* toGltf_;
    CLI::App* fromGltf_;
    std::vector<std::string> files_;
    std::string scale_;
    std::string materials_;
    std::string output_;
    bool text_ = false;
    bool quiet_ = false;
};

}  // namespace qmc::cli
