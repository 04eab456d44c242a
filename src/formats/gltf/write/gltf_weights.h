// What an editor sees of a game weight list: glTF wants at most four per
// JOINTS/WEIGHTS set, each joint once, every weight positive and their sum
// 1 (see gltf_writer.h for how a game list becomes so).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

inline constexpr std::size_t kMaxWeights = 8;  // two JOINTS/WEIGHTS sets

struct WeightView {
    std::size_t count = 0;
    std::array<uint32_t, kMaxWeights> joints{};
    std::array<float, kMaxWeights> weights{};
    bool asItIs = false;  // the game list itself, so the way back needs nothing more
};

struct WeightNotes {
    std::size_t leftOut = 0;  // entries without a joint or with a weight that is not positive
    std::size_t cut = 0;      // lists with more than kMaxWeights bones
};

// Bones and their weights added up, worked on by viewOf.
using Merged = std::vector<std::pair<uint32_t, double>>;

// The list as the editor sees it, against `joints` joints; notes (or
// nullptr) counts what it leaves out. scratch: room to work in, kept
// between calls (a list per glTF vertex).
WeightView viewOf(std::span<const BoneWeight> list, std::size_t joints, WeightNotes* notes, Merged& scratch);

}  // namespace qmc
