/*
 * Walks a run of whole lines in two matching ways: countObjElements tallies what each line makes
 * and parseObjRun writes it. For each line, both try the byte-shaped way first when shapedLines is
 * set, then classify the line.
 */
#include "formats/obj/obj_run.h"

#include "formats/common/line_cursor.h"
#include "formats/obj/obj_keywords.h"
#include "model/mesh_error.h"

namespace qmc {

ObjCounts countObjElements(std::string_view text, bool shapedLines) {
    ObjCounts counts;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        // nullptr means another shape with nothing counted, so the general way counts the line
        // once.
        const char* stop = shapedLines ? countShapedObjLine(p, end, counts) : nullptr;
        if (!stop) {
            stop = findLineEnd(p, end);
            countObjLine(classifyObjLine(std::string_view(p, static_cast<std::size_t>(stop - p))), counts);
        }
        p = pastLineEnd(stop, end);
    }
    return counts;
}

ObjRun parseObjRun(std::string_view text, const ObjRunTarget& target, bool shapedLines) {
    ObjRun run;
    const char* p = text.data();
    const char* const end = p + text.size();
    try {
        // Overflow stops the run early; settle then reports the counts as disagreeing.
        while (!run.overflow && p != end) {
            ++run.lines;
            const char* stop = shapedLines ? takeShapedObjLine(p, end, target, run) : nullptr;
            if (!stop) {
                stop = findLineEnd(p, end);
                parseObjLine(classifyObjLine(std::string_view(p, static_cast<std::size_t>(stop - p))), target, run);
            }
            p = pastLineEnd(stop, end);
        }
    } catch (const MeshError& e) {
        // run.lines already includes the failing line, giving its 1-based number within the run.
        run.failure.emplace(run.lines, e.detail());
    }
    return run;
}

}  // namespace qmc
