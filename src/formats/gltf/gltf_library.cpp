// The one place the glTF library's implementation is compiled.
#define TINYGLTF_IMPLEMENTATION
#include "formats/gltf/gltf_library.h"
