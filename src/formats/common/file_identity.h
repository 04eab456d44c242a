// Whether two names lead to the same file: the same file on disk, however
// it is spelt ("./a.ams", "a.ams", a link to it). A command must never
// write over one of its own inputs, which it reads before it writes.
#pragma once

#include <initializer_list>
#include <string>

namespace qmc {

// True when both names exist and lead to the same file (links followed).
bool sameFile(const std::string& a, const std::string& b);

// Throws MeshError naming output when it leads to one of inputs (empty
// names are skipped).
void refuseToOverwriteInput(const std::string& output, std::initializer_list<std::string> inputs);

}  // namespace qmc
