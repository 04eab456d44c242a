// Checked views of glTF accessors (see gltf_accessor.h): every bound is
// tested before the first element is read.
#include "formats/gltf/core/gltf_accessor.h"

#include <algorithm>
#include <bit>

#include "model/mesh_error.h"

namespace qmc {

// glTF's binary data is little-endian; elements are copied as they are.
static_assert(std::endian::native == std::endian::little);

namespace {

// Components in one element of a TINYGLTF_TYPE_* type, with the matrices counting every entry
// (MAT3 is 9). 0 marks a type that the constructor rejects as unknown.
int componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    case TINYGLTF_TYPE_MAT2:
        return 4;
    case TINYGLTF_TYPE_MAT3:
        return 9;
    case TINYGLTF_TYPE_MAT4:
        return 16;
    default:
        return 0;
    }
}

// Used only inside messages; the fallback is worded to fit the sentence "is X; it must be Y".
const char* typeName(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    case TINYGLTF_TYPE_MAT2:
        return "MAT2";
    case TINYGLTF_TYPE_MAT3:
        return "MAT3";
    case TINYGLTF_TYPE_MAT4:
        return "MAT4";
    default:
        return "of no known type";
    }
}

// Bytes per component. INT is not listed, so it gets 0, and the constructor rejects an INT
// accessor even when allowed includes it.
std::size_t componentSize(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Names every component type whose bit is in allowed, in the order of the library's codes, joined
// by ", ": kIndexTypes gives "UNSIGNED_BYTE, UNSIGNED_SHORT, UNSIGNED_INT".
std::string allowedNames(unsigned allowed) {
    std::string names;
    for (int t = TINYGLTF_COMPONENT_TYPE_BYTE; t <= TINYGLTF_COMPONENT_TYPE_FLOAT; ++t)
        if (allowed & componentBit(t)) names += (names.empty() ? "" : ", ") + componentTypeName(t);
    return names;
}

}  // namespace

std::string componentTypeName(int componentType) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        return "BYTE";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return "UNSIGNED_BYTE";
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return "SHORT";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return "UNSIGNED_SHORT";
    case TINYGLTF_COMPONENT_TYPE_INT:
        return "INT";
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return "UNSIGNED_INT";
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return "FLOAT";
    default:
        return std::to_string(componentType);
    }
}

std::string accessorWhat(int index, const std::string& role) {
    return "accessor " + std::to_string(index) + " (" + role + ")";
}

// The checks run from the accessor out to its bufferView and then its buffer, each relying on the
// ones before it. data_ is set only after all of them pass, so a constructed view never points
// outside its buffer.
AccessorView::AccessorView(const GltfData& data, int index, int type, unsigned allowed, const std::string& role)
    : index_(index) {
    const tinygltf::Model& model = data.model;
    const std::string what = accessorWhat(index, role);
    // fail always throws, so each step after a test can rely on what that test checked.
    auto fail = [&](const std::string& detail) { throw MeshError(data.path, what + " " + detail); };
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        fail("does not exist (the file has " + std::to_string(model.accessors.size()) + " accessors)");
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    // With kAnyType the accessor's own type is taken, so the type comparison below passes and only
    // an unknown type is refused.
    if (type < 0) type = a.type;
    if (componentCount(a.type) == 0) fail("has no known type");
    if (a.type != type) fail(std::string("is ") + typeName(a.type) + "; it must be " + typeName(type));
    if ((componentBit(a.componentType) & allowed) == 0 || componentSize(a.componentType) == 0)
        fail("has components of type " + componentTypeName(a.componentType) + "; it must be one of " +
             allowedNames(allowed));
    if (a.sparse.isSparse) fail("is sparse, which this program does not read");
    if (a.bufferView < 0) fail("has no bufferView, so no data");
    if (static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
        fail("names bufferView " + std::to_string(a.bufferView) + ", which does not exist (the file has " +
             std::to_string(model.bufferViews.size()) + ")");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::string viewWhat = "bufferView " + std::to_string(a.bufferView);
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= data.buffers.size())
        fail("uses " + viewWhat + ", whose buffer " + std::to_string(view.buffer) + " does not exist (the file has " +
             std::to_string(data.buffers.size()) + ")");
    const std::string_view buffer = data.buffers[static_cast<std::size_t>(view.buffer)];
    // byteOffset is tested within the buffer first, then byteLength within what is left, so no sum
    // can wrap: in a 10-byte buffer, offset 8 with length 4 fails as 4 > 2.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        fail("uses " + viewWhat + ", which reaches past the end of buffer " + std::to_string(view.buffer) + " (bytes " +
             std::to_string(view.byteOffset) + " + " + std::to_string(view.byteLength) + " of " +
             std::to_string(buffer.size()) + ")");

    components_ = componentCount(type);
    componentType_ = a.componentType;
    normalized_ = a.normalized;
    componentBytes_ = componentSize(a.componentType);
    elementSize_ = componentBytes_ * static_cast<std::size_t>(components_);
    // A byteStride of 0 means the elements are packed one after another.
    stride_ = view.byteStride != 0 ? view.byteStride : elementSize_;
    count_ = a.count;
    if (stride_ < elementSize_)
        fail("uses " + viewWhat + ", whose byteStride " + std::to_string(stride_) + " is smaller than an element (" +
             std::to_string(elementSize_) + " bytes)");
    // Besides refusing an empty accessor, this keeps count_ - 1 in the fit test and in span() from
    // wrapping.
    if (count_ == 0) fail("has no elements");
    const std::size_t room = view.byteLength;
    // The last element starts at byteOffset + (count - 1) * stride and needs elementSize bytes;
    // dividing instead of multiplying keeps a huge count from overflowing. With 100 bytes, offset
    // 4, element 12 and stride 16: (100 - 4 - 12) / 16 = 5, so at most 6 elements fit, the sixth
    // ending at byte 96.
    const bool fits = a.byteOffset <= room && room - a.byteOffset >= elementSize_ &&
                      count_ - 1 <= (room - a.byteOffset - elementSize_) / stride_;
    if (!fits)
        fail("claims " + std::to_string(count_) + " elements from byte " + std::to_string(a.byteOffset) + " of " +
             viewWhat + ", which holds " + std::to_string(room) + " bytes");
    // data_ points into the bytes that data.buffers refers to; the view does not own them, so they
    // must outlive it.
    data_ = reinterpret_cast<const unsigned char*>(buffer.data()) + view.byteOffset + a.byteOffset;
}

// Only FLOAT accessors are looked at; the integer component types have no non-finite values.
std::size_t AccessorView::firstNonFinite() const {
    if (componentType_ != TINYGLTF_COMPONENT_TYPE_FLOAT) return kAllFinite;
    auto nonFinite = [](const unsigned char* p) {
        uint32_t bits;
        std::memcpy(&bits, p, 4);
        return (~bits & 0x7F800000u) == 0;  // the exponent of NaN and the infinities
    };
    // Packed, the components are consecutive four-byte words, and word k belongs to element k /
    // components: in a VEC3, word 7 is in element 2.
    if (stride_ == elementSize_) {
        // Packed (as every attribute an editor writes): the words are looked
        // at in blocks without a branch each, and only a block that holds
        // one is looked through again.
        constexpr std::size_t kBlock = 256;
        const std::size_t words = count_ * static_cast<std::size_t>(components_);
        for (std::size_t from = 0; from < words; from += kBlock) {
            const std::size_t to = std::min(words, from + kBlock);
            bool any = false;
            for (std::size_t k = from; k < to; ++k) any |= nonFinite(data_ + 4 * k);
            if (!any) continue;
            // This rescan needs no bound: the block holds a non-finite word, so the loop returns
            // before passing the block's end.
            for (std::size_t k = from;; ++k)
                if (nonFinite(data_ + 4 * k)) return k / static_cast<std::size_t>(components_);
        }
        return kAllFinite;
    }
    // With a stride, the gaps between elements are skipped, and each element's components are read
    // four bytes apart.
    for (std::size_t i = 0; i < count_; ++i)
        for (int c = 0; c < components_; ++c)
            if (nonFinite(at(i) + 4 * static_cast<std::size_t>(c))) return i;
    return kAllFinite;
}

// Packed elements are one run of bytes and go in with one add. Fingerprint gives the same value
// however the bytes are cut into calls, so the element-by-element path gives the same value for
// the same element bytes.
void AccessorView::addTo(Fingerprint& fingerprint) const {
    if (stride_ == elementSize_) {
        fingerprint.add(data_, count_ * elementSize_);
        return;
    }
    for (std::size_t i = 0; i < count_; ++i) fingerprint.add(at(i), elementSize_);
}

}  // namespace qmc
