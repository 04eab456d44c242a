// Reads a Wavefront OBJ file (and the material libraries it names).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"
#include "runtime/work_sizes.h"

namespace qmc {

// Appends the file's vertices, texture vertices (as one new UV set), normals,
// triangles and, through "mtllib", materials to mesh. Face numbers are stored
// as the file gives them, less one (relative ones resolved). Throws
// LineLoadError when the OBJ file itself cannot be loaded, MeshError for a
// number beyond its field's range; a library that cannot be loaded is reported
// through feedback.message and the load goes on.
void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback);

// How readOBJ cuts the work: blocks of whole lines of about blockSize bytes,
// each parsed by two threads when it holds at least splitFrom bytes, the
// next block read meanwhile on a thread of its own when readAhead. The
// result never depends on them; tests vary them to prove it.
struct ObjReadOptions {
    std::size_t blockSize = kTextBlockBytes;
    std::size_t splitFrom = kObjTwoRunsFrom;
    bool readAhead = true;
};
// betweenPasses runs between the counting and the parsing pass: tests change
// the file there.
void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options,
             const std::function<void()>& betweenPasses = {});

}  // namespace qmc
