#include "check_command.h"

#include <vector>

#include "model/mesh_record.h"
#include "operations/mesh_check.h"
#include "operations/mesh_files.h"

namespace qmc::cli {

bool checkFile(const std::string& file, Output& output, bool sharesCores) {
    // Quiet as in "info": no debug lines, but a message about the file (an
    // unreadable material library) still shows.
    ConsoleFeedback quiet(output, true, sharesCores);
    const MeshRecord mesh = readAnyMeshFile(file, quiet);
    const std::vector<MeshFinding> findings = checkMesh(mesh);
    for (const std::string& line : findingLines(findings)) output.line(line);
    if (findings.empty()) output.line("no findings");
    return findings.empty();
}

}  // namespace qmc::cli
