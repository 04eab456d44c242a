// Joint numbering by name against the recorded bone numbers (see
// gltf_bones.h).
#include "formats/gltf/read/gltf_bones.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"

namespace qmc {

BoneNumbering numberBones(const std::vector<std::string>& jointNames, const std::vector<std::string>* recorded) {
    const std::size_t joints = jointNames.size();
    BoneNumbering result;
    result.boneOfJoint.assign(joints, -1);
    std::vector<bool> taken(recorded ? recorded->size() : 0, false);
    auto isTaken = [&](std::size_t n) { return n < taken.size() && taken[n]; };
    auto take = [&](std::size_t joint, std::size_t n) {
        if (n >= taken.size()) taken.resize(n + 1, false);
        taken[n] = true;
        result.boneOfJoint[joint] = static_cast<int32_t>(n);
    };

    // Markers first, then names: a marker says exactly where it belongs.
    // (Only numbers a written file can hold, so a hostile marker cannot
    // make a billion names.)
    const std::size_t recordedCount = recorded ? recorded->size() : 0;
    std::vector<bool> marker(joints, false);
    for (std::size_t j = 0; j < joints; ++j) {
        const auto n = deletedBoneNumber(jointNames[j]);
        if (!n) continue;
        const auto number = static_cast<std::size_t>(*n);
        const bool free = number < joints + recordedCount && !isTaken(number) &&
                          (number >= recordedCount || (*recorded)[number].empty());
        if (!free) continue;
        take(j, number);
        marker[j] = true;
    }
    if (recorded) {
        // Each name's numbers in rising order, and how many of them joints
        // took: only joints of that name take a named number (markers take
        // only numbers without a name), so the next one is the lowest free,
        // however many joints share a name.
        std::unordered_map<std::string, std::pair<std::vector<std::size_t>, std::size_t>> numbersOf;
        for (std::size_t n = 0; n < recorded->size(); ++n)
            if (!(*recorded)[n].empty()) numbersOf[(*recorded)[n]].first.push_back(n);
        for (std::size_t j = 0; j < joints; ++j) {
            if (result.boneOfJoint[j] >= 0) continue;
            const auto it = numbersOf.find(jointNames[j]);
            if (it == numbersOf.end()) continue;
            auto& [numbers, used] = it->second;
            if (used < numbers.size()) take(j, numbers[used++]);
        }
    } else {
        std::size_t free = 0;
        for (std::size_t j = 0; j < joints; ++j) {
            if (result.boneOfJoint[j] >= 0) continue;
            while (isTaken(free)) ++free;
            take(j, free);
        }
    }
    std::size_t next = taken.size();
    for (std::size_t j = 0; j < joints; ++j)
        if (result.boneOfJoint[j] < 0) take(j, next++);

    result.names.assign(taken.size(), std::string());
    for (std::size_t j = 0; j < joints; ++j)
        if (!marker[j]) result.names[static_cast<std::size_t>(result.boneOfJoint[j])] = jointNames[j];
    return result;
}

std::vector<std::string> gameJointNames(const std::vector<std::string>& utf8Names, GameTexts& texts, bool unique) {
    std::vector<std::string> names;
    names.reserve(utf8Names.size());
    for (std::size_t j = 0; j < utf8Names.size(); ++j) {
        std::string name = texts.game(utf8Names[j]);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '_';
        name.erase(0, name.find_first_not_of(" \t") == std::string::npos ? name.size() : name.find_first_not_of(" \t"));
        if (name.empty()) name = "joint " + std::to_string(j);
        names.push_back(std::move(name));
    }
    if (!unique) return names;
    // Every name as it is first, so that a made-up "Arm_2" never takes the
    // name of a later joint that the file calls so.
    std::unordered_map<std::string, std::size_t> seen;
    for (const std::string& name : names) ++seen[name];
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, std::size_t> nextOf;  // where the search of a name's next number goes on
    for (std::string& name : names) {
        if (taken.insert(name).second) continue;
        std::size_t& n = nextOf.try_emplace(name, 2).first->second;
        for (;; ++n) {
            std::string candidate = name + "_" + std::to_string(n);
            if (seen.count(candidate) == 0 && taken.insert(candidate).second) {
                name = std::move(candidate);
                break;
            }
        }
    }
    return names;
}

}  // namespace qmc
