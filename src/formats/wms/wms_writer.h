// Writes a game mesh in its binary form (".wms"): what readWMS reads, field
// for field, so that reading what was written gives the mesh back.
//
// What the binary form holds and the mesh may not fit:
//   - every count and string length is an Int32;
//   - a texture is stored as a bare name, which the reader wraps in
//     "..\texture\NAME.png": a texture kept in that form, or a bare map
//     name (no folder, no extension; empty for none), can be stored, any
//     other path cannot;
//   - a texture vertex holds u and v only, no w.
// Each string is written with its own length. The mesh's length fields
// (classNameLength and the like) only record what a reader saw: the text
// form leaves them 0 and no editor keeps them up to date, so they are not
// written and not checked.
// A mesh that does not fit is refused before anything is written, naming
// what does not fit; nothing is dropped or cut short.
//
// Characters are stored in two bytes, the mesh's byte low and 0 high: the
// reader keeps the low byte, so any byte of a name comes back, control
// bytes included (the binary form has no lines to break).
//
// The text form has no header text; a mesh without one gets the game's
// ("Tarvokine::MVFMesh"), so that a text mesh becomes a binary one the game
// takes. It is the one value the writer supplies.
#pragma once

#include <string>
#include <string_view>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// The header text of the game's meshes.
inline constexpr std::string_view kGameMeshClassName = "Tarvokine::MVFMesh";

// Throws MeshError naming path and the first thing in mesh that the binary
// form cannot hold.
void checkWritableWMS(const MeshRecord& mesh, const std::string& path);

// Writes mesh to path (replacing it only once the new file is complete),
// then sends the message "<path> written". Throws MeshError on failure,
// leaving an existing file at path unchanged.
void writeWMS(const std::string& path, const MeshRecord& mesh, Feedback& feedback,
              Replaced replaced = Replaced::discard);

// The bytes writeWMS writes, in memory; path names the mesh in failures.
std::string wmsBytes(const MeshRecord& mesh, const std::string& path);

}  // namespace qmc
