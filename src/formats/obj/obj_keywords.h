// What an OBJ line means, in one place for both passes of the reader: which
// keyword it has (classifyObjLine), what it makes (countObjLine: the first
// pass, no number parsed) and what it writes (parseObjLine: the second
// pass). Adding a keyword is an edit of this file and obj_keywords.cpp:
// its ObjKeyword, its entry in the keyword table, its count and its parse
// rule; one that makes a new kind of element adds that kind and its array
// in obj_run.h as well, and the reader follows (docs/architecture.md shows
// both). The lines that fill big files also have a way straight from their
// bytes (obj_line_shapes.h) that means the same as the general one; a new
// keyword needs none.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/obj/obj_run.h"

namespace qmc {

enum class ObjKeyword : uint8_t {
    ignored,          // every keyword the game has no use for, and blank lines
    position,         // v x y z
    textureVertex,    // vt u v
    normal,           // vn x y z
    face,             // f corner corner corner ...
    useMaterial,      // usemtl NAME (the rest of the line)
    materialLibrary,  // mtllib FILE... (the rest of the line)
};

struct ObjLine {
    ObjKeyword keyword = ObjKeyword::ignored;
    std::string_view rest;  // the line after its keyword, blanks included
};

// Lines may be indented; keywords match in any letter case.
ObjLine classifyObjLine(std::string_view line);

// Adds what the line makes: one element for a "v", "vt" or "vn" line, one
// triangle per corner past the second for an "f" line.
void countObjLine(const ObjLine& line, ObjCounts& counts);

// Writes what the line makes into target and run. Throws MeshError (its
// detail says what is wrong) for a number beyond its field's range; sets
// run.overflow instead of writing past the room counted for the run.
void parseObjLine(const ObjLine& line, const ObjRunTarget& target, ObjRun& run);

// The same two for the line that starts at p, when it has one of the shapes
// of obj_line_shapes.h: they return where the line ends (its CR or LF, or
// end), or, once run.overflow is set, where the parse stopped. They return
// nullptr, with nothing counted or claimed, for a line of any other shape,
// which the general way above then takes. They never throw.
const char* countShapedObjLine(const char* p, const char* end, ObjCounts& counts);
const char* takeShapedObjLine(const char* p, const char* end, const ObjRunTarget& target, ObjRun& run);

}  // namespace qmc
