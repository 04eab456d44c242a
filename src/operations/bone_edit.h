// What the bone editor's buttons do to the loaded mesh.
//
// Bones are named by their 0-based number in boneNames; a deleted bone keeps
// its number with an empty name, so the other bones keep theirs. Weight lists
// are 0-based too (list i belongs to position vertex i + 1, which the editor
// shows as "i + 1"). Every function that takes a bone, list or entry number
// does nothing and returns false (or nullopt) when it names none, so a button
// pressed while its list has no selected row changes nothing.
//
// Entry rows ("boneNr weight") are the editor's working copy of a list's
// entries; weights are shown with the locale-independent number text and
// read back by number parsing. A number out of range throws MeshError and
// changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

// --- "Bone Names" tab ---

// The numbers of the bones the editor lists: those with a non-empty name.
std::vector<int32_t> listedBones(const MeshRecord& mesh);

// Appends a bone named "New Bone"; returns its number.
int32_t addBone(MeshRecord& mesh);

// How many vertices have at least one weight entry for the bone.
std::size_t verticesWeightedTo(const MeshRecord& mesh, int32_t bone);

// The bone offered to take over a deleted bone's weights: the listed bone
// with the lowest number other than `bone`; -1 when there is none.
int32_t defaultHeir(const MeshRecord& mesh, int32_t bone);

// Empties the bone's name (the number stays taken) after moving its weights
// to `heir`, so that no weight names a deleted bone. In each vertex's list
// the bone's entries are added into the heir's entry (its first, when the
// list has several); without one, the bone's first entry is renumbered and
// keeps its place and weight, so a list's sum stays as it was. Returns how
// many vertices changed. Returns nullopt and changes nothing when `bone` is
// not listed, or when it has weights and `heir` is not another listed bone.
// A bone without weights is deleted whatever `heir` is.
std::optional<std::size_t> deleteBoneMovingWeights(MeshRecord& mesh, int32_t bone, int32_t heir);

// An empty name deletes the bone for the writers; its weights stay.
bool renameBone(MeshRecord& mesh, int32_t bone, std::string name);

// --- "Bone Weights" tab ---

// "3 0.5" for bone 3 with weight 0.5.
std::string weightEntryRow(const BoneWeight& entry);

// One row per entry of weight list `list`; empty when there is no such list.
std::vector<std::string> weightEntryRows(const MeshRecord& mesh, int32_t list);

// Words 1 and 2 of a row: what the two entry boxes show.
std::pair<std::string, std::string> weightEntryBoxes(std::string_view row);

// The entry read from the two boxes. Throws MeshError when the bone number
// is beyond Int32 or the weight beyond Float32.
BoneWeight parseWeightEntry(std::string_view boneText, std::string_view weightText);

// The entry "Apply": stores the two boxes into entry `entry` of list `list`
// and returns what was stored (the row then shows weightEntryRow of it).
std::optional<BoneWeight> applyWeightEntry(MeshRecord& mesh, int32_t list, int32_t entry, std::string_view boneText,
                                           std::string_view weightText);

// The entry "add": appends bone 0, weight 0.
bool addWeightEntry(MeshRecord& mesh, int32_t list);

// After the entry "del": the list's entries are made anew from the rows left,
// each keeping only the digits its row shows.
bool rebuildWeightEntries(MeshRecord& mesh, int32_t list, const std::vector<std::string>& rows);

}  // namespace qmc
