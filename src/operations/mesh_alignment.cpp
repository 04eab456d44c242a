#include "operations/mesh_alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/number_text.h"

namespace qmc {
namespace {

struct Box {
    double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};

    // 0 for a box around nothing or around one point, and for no box.
    double diagonal() const {
        double sum = 0;
        for (int k = 0; k < 3; ++k) {
            if (!(high[k] >= low[k])) return 0;
            sum += (high[k] - low[k]) * (high[k] - low[k]);
        }
        return std::sqrt(sum);
    }
};

Box boxAround(const std::vector<Vector3>& positions) {
    Box box;
    for (const Vector3& v : positions) {
        const double at[3] = {v.x, v.y, v.z};
        if (!std::isfinite(at[0]) || !std::isfinite(at[1]) || !std::isfinite(at[2])) continue;
        for (int k = 0; k < 3; ++k) {
            box.low[k] = std::min(box.low[k], at[k]);
            box.high[k] = std::max(box.high[k], at[k]);
        }
    }
    return box;
}

// "2.5", "100": enough to recognise a factor, not more.
std::string factorText(double factor) {
    return doubleText(factor < 10 ? std::round(factor * 10) / 10 : std::round(factor));
}

}  // namespace

std::optional<std::string> alignmentWarning(const std::vector<Vector3>& source, const std::vector<Vector3>& target,
                                            const Scale& importScale) {
    const Box sourceBox = boxAround(source), targetBox = boxAround(target);
    const double sourceSize = sourceBox.diagonal(), targetSize = targetBox.diagonal();
    if (sourceSize == 0 || targetSize == 0) return std::nullopt;
    const std::string cause = "check the import percentage (now " + importScale.text() + ")";
    if (targetSize > 2 * sourceSize)
        return "The edited mesh is " + factorText(targetSize / sourceSize) +
               " times the size of the bone source: " + cause + ".";
    if (2 * targetSize < sourceSize)
        return "The edited mesh is " + factorText(sourceSize / targetSize) +
               " times smaller than the bone source: " + cause + ".";
    // Overlap: the part of the smaller box (by diagonal) that lies inside the
    // larger one, by volume; along a side where the smaller box is flat (a
    // flat mesh), it is wholly in or wholly out. Two meshes side by side
    // overlap by 0, however large the side they share.
    const Box& smaller = targetSize < sourceSize ? targetBox : sourceBox;
    const Box& larger = targetSize < sourceSize ? sourceBox : targetBox;
    double overlap = 1;
    for (int k = 0; k < 3; ++k) {
        const double common = std::min(smaller.high[k], larger.high[k]) - std::max(smaller.low[k], larger.low[k]);
        const double extent = smaller.high[k] - smaller.low[k];
        overlap *= common < 0 ? 0 : extent == 0 ? 1 : common / extent;
    }
    if (overlap == 0)
        return "The edited mesh and the bone source do not overlap: " + cause +
               ", or whether the edited mesh was moved.";
    if (overlap < 0.5)
        return "The edited mesh and the bone source overlap by only " +
               intText(std::max(1L, std::lround(overlap * 100))) + "%: " + cause +
               ", or whether the edited mesh was moved.";
    return std::nullopt;
}

}  // namespace qmc
