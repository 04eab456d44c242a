// The glTF library (tinygltf) as the core uses it: its data model, its JSON
// reading into that model and its JSON writing out of it. Include it
// through this header only, so that every file sees the same settings.
//
// It never decodes or encodes images (the game keeps textures as files of
// its own; a glTF file only names them), and it never opens a file: the
// callers hand it text and take its text, so that every read still goes
// through the shared opener and every write through AtomicFile.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
