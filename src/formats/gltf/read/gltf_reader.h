// Reads a glTF 2.0 file (".glb", or ".gltf" with its buffers) into a game
// mesh: every mesh its scene places, where the scene shows it at rest, with
// the joints of all skins as its bones; its materials.
//
// Reading goes down the layers once: the scene's meshes (gltf_scene.h),
// what the game keeps in their extras (core/gltf_record.h), then a file as
// to-gltf wrote it gives the game mesh back exactly (gltf_exact.h), and a
// file from an editor is rebuilt from its content (gltf_rebuild.h), its
// joints numbered by name against the bone numbers recorded at export
// (gltf_bones.h), and follows the original where one is given
// (gltf_guided.h); last, the materials, their game fields taken from their
// extras (core/gltf_materials.h). Below them all, the shared core: checked
// accessors, the record and text.
#pragma once

#include "formats/gltf/read/gltf_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// original: the game mesh given as the source of material fields (or
// nullptr). Its material of the same name fills in the game fields a
// material's extras lack, and its bone names number the joints when the
// file records none; without a record of the game's numbers, material
// numbers follow its materials by name, and a rebuilt mesh takes its order
// and numbers where the file still holds what it held. What the game mesh cannot take
// (morph targets, animations, cameras, lights, vertex colours, lines) is
// named in one warning each. Throws MeshError naming the file for input that is
// not a usable glTF mesh.
//
// A file is read once: the pages of the buffers the mesh alone reads go
// back to the system as the reading passes them (gltf_spent_bytes.h), so a
// second reading would find zeros there. Images stay for embeddedTextures.
MeshRecord readGLTF(const GltfFile& file, const MeshRecord* original, Feedback& feedback);

}  // namespace qmc
