// From a glTF file to a game mesh (see gltf_reader.h), one step after the
// other, each a layer further down: the scene's meshes, the game's extras,
// then the exact way back or the rebuild, then the materials.
#include "formats/gltf/read/gltf_reader.h"

#include "formats/gltf/core/gltf_json_cost.h"
#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_bones.h"
#include "formats/gltf/read/gltf_exact.h"
#include "formats/gltf/read/gltf_rebuild.h"
#include "formats/gltf/read/gltf_scene.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"

namespace qmc {

MeshRecord readGLTF(const GltfFile& file, const MeshRecord* original, Feedback& feedback) {
    const tinygltf::Model& model = file.model;
    const GltfData data = file.data();
    const SceneMeshes scene = sceneMeshes(model, file.path, feedback);
    const bool skinned = scene.skin >= 0;

    GameTexts texts;
    MeshRecord out;
    out.meshName = meshNameOf(file.path);
    const GameExtras extras =
        gameExtrasFrom(model.meshes[static_cast<std::size_t>(scene.instances.front().mesh)].extras);
    std::vector<std::string> recorded;
    for (const std::string& name : extras.bones) recorded.push_back(texts.game(name));
    if (extras.className)
        out.className = texts.game(*extras.className);
    else if (original)
        out.className = original->className;
    if (extras.classNameLength)
        out.classNameLength = *extras.classNameLength;
    else if (original)
        out.classNameLength = original->classNameLength;

    // The mesh may spend what the JSON left (gltf_json_cost.h).
    ReadBudget budget = gltfReadBudget(file.inputBytes);
    budget.spend(file.jsonCost + file.decodedCost, 1);
    // The record counts only while the file is as it was written.
    const MeshInstance& first = scene.instances.front();
    if (extras.record && scene.instances.size() == 1 && (skinned || first.identity) &&
        recordFits(data, first.mesh, scene.jointNames, extras.bones, *extras.record)) {
        takeRecord(data, first.mesh, *extras.record, out, budget);
        out.boneNames = recorded;
        feedback.debugLine("The file is as to-gltf wrote it: the game mesh comes back exactly");
    } else {
        const std::vector<std::string>* numbers = extras.recordsBones ? &recorded
                                                  : original          ? &original->boneNames
                                                                      : nullptr;
        std::vector<std::string> joints;
        for (const std::string& name : scene.jointNames) joints.push_back(texts.game(name));
        BoneNumbering bones = numberBones(joints, numbers);
        if (skinned && !numbers)
            feedback.warning(
                "the file records no game bone numbers (exported without custom properties): bones are "
                "numbered in joint order; give the original mesh with --materials to number them by name");
        rebuildMesh(data, scene.instances, skinned, bones.boneOfJoint, out, feedback, budget);
        out.boneNames = std::move(bones.names);
    }

    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const std::string name = texts.game(model.materials[i].name);
        const Material* fallback = nullptr;
        if (original)
            for (const Material& m : original->materials)
                if (m.name == name) {
                    fallback = &m;
                    break;
                }
        out.materials.push_back(gameMaterial(data, file.images, static_cast<int>(i), fallback, texts.lossy));
    }
    for (const std::string& text : texts.lossy) {
        std::string line = "\"";  // built step by step: GCC 12 misreads "x" + string + "y" (-Wrestrict)
        line.append(shownText(excerpt(text))).append("\" has characters the game's code page lacks: they become \"?\"");
        feedback.warning(line);
    }
    return out;
}

}  // namespace qmc
