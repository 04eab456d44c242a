/*
 * Sets a library material's class name, blend modes and repeats; its other fields keep Material's
 * zero defaults.
 */
#include "model/mesh_record.h"

namespace qmc {

Material makeLibraryMaterial(std::string name) {
    Material m;
    m.name = std::move(name);
    m.className = "Tarvokine::Material";
    m.srcBlend = 4;
    m.dstBlend = 5;
    m.uRepeat = 1;
    m.vRepeat = 1;
    return m;
}

}  // namespace qmc
