// The one place the glTF library's implementation is compiled.
#define TINYGLTF_IMPLEMENTATION
#include "formats/gltf/core/gltf_library.h"
