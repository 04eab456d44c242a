// "check": looks game meshes, OBJ and glTF files over for what the game may choke
// on (see operations/mesh_check.h) and prints what it finds.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmc::cli {

// The command line's loop over its files: runs the job for each, reports a
// file whose job throws as "quorvex-mesh: FILE: reason" on stderr and goes
// on; returns 1 when any job threw, else 0.
using FileLoop = std::function<int(const std::vector<std::string>&, const std::function<void(const std::string&)>&)>;

// Reads each file like "info" (readAnyMeshFile) and prints one line per finding, or "no findings"; with
// several files, each file's lines follow a line with its name. Returns the
// exit status: 0 when every file was read and has no findings, else 1.
int checkFiles(const std::vector<std::string>& files, const FileLoop& forEachFile);

}  // namespace qmc::cli
