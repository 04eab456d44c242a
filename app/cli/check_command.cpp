#include "check_command.h"

#include <cstdio>

#include "console_feedback.h"
#include "model/mesh_record.h"
#include "operations/mesh_check.h"
#include "operations/mesh_files.h"

namespace qmc::cli {

int checkFiles(const std::vector<std::string>& files, const FileLoop& forEachFile) {
    bool clean = true;
    const int status = forEachFile(files, [&](const std::string& file) {
        if (files.size() > 1) std::printf("%s\n", file.c_str());
        // Quiet as in "info": no debug lines, but a message about the file (an
        // unreadable material library) still shows.
        ConsoleFeedback quiet(true);
        const MeshRecord mesh = readAnyMeshFile(file, quiet);
        const std::vector<MeshFinding> findings = checkMesh(mesh);
        for (const std::string& line : findingLines(findings)) std::printf("%s\n", line.c_str());
        if (findings.empty()) std::printf("no findings\n");
        clean = clean && findings.empty();
    });
    return status == 0 && clean ? 0 : 1;
}

}  // namespace qmc::cli
