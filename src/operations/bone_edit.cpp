/*
 * Carries out the bone editor's edits on a MeshRecord: listing, adding, renaming and deleting
 * bones, and editing one vertex's weight list entry by entry. Each entry point first checks its
 * bone, list or entry number with the helpers at the top, and returns false or nullopt before
 * touching the mesh. Deleting a bone rebuilds every weight list into a new BoneWeights, folding
 * the bone's entries into the heir, and only then empties the name. Rows are shown through number
 * text and read back through parseWeightEntry, which throws before anything is stored.
 */
#include "operations/bone_edit.h"

#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/words.h"

namespace qmc {

namespace {

std::string* boneAt(MeshRecord& mesh, int32_t bone) {
    // This checks bounds only, so a deleted bone with an empty name is still found and renameBone
    // can give it a name again.
    if (bone < 0 || bone >= mesh.numBoneNames()) return nullptr;
    return &mesh.boneNames[static_cast<std::size_t>(bone)];
}

bool isList(const MeshRecord& mesh, int32_t list) { return list >= 0 && list < mesh.numBoneWeights(); }

bool isListed(const MeshRecord& mesh, int32_t bone) {
    // An emptied name counts as absent, so a deleted bone can neither be deleted again nor take
    // another bone's weights.
    return bone >= 0 && bone < mesh.numBoneNames() && !mesh.boneNames[static_cast<std::size_t>(bone)].empty();
}

bool weighs(std::span<const BoneWeight> entries, int32_t bone) {
    for (const BoneWeight& e : entries)
        if (e.boneNr == bone) return true;
    return false;
}

// The list with the bone's entries folded into the heir's, in `out`.
void moveEntries(std::span<const BoneWeight> entries, int32_t bone, int32_t heir, std::vector<BoneWeight>& out) {
    out.clear();
    // target picks the entry that will hold the merged weight: the heir's first entry, or else the
    // bone's first.
    std::size_t target = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].boneNr == heir) {
            target = i;
            break;
        }
    if (target == entries.size())
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].boneNr == bone) {
                target = i;
                break;
            }
    // This runs only on lists where weighs found the bone, so target is always set. With bone 2
    // and heir 5, [{2,0.3},{5,0.2},{2,0.1}] gives [{5,0.6}], and [{2,0.3},{7,0.7}] gives
    // [{5,0.3},{7,0.7}].
    BoneWeight merged{heir, entries[target].weight};
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i != target && entries[i].boneNr == bone) merged.weight += entries[i].weight;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == target)
            out.push_back(merged);
        else if (entries[i].boneNr != bone)
            out.push_back(entries[i]);
    }
}

}  // namespace

std::vector<int32_t> listedBones(const MeshRecord& mesh) {
    std::vector<int32_t> bones;
    for (int32_t b = 0; b < mesh.numBoneNames(); ++b)
        if (!mesh.boneNames[static_cast<std::size_t>(b)].empty()) bones.push_back(b);
    return bones;
}

int32_t addBone(MeshRecord& mesh) {
    mesh.boneNames.emplace_back("New Bone");
    return mesh.numBoneNames() - 1;
}

std::size_t verticesWeightedTo(const MeshRecord& mesh, int32_t bone) {
    std::size_t count = 0;
    for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v) count += weighs(mesh.boneWeights.of(v), bone) ? 1 : 0;
    return count;
}

int32_t defaultHeir(const MeshRecord& mesh, int32_t bone) {
    for (int32_t b = 0; b < mesh.numBoneNames(); ++b)
        if (b != bone && isListed(mesh, b)) return b;
    return -1;
}

std::optional<std::size_t> deleteBoneMovingWeights(MeshRecord& mesh, int32_t bone, int32_t heir) {
    if (!isListed(mesh, bone)) return std::nullopt;
    // Counted first, so that an heir is required only when some vertex would otherwise lose
    // weight.
    const std::size_t changed = verticesWeightedTo(mesh, bone);
    if (changed > 0) {
        if (heir == bone || !isListed(mesh, heir)) return std::nullopt;
        // Built aside and swapped in, so that running out of memory leaves
        // the mesh as it was; one pass, as lists shrink when entries merge.
        BoneWeights moved;
        moved.reserve(mesh.boneWeights.size(), mesh.boneWeights.allEntries().size());
        std::vector<BoneWeight> scratch;
        for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v) {
            const std::span<const BoneWeight> entries = std::as_const(mesh.boneWeights).of(v);
            if (!weighs(entries, bone)) {
                moved.addList(entries);
                continue;
            }
            moveEntries(entries, bone, heir, scratch);
            moved.addList(scratch);
        }
        mesh.boneWeights = std::move(moved);
    }
    // The name is emptied, not erased, so higher bone numbers and the weights that name them stay
    // valid.
    mesh.boneNames[static_cast<std::size_t>(bone)].clear();
    return changed;
}

bool renameBone(MeshRecord& mesh, int32_t bone, std::string name) {
    std::string* target = boneAt(mesh, bone);
    if (!target) return false;
    *target = std::move(name);
    return true;
}

std::string weightEntryRow(const BoneWeight& entry) { return intText(entry.boneNr) + " " + floatText(entry.weight); }

std::vector<std::string> weightEntryRows(const MeshRecord& mesh, int32_t list) {
    std::vector<std::string> rows;
    if (!isList(mesh, list)) return rows;
    for (const BoneWeight& e : mesh.boneWeights.of(static_cast<std::size_t>(list))) rows.push_back(weightEntryRow(e));
    return rows;
}

std::pair<std::string, std::string> weightEntryBoxes(std::string_view row) {
    // A row without a second word gives an empty weight box.
    return {std::string(getWord(row, 1)), std::string(getWord(row, 2))};
}

BoneWeight parseWeightEntry(std::string_view boneText, std::string_view weightText) {
    const std::optional<int32_t> boneNr = parseInt32(boneText);
    if (!boneNr)
        throw MeshError({}, "The bone number \"" + std::string(boneText) +
                                "\" is not a whole number from -2147483648 to 2147483647; the entry was not changed");
    const std::optional<float> weight = parseFloat32(weightText);
    if (!weight)
        throw MeshError({}, "The weight \"" + std::string(weightText) +
                                "\" is beyond the range of a single-precision number; the entry was not changed");
    return {*boneNr, *weight};
}

std::optional<BoneWeight> applyWeightEntry(MeshRecord& mesh, int32_t list, int32_t entry, std::string_view boneText,
                                           std::string_view weightText) {
    if (!isList(mesh, list)) return std::nullopt;
    const std::span<BoneWeight> target = mesh.boneWeights.of(static_cast<std::size_t>(list));
    // The entry number is checked before parsing, so a bad number returns nullopt even when the
    // boxes hold bad text.
    if (entry < 0 || entry >= MeshRecord::count(target)) return std::nullopt;
    // Parsing throws before the store below, so a bad box leaves the entry unchanged.
    const BoneWeight stored = parseWeightEntry(boneText, weightText);
    target[static_cast<std::size_t>(entry)] = stored;
    return stored;
}

bool addWeightEntry(MeshRecord& mesh, int32_t list) {
    if (!isList(mesh, list)) return false;
    mesh.boneWeights.addEntry(static_cast<std::size_t>(list), {0, 0.0f});
    return true;
}

bool rebuildWeightEntries(MeshRecord& mesh, int32_t list, const std::vector<std::string>& rows) {
    if (!isList(mesh, list)) return false;
    std::vector<BoneWeight> entries;
    entries.reserve(rows.size());
    // Every row is parsed before replace, so one bad row throws and leaves the whole list as it
    // was.
    for (const std::string& row : rows) entries.push_back(parseWeightEntry(getWord(row, 1), getWord(row, 2)));
    mesh.boneWeights.replace(static_cast<std::size_t>(list), entries);
    return true;
}

}  // namespace qmc
