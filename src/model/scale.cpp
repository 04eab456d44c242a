/*
 * Keeps a percentage as text, double and Float32 factor, and scales a mesh's positions in place
 * with it. checkScale runs before scalePositions: it throws when the percentage or a scaled
 * coordinate is not finite, and warns when a zero factor would flatten a mesh that has positions.
 */
#include "model/scale.h"

#include <algorithm>
#include <cmath>

#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/number_text.h"

namespace qmc {

Scale::Scale(std::string_view percentText)
    : text_(percentText),
      percent_(parseNumber(percentText)),
      factor_(static_cast<float>(percent_ / 100.0)),
      leaves_(percentText == "100") {}

void scalePositions(MeshRecord& mesh, const Scale& scale) {
    if (scale.leavesPositions()) return;
    const float factor = scale.factor();
    for (Vector3& v : mesh.positionVertices) {
        v.x *= factor;
        v.y *= factor;
        v.z *= factor;
    }
}

void checkScale(const MeshRecord& mesh, const Scale& scale, const std::string& path, Feedback& feedback) {
    if (scale.leavesPositions()) return;
    const float factor = scale.factor();
    if (!std::isfinite(scale.percent()) || !std::isfinite(factor))
        throw MeshError(path, "the percentage " + excerpt(scale.text()) + " is too large");
    // Coordinates that are already infinite or NaN are skipped, so only a finite coordinate that
    // scaling would make infinite fails the check.
    float largest = 0;
    for (const Vector3& v : mesh.positionVertices)
        for (const float c : {v.x, v.y, v.z})
            if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
    // The largest magnitude overflows exactly when some coordinate would. For example, a
    // coordinate of 1e30 with a factor of 1e10 gives infinity.
    if (std::isinf(largest * std::fabs(factor)))
        throw MeshError(path, "the percentage " + excerpt(scale.text()) + " makes the coordinate " +
                                  floatText(largest) + " too large for its field");
    if (factor == 0 && !mesh.positionVertices.empty())
        feedback.warning("the percentage \"" + excerpt(scale.text()) + "\" is 0 as a number: every position becomes 0");
}

}  // namespace qmc
