// Whether a mesh that takes its bone weights over from another lines up with
// it. The take-over gives every vertex the weights of the nearest source
// vertex however far that is, so a mesh at the wrong size or place still gets
// weights, only not the ones meant; the usual cause is the import percentage.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/mesh_record.h"
#include "model/scale.h"

namespace qmc {

// A one-line warning for the modder when the box around target's finite
// positions is less than half or more than twice the size (its diagonal) of
// the box around source's, or when the two boxes overlap by less than half;
// nothing when they line up, or when either has no size (no finite positions,
// or all at one point). importScale is the scale target was brought to,
// its text as given (e.g. "100") named in the warning as the likely cause.
std::optional<std::string> alignmentWarning(const std::vector<Vector3>& source, const std::vector<Vector3>& target,
                                            const Scale& importScale);

}  // namespace qmc
