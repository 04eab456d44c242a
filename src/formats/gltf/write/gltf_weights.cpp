// Weight lists as an editor sees them (see gltf_weights.h).
#include "formats/gltf/write/gltf_weights.h"

#include <algorithm>
#include <cmath>

namespace qmc {
namespace {

// How far a list's sum may lie from 1 and still count as 1. Within it, a list that lost nothing
// keeps its own weights (asItIs) instead of being divided by the sum.
constexpr double kSumTolerance = 1e-6;

}  // namespace

// Entries whose bone lies outside [0, joints), or whose weight is not a positive finite number
// (NaN fails the > 0 test), are dropped. Repeated bones have their weights added together. Only
// the kMaxWeights largest are kept, and the rest are divided by their sum. Example: {(2, 0.5), (2,
// 0.3), (5, 0.2)} merges to {(2, 0.8), (5, 0.2)}. The repeat clears clean, so each weight is
// divided by the sum 1.0 and asItIs is false.
WeightView viewOf(std::span<const BoneWeight> list, std::size_t joints, WeightNotes* notes, Merged& scratch) {
    Merged& merged = scratch;
    merged.clear();
    // clean starts false for a list too long to show whole; a dropped or merged entry also clears
    // it.
    bool clean = list.size() <= kMaxWeights;
    for (const BoneWeight& e : list) {
        if (e.boneNr < 0 || static_cast<std::size_t>(e.boneNr) >= joints || !(e.weight > 0) || std::isinf(e.weight)) {
            if (notes) ++notes->leftOut;
            clean = false;
            continue;
        }
        const auto bone = static_cast<uint32_t>(e.boneNr);
        auto same = std::find_if(merged.begin(), merged.end(), [bone](const auto& m) { return m.first == bone; });
        if (same != merged.end()) {
            same->second += e.weight;
            clean = false;
        } else {
            merged.emplace_back(bone, e.weight);
        }
    }
    if (merged.size() > kMaxWeights) {
        if (notes) ++notes->cut;
        std::vector<std::size_t> order(merged.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The stable sort puts heavier weights first and keeps earlier bones first among equal
        // weights. Sorting the kept indices afterwards puts the joints back in the order they
        // first appeared, not in weight order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return merged[a].second > merged[b].second; });
        order.resize(kMaxWeights);
        std::sort(order.begin(), order.end());
        Merged kept;
        for (const std::size_t i : order) kept.push_back(merged[i]);
        merged = std::move(kept);
    }
    WeightView view;
    double sum = 0;
    for (const auto& m : merged) sum += m.second;
    // An empty result has sum 0 and count 0, so the division below never runs.
    view.asItIs = clean && std::fabs(sum - 1) <= kSumTolerance;
    view.count = merged.size();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        view.joints[i] = merged[i].first;
        view.weights[i] = static_cast<float>(view.asItIs ? merged[i].second : merged[i].second / sum);
    }
    return view;
}

}  // namespace qmc
