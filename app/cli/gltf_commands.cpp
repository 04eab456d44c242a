// to-gltf and from-gltf on the command line (see gltf_commands.h).
#include "gltf_commands.h"

#include <cstdio>

#include "console_feedback.h"
#include "formats/common/file_identity.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/mesh_record.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "stored_settings.h"

namespace qmc::cli {

GltfCommands::GltfCommands(CLI::App& app, const std::string& storeNote) {
    toGltf_ = app.add_subcommand("to-gltf", "game mesh (.ams/.wms) -> .glb beside it (with --text: .gltf + .bin)");
    toGltf_->add_option("--scale", scale_, "export percentage, 100 = unchanged; " + storeNote);
    toGltf_->add_flag("--text", text_, "write .gltf (JSON) + .bin instead of one .glb");
    toGltf_->add_flag("--quiet", quiet_, "leave out the debug lines");
    toGltf_->add_option("FILE", files_, "game meshes to convert")->required();

    fromGltf_ = app.add_subcommand("from-gltf", "glTF (.glb or .gltf) -> .ams beside it");
    fromGltf_->add_option("--scale", scale_, "import percentage, 100 = unchanged; " + storeNote);
    fromGltf_->add_option("--materials", materials_,
                          "take the game fields of materials (and bone numbers) the file lacks from this game mesh");
    fromGltf_->add_option("--output", output_, "write the .ams here instead of beside the glTF file");
    fromGltf_->add_flag("--quiet", quiet_, "leave out the debug lines");
    fromGltf_->add_option("FILE", files_, "glTF files")->required();
}

void GltfCommands::finishParsing(const std::string& emptyValue) {
    for (auto [name, value] : {std::pair{"--materials", &materials_}, {"--output", &output_}})
        if (*value == emptyValue) throw CLI::ValidationError(name, "needs a file name, not an empty text");
    if (scale_ == emptyValue) scale_.clear();
    if (!output_.empty() && files_.size() > 1) throw CLI::ValidationError("--output", "takes one FILE only");
}

int GltfCommands::run(const FileLoop& forEachFile) const {
    ConsoleFeedback feedback(quiet_);
    const bool scaleGiven = toGltf_->count("--scale") + fromGltf_->count("--scale") > 0;
    if (toGltf_->parsed()) {
        const std::string scale = scaleGiven ? scale_ : settings::readScale(settings::kScaleToObj);
        const GltfForm form = text_ ? GltfForm::text : GltfForm::binary;
        return forEachFile(files_, [&](const std::string& file) { convertToGLTF(file, scale, feedback, form); });
    }
    const std::string scale = scaleGiven ? scale_ : settings::readScale(settings::kScaleFromObj);
    if (!materials_.empty() && !hasExtension(materials_, ".ams") && !hasExtension(materials_, ".wms")) {
        std::fprintf(stderr, "quorvex-mesh: %s: not a game mesh (the name must end in .ams or .wms)\n",
                     materials_.c_str());
        return 1;
    }
    return forEachFile(files_, [&](const std::string& file) {
        if (!hasExtension(file, ".glb") && !hasExtension(file, ".gltf"))
            throw MeshError(file, "is not a glTF file (the name must end in .glb or .gltf)");
        const std::string output = amsOutputPath(file, output_);
        refuseToOverwriteInput(output, {file, materials_});
        MeshRecord mesh;
        for (const std::string& read : loadGLTFFile(file, mesh, feedback, materials_))
            refuseToOverwriteInput(output, {read});
        saveAsAMS(mesh, file, scale, feedback, output_);
    });
}

}  // namespace qmc::cli
