// Reads a Wavefront OBJ file (and the material libraries it names).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "formats/obj/obj_run.h"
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

// Reads the file as readOBJ does (the same messages, materials, libraries
// and failures) but keeps none of its elements: mesh's positions, UV
// entries, normals and triangles stay as they were (a UV set is still
// added). Returns what the file made. A big file then costs the memory of
// a few blocks, not of its mesh. It reads the file once, a block counted
// and parsed in turn: a failure to read a later block (a disk error) comes
// after what earlier blocks say or fail with, and a file changed while it
// is read is not noticed as such.
ObjCounts countOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback);
ObjCounts countOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options);

}  // namespace qmc
