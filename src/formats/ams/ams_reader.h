// Reads a game mesh in its brace-structured text form (".ams"). Everything
// the form carries is kept (class names, flags, blend factors, texture
// offsets and repeats, smoothing groups), so that writing what was read
// gives the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Reads the file at path into a new record. Progress lines (the mesh name,
// "Adding Material N", echoed material key lines, the two count lines) go
// to feedback. Throws MeshError naming the file and line on failure.
MeshRecord readAMS(const std::string& path, Feedback& feedback);

// The same on text already in memory; path names it in lines and errors.
MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback);

}  // namespace qmc
