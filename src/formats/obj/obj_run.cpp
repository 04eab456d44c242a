#include "formats/obj/obj_run.h"

#include "formats/common/line_cursor.h"
#include "formats/obj/obj_keywords.h"
#include "model/mesh_error.h"

namespace qmc {

ObjCounts countObjElements(std::string_view text) {
    ObjCounts counts;
    LineCursor lines(text);
    std::string_view line;
    while (lines.next(line)) countObjLine(classifyObjLine(line), counts);
    return counts;
}

ObjRun parseObjRun(std::string_view text, const ObjRunTarget& target) {
    ObjRun run;
    LineCursor lines(text);
    std::string_view line;
    try {
        while (!run.overflow && lines.next(line)) {
            ++run.lines;
            parseObjLine(classifyObjLine(line), target, run);
        }
    } catch (const MeshError& e) {
        run.failure.emplace(run.lines, e.detail());
    }
    return run;
}

}  // namespace qmc
