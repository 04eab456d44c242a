// The buffer of a glTF file the writer makes: a block per accessor, each
// made only as it is written. The JSON, which comes first in a file, needs
// only the blocks' sizes, so a mesh of a million triangles is never held
// twice in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/core/gltf_fingerprint.h"
#include "formats/gltf/core/gltf_library.h"

namespace qmc {

// The buffer as a list of blocks, one per accessor, in the model's
// accessors and bufferViews.
class Layout {
public:
    using Maker = std::function<void(std::string& out)>;  // appends the block's bytes

    explicit Layout(tinygltf::Model& model) : model_(model) {}

    int add(std::size_t count, int componentType, int type, int target, Maker make) {
        const std::size_t bytes = count * componentSize(componentType) * components(type);
        size_ = (size_ + 3) & ~std::size_t{3};
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = size_;
        view.byteLength = bytes;
        view.target = target;
        model_.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        model_.accessors.push_back(std::move(a));
        blocks_.push_back({size_, bytes, std::move(make), nullptr});
        size_ += bytes;
        return static_cast<int>(model_.accessors.size() - 1);
    }
    // An array that is written as it is, straight from where it lies.
    template <class T>
    int addArray(const std::vector<T>& values, int componentType, int type, int target = 0) {
        const std::size_t count = values.size() * sizeof(T) / (componentSize(componentType) * components(type));
        const int accessor = add(count, componentType, type, target, {});
        blocks_.back().direct = reinterpret_cast<const char*>(values.data());
        return accessor;
    }

    std::size_t size() const { return (size_ + 3) & ~std::size_t{3}; }

    // Makes and writes every block in order, the fingerprint taking in the
    // bytes of all but the last (the check, which is made from it).
    template <class Write>
    void stream(Write write, Fingerprint& fingerprint) {
        std::string made;
        std::size_t at = 0;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const Block& b = blocks_[i];
            write(std::string(b.offset - at, '\0'));
            if (!b.direct) {
                made.clear();
                b.make(made);
                if (made.size() != b.bytes) throw std::logic_error("a glTF block of the wrong size");
            }
            const std::string_view bytes = b.direct ? std::string_view(b.direct, b.bytes) : std::string_view(made);
            if (i + 1 < blocks_.size()) fingerprint.add(bytes.data(), bytes.size());
            write(bytes);
            at = b.offset + b.bytes;
        }
        write(std::string(size() - at, '\0'));
    }

private:
    struct Block {
        std::size_t offset;
        std::size_t bytes;
        Maker make;          // makes the bytes, or
        const char* direct;  // they are here already
    };
    static std::size_t componentSize(int componentType) {
        return componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
               : componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                                                         : 4;
    }
    static std::size_t components(int type) {
        return type == TINYGLTF_TYPE_SCALAR ? 1
               : type == TINYGLTF_TYPE_VEC2 ? 2
               : type == TINYGLTF_TYPE_VEC3 ? 3
               : type == TINYGLTF_TYPE_VEC4 ? 4
                                            : 16;
    }

    tinygltf::Model& model_;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
};

// A block's value as its bytes lie in memory: glTF's binary data is
// little-endian, as the reader's accessors also require.
template <class T>
void appendValue(std::string& out, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

}  // namespace qmc
