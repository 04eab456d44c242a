// Reads a game mesh in its binary form (".wms"): little-endian Int32 and
// Float32 fields without gaps, counted strings of two bytes per character.
// Every count and string length is checked against the bytes that remain
// before anything is allocated, so a broken or hostile file fails cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"

namespace qmc {

// Reads the file at path. Progress lines go to feedback (the header, every
// count, every material field, "Done!"). Throws MeshError naming the file
// and the byte offset where it ends early or holds an impossible count.
MeshRecord readWMS(const std::string& path, Feedback& feedback);

// The file is streamed in blocks of about blockSize bytes; the result never
// depends on it (tests vary it to prove that).
MeshRecord readWMS(const std::string& path, Feedback& feedback, std::size_t blockSize);

// The arrays the caller does not keep (mesh_summary.h) are checked to be
// there and passed over: their bytes go through the one block buffer, and
// their counts are still said.
MeshRecord readWMS(const std::string& path, Feedback& feedback, MeshArrays arrays);

// The file read for its counts (MeshArrays::none).
MeshSummary summarizeWMS(const std::string& path, Feedback& feedback);

// The same on bytes already in memory; path names them in lines and errors.
MeshRecord readWMSBytes(std::string_view bytes, const std::string& path, Feedback& feedback);

}  // namespace qmc
