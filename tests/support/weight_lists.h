// A weight list as a vector of its own, for comparing with what a test expects.
#pragma once

#include <cstddef>
#include <vector>

#include "model/bone_weights.h"

namespace qmc::test {

inline std::vector<BoneWeight> entriesOf(const BoneWeights& weights, std::size_t list) {
    const auto entries = weights.of(list);
    return {entries.begin(), entries.end()};
}

}  // namespace qmc::test
