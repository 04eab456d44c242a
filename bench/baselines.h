// Other OBJ loaders, measured on the same generated files for comparison.
// Each returns the number of triangles it loaded (so the work is not elided).
#pragma once

#include <cstddef>
#include <string>

namespace qmc::bench {

std::size_t loadWithTinyobj(const std::string& objPath);
std::size_t loadWithAssimp(const std::string& objPath);

}  // namespace qmc::bench
