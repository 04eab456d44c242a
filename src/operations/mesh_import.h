// The way back from a 3D editor: an exchange file (OBJ, glTF) becomes a game
// mesh. Five steps, always in this order: read the file (a fresh record,
// all or nothing), take over what the editor does not keep (bones and
// radiosity from a game mesh, or the game fields of the materials), scale a
// copy, make sure the output is none of the inputs, write the text form.
// The command line runs them all at once (importToAMS); the desktop program
// runs the read (loadMeshFile), its take-over buttons and "Convert"
// (saveAsAMS) one by one.
#pragma once

#include <string>
#include <vector>

#include "formats/common/atomic_file.h"
#include "formats/format_table.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/scale.h"
#include "model/texture_image.h"

namespace qmc {

// Reads an exchange file by format's reader into a fresh record that
// replaces currentMesh once complete, then sends the five count lines.
// materialsFrom, when given, is a game mesh read first, which fills in what
// the file lacks where the format can tell (glTF: the game fields of its
// materials, the numbers of its joints). Returns every file read (the file,
// its buffer files, materialsFrom), so that the caller never writes over one.
// textures, when given, gets (with currentMesh) the pictures the file holds
// for its materials, for "Convert" to write beside the game mesh.
std::vector<std::string> loadMeshFile(const MeshFormat& format, const std::string& path, MeshRecord& currentMesh,
                                      Feedback& feedback, const std::string& materialsFrom = {},
                                      TextureImages* textures = nullptr);

// The same with the format the name says; throws MeshError for a name that
// is no exchange format's.
std::vector<std::string> loadMeshFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom = {}, TextureImages* textures = nullptr);

struct ImportRequest {
    std::string input{};                  // the exchange file
    FileFormat format = FileFormat::obj;  // what input must be named as
    Scale scale{};                        // the import percentage
    // Game meshes to take over from, or empty.
    std::string bonesFrom{};
    std::string radiosityFrom{};
    std::string materialsFrom{};
    std::string output{};  // empty: the ".ams" beside input
    Replaced replaced = Replaced::discard;
};

// All five steps for one file, the pictures inside the file written into
// the game's texture folder with the mesh (operations/texture_files.h).
// Throws MeshError when input is not named as its format, an output would
// write over an input, a take-over source has nothing to take over, or a
// step fails; then nothing is written. Returns the path written.
std::string importToAMS(const ImportRequest& request, Feedback& feedback);

}  // namespace qmc
