// From a glTF file to a game mesh (see gltf_reader.h), one step after the
// other, each a layer further down: the scene's meshes, the game's extras,
// then the exact way back or the rebuild, then the materials.
#include "formats/gltf/read/gltf_reader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "formats/gltf/core/gltf_json_cost.h"
#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_bones.h"
#include "formats/gltf/read/gltf_exact.h"
#include "formats/gltf/read/gltf_guided.h"
#include "formats/gltf/read/gltf_rebuild.h"
#include "formats/gltf/read/gltf_scene.h"
#include "formats/gltf/read/gltf_skinning.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"

namespace qmc {
namespace {

// An editor numbers materials its own way (by first use, by name); the game
// and the modder's other files know them by the original's numbers. So the
// original's materials keep their numbers, by name, whether the file still
// uses them or not, and the file's new materials follow.
void numberMaterialsLike(const MeshRecord& original, MeshRecord& out) {
    std::unordered_map<std::string, std::vector<std::size_t>> ofName;  // the file's materials of a name, last first
    for (std::size_t i = out.materials.size(); i-- > 0;) ofName[out.materials[i].name].push_back(i);
    std::vector<Material> ordered;
    std::vector<int32_t> numberOf(out.materials.size(), -1);
    for (const Material& wanted : original.materials) {
        const auto it = ofName.find(wanted.name);
        if (it == ofName.end() || it->second.empty()) {
            ordered.push_back(wanted);
            continue;
        }
        const std::size_t i = it->second.back();
        it->second.pop_back();
        numberOf[i] = static_cast<int32_t>(ordered.size());
        ordered.push_back(std::move(out.materials[i]));
    }
    for (std::size_t i = 0; i < numberOf.size(); ++i)
        if (numberOf[i] < 0) {
            numberOf[i] = static_cast<int32_t>(ordered.size());
            ordered.push_back(std::move(out.materials[i]));
        }
    for (Triangle& t : out.triangles)
        if (t.materialNr >= 0 && static_cast<std::size_t>(t.materialNr) < numberOf.size())
            t.materialNr = numberOf[static_cast<std::size_t>(t.materialNr)];
    out.materials = std::move(ordered);
}

// Primitives without a material draw in glTF's default material; the game
// wants every triangle to have one, so they get one of their own.
void addDefaultMaterial(MeshRecord& out) {
    const bool needed =
        std::any_of(out.triangles.begin(), out.triangles.end(), [](const Triangle& t) { return t.materialNr < 0; });
    if (!needed) return;
    std::unordered_set<std::string> names;
    for (const Material& m : out.materials) names.insert(m.name);
    std::string name = "default";
    for (int n = 2; names.count(name) > 0; ++n) name = "default " + std::to_string(n);
    const auto number = static_cast<int32_t>(out.materials.size());
    out.materials.push_back(makeLibraryMaterial(name));
    for (Triangle& t : out.triangles)
        if (t.materialNr < 0) t.materialNr = number;
}

}  // namespace

MeshRecord readGLTF(const GltfFile& file, const MeshRecord* original, Feedback& feedback) {
    const tinygltf::Model& model = file.model;
    const GltfData data = file.data();
    const SceneMeshes scene = sceneMeshes(model, file.path, feedback);
    const bool skinned = scene.skinned;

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
    auto atRest = [&] {  // where the record put every vertex
        if (!skinned) return first.identity;
        const InstancePlacement placement = skinPlacement(data, scene, first.skin);
        return !placement.placed && placement.jointMatrices.empty();
    };
    const bool exact = extras.record && scene.instances.size() == 1 && atRest() &&
                       recordFits(data, first.mesh, skinJointNames(scene, first.skin), extras.bones, *extras.record);
    if (exact) {
        takeRecord(data, first.mesh, *extras.record, out, budget);
        out.boneNames = recorded;
        feedback.debugLine("The file is as to-gltf wrote it: the game mesh comes back exactly");
    } else {
        const std::vector<std::string>* numbers = extras.recordsBones ? &recorded
                                                  : original          ? &original->boneNames
                                                                      : nullptr;
        std::vector<std::string> fileNames;
        for (const SceneJoint& joint : scene.joints) fileNames.push_back(joint.name);
        BoneNumbering bones = numberBones(gameJointNames(fileNames, texts, numbers == nullptr), numbers);
        if (skinned && !numbers)
            feedback.warning(
                "the file records no game bone numbers (exported without custom properties): bones are "
                "numbered in joint order; give the original mesh with --materials to number them by name");
        rebuildMesh(data, scene, bones.boneOfJoint, out, feedback, budget);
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
    if (!exact) {
        for (std::size_t i = 0; i < out.materials.size(); ++i)
            if (out.materials[i].name.empty()) out.materials[i].name = "material " + std::to_string(i);
        if (original) numberMaterialsLike(*original, out);
        addDefaultMaterial(out);
        if (original) followOriginal(*original, out);
    }
    for (const std::string& text : texts.lossy) {
        std::string line = "\"";  // built step by step: GCC 12 misreads "x" + string + "y" (-Wrestrict)
        line.append(shownText(excerpt(text))).append("\" has characters the game's code page lacks: they become \"?\"");
        feedback.warning(line);
    }
    return out;
}

}  // namespace qmc
