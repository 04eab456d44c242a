// Reading the elements of a glTF accessor, checked first: the library takes
// the numbers of an accessor and its bufferView as they are written, so a
// hostile file may claim a million elements in a buffer of ten bytes, or a
// bufferView past the end of its buffer. An AccessorView exists only once
// every element it hands out lies inside the bytes that were read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/core/gltf_fingerprint.h"
#include "formats/gltf/core/gltf_library.h"

namespace qmc {

// A glTF file as the readers see it: the library's model of its JSON and
// the bytes of each of its buffers (buffers[i] holds buffer i).
struct GltfData {
    const tinygltf::Model& model;
    const std::vector<std::string_view>& buffers;
    const std::string& path;  // the file messages name
};

// Bit masks of component types, for AccessorView's allowed set.
inline constexpr unsigned componentBit(int componentType) {
    return componentType >= TINYGLTF_COMPONENT_TYPE_BYTE && componentType <= TINYGLTF_COMPONENT_TYPE_FLOAT
               ? 1u << (componentType - TINYGLTF_COMPONENT_TYPE_BYTE)
               : 0u;
}
inline constexpr unsigned kFloatOnly = componentBit(TINYGLTF_COMPONENT_TYPE_FLOAT);
inline constexpr unsigned kUintOnly = componentBit(TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
inline constexpr unsigned kIndexTypes = componentBit(TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) |
                                        componentBit(TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) | kUintOnly;
inline constexpr unsigned kJointTypes =
    componentBit(TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) | componentBit(TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
inline constexpr unsigned kWeightTypes = kFloatOnly | kJointTypes;
// Positions, normals and texture coordinates: floats, or the small
// integers mesh quantisation allows.
inline constexpr unsigned kVertexValueTypes =
    kFloatOnly | kJointTypes | componentBit(TINYGLTF_COMPONENT_TYPE_BYTE) | componentBit(TINYGLTF_COMPONENT_TYPE_SHORT);

inline constexpr int kAnyType = -1;
inline constexpr unsigned kAnyComponents = ~0u;

class AccessorView {
public:
    // Throws MeshError naming data.path, the accessor and role ("POSITION of
    // primitive 1 of mesh \"Body\"") when the accessor does not exist, is
    // not of type `type` (TINYGLTF_TYPE_*; kAnyType takes what it is) with a
    // component type in `allowed`, is sparse, has no bufferView, or reaches past its
    // bufferView or its buffer.
    AccessorView(const GltfData& data, int index, int type, unsigned allowed, const std::string& role);

    std::size_t count() const { return count_; }
    int components() const { return components_; }
    int componentType() const { return componentType_; }
    int index() const { return index_; }

    // Component c of element i as a number: a normalised integer as the
    // fraction it stands for, any other integer as itself. (Always inlined:
    // a rebuild asks for some twenty of them per vertex, and GCC would call
    // them out of line.)
    [[gnu::always_inline]] float real(std::size_t i, int c) const {
        const unsigned char* p = at(i) + componentBytes_ * static_cast<std::size_t>(c);
        switch (componentType_) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized_ ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(*p);
            return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
        }
        default:
            return static_cast<float>(whole(i, c));
        }
    }
    // Component c of element i of an integer accessor.
    [[gnu::always_inline]] uint32_t whole(std::size_t i, int c) const {
        const unsigned char* p = at(i) + componentBytes_ * static_cast<std::size_t>(c);
        switch (componentType_) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        }
    }

    // Element i as four-byte values (float or uint32 components only), into
    // out[0 .. components()).
    template <class T>
    void copyElement(std::size_t i, T* out) const {
        std::memcpy(out, at(i), sizeof(T) * static_cast<std::size_t>(components_));
    }

    // The first element with a component that is NaN or infinite, or
    // kAllFinite (always so for integer components).
    static constexpr std::size_t kAllFinite = SIZE_MAX;
    std::size_t firstNonFinite() const;

    // Adds the bytes of every element, in order (not the gaps of a stride).
    void addTo(Fingerprint& fingerprint) const;

    // The bytes from the first element to the end of the last.
    const unsigned char* begin() const { return data_; }
    std::size_t span() const { return (count_ - 1) * stride_ + elementSize_; }

private:
    const unsigned char* at(std::size_t i) const { return data_ + i * stride_; }

    const unsigned char* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t stride_ = 0;
    std::size_t elementSize_ = 0;
    std::size_t componentBytes_ = 0;
    int components_ = 0;
    int componentType_ = 0;
    bool normalized_ = false;
    int index_ = -1;
};

// "FLOAT", "UNSIGNED_SHORT", ... or the number itself.
std::string componentTypeName(int componentType);

// The message prefix for accessor `index` in `role`.
std::string accessorWhat(int index, const std::string& role);

}  // namespace qmc
