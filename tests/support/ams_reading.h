// One reading of .ams text as the tests that compare two ways of reading
// keep it: the mesh, the debug lines and the failure, so that a comparison
// covers all three.
#pragma once

#include <string>
#include <vector>

#include "formats/ams/ams_reader.h"
#include "model/mesh_error.h"
#include "support/recording_feedback.h"

namespace qmc::test {

struct AmsReading {
    MeshRecord mesh;
    std::vector<std::string> lines;
    std::string failure;  // the detail, when it failed
};

inline AmsReading readAmsRecorded(const std::string& text, const AmsReadOptions& options) {
    AmsReading r;
    RecordingFeedback feedback;
    try {
        r.mesh = readAMSText(text, "read.ams", feedback, options);
    } catch (const MeshError& e) {
        r.failure = e.detail();
    }
    r.lines = feedback.lines;
    return r;
}

}  // namespace qmc::test
