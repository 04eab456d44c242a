// Game bone numbers for the joints of a glTF skin. Weight lists name bones
// by number, and the game knows its bones by number, so a joint keeps the
// number its name had when the file was written, whatever order an editor
// puts the joints in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/gltf/core/gltf_text.h"

namespace qmc {

struct BoneNumbering {
    std::vector<int32_t> boneOfJoint;  // the game number of each joint
    std::vector<std::string> names;    // bone names by number, "" for a deleted bone
};

// Names are in the game's code page. With recorded names (bone names by
// number as they were written, "" for a deleted one):
// - a joint takes the lowest number still free that its name had;
// - a joint named as deletedBoneName(n) marks the deleted bone n, which
//   keeps its place with an empty name;
// - any other joint (renamed or added in the editor) takes a new number
//   after the highest so far;
// - a recorded bone no joint names any more stays as a deleted bone, so
//   the numbers of the others do not change.
// Without recorded names, markers take their numbers and the other joints
// the free numbers in joint order: joint i is bone i, as to-gltf writes
// them.
BoneNumbering numberBones(const std::vector<std::string>& jointNames, const std::vector<std::string>* recorded);

// The game names of joints named as the file spells them (UTF-8), in the
// game's code page (texts keeps what it cannot hold): a name the game's
// files cannot keep as it is loses its control characters (each becomes
// "_") and its leading blanks, which the text form drops; a joint without
// a name is "joint N" (N its place in the list). With `unique`, a name met
// before gets "_2", "_3", ... (a file that records the game's numbers
// numbers joints of one name in order, so there they stay as they are).
std::vector<std::string> gameJointNames(const std::vector<std::string>& utf8Names, GameTexts& texts, bool unique);

}  // namespace qmc
