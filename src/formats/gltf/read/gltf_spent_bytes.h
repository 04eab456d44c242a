// Giving the pages of a glTF file's buffers back to the system once a
// reader has read them for the last time. A large mesh's attributes are
// spent once its arrays are filled, while the triangles still to come are
// the largest part of the game mesh: without this, the peak holds both.
//
// Pages given back read as zeros, so only bufferViews nothing else can read
// are ever given back: every accessor on the view is an attribute or the
// indices of a primitive (none belongs to a skin, an animation, a morph
// target or anything the file's extras name), no image lies in it, no
// accessor on it is sparse, and no other view shares its bytes. That the
// read was the last one of the view is the caller's to know.
#pragma once

#include <vector>

#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/read/gltf_scene.h"

namespace qmc {

class SpentBytes {
public:
    explicit SpentBytes(const GltfData& data);

    // Whether the pages of the accessor's bufferView may be given back.
    bool mayGiveBack(int accessor) const;
    // Gives back the whole pages inside the accessor's bufferView when it
    // may; nothing otherwise. The caller has read the view for the last time.
    void giveBack(int accessor) const;

private:
    const GltfData& data_;
    std::vector<bool> free_;  // per bufferView: nothing but primitives reads it
};

// When a rebuild of the instances' primitives reads each bufferView for the
// last time: primitive k (counting those of every instance in turn) reads
// its attributes at 2k and its indices at 2k + 1.
class LastReads {
public:
    LastReads(const GltfData& data, const std::vector<MeshInstance>& instances);

    // Gives back the views of the primitive's accessors that are read for
    // the last time at `time`, as far as SpentBytes lets.
    void after(const tinygltf::Primitive& prim, std::size_t time) const;

    // How many primitives the rebuild takes.
    std::size_t steps() const { return steps_; }

    const std::vector<tinygltf::Primitive>& primitivesOf(const MeshInstance& instance) const {
        return data_.model.meshes[static_cast<std::size_t>(instance.mesh)].primitives;
    }

private:
    int viewOf(int accessor) const;
    void read(int accessor, std::size_t time);
    void giveBackAt(int accessor, std::size_t time) const;

    const GltfData& data_;
    SpentBytes spent_;
    std::size_t steps_ = 0;
    std::vector<std::size_t> last_;  // per bufferView; SIZE_MAX when the rebuild never reads it
};

}  // namespace qmc
