// Which bufferViews only primitives read, and giving their pages back (see
// gltf_spent_bytes.h).
#include "formats/gltf/read/gltf_spent_bytes.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qmc {
namespace {

// Ordered so that std::max keeps the strongest use: an accessor read both by a primitive and by a
// skin counts as other.
enum class Use : uint8_t { none, primitive, other };

}  // namespace

SpentBytes::SpentBytes(const GltfData& data) : data_(data) {
    const tinygltf::Model& model = data.model;
    const std::size_t views = model.bufferViews.size(), accessors = model.accessors.size();
    std::vector<Use> use(accessors, Use::none);
    auto mark = [&](int accessor, Use how) {
        // The -1 of a primitive without indices, and any index out of range, mark nothing.
        if (accessor < 0 || static_cast<std::size_t>(accessor) >= accessors) return;
        Use& u = use[static_cast<std::size_t>(accessor)];
        u = std::max(u, how);
    };
    for (const tinygltf::Mesh& mesh : model.meshes)
        for (const tinygltf::Primitive& prim : mesh.primitives) {
            for (const auto& [name, index] : prim.attributes) mark(index, Use::primitive);
            mark(prim.indices, Use::primitive);
            // Morph target accessors hang under a primitive, but they count as other, so their
            // views stay.
            for (const auto& target : prim.targets)
                for (const auto& [name, index] : target) mark(index, Use::other);
        }
    for (const tinygltf::Skin& skin : model.skins) mark(skin.inverseBindMatrices, Use::other);
    for (const tinygltf::Animation& animation : model.animations)
        for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
            mark(sampler.input, Use::other);
            mark(sampler.output, Use::other);
        }

    // An accessor no primitive reads is read by someone this cannot see (the
    // file's extras), so its view stays.
    free_.assign(views, true);
    // Whether any accessor names the view at all.
    std::vector<bool> used(views, false);
    auto block = [&](int view) {
        if (view >= 0 && static_cast<std::size_t>(view) < views) free_[static_cast<std::size_t>(view)] = false;
    };
    for (std::size_t a = 0; a < accessors; ++a) {
        const tinygltf::Accessor& accessor = model.accessors[a];
        if (accessor.bufferView >= 0 && static_cast<std::size_t>(accessor.bufferView) < views)
            used[static_cast<std::size_t>(accessor.bufferView)] = true;
        // A view is left free only when every accessor on it is read by primitives alone and none
        // is sparse: one accessor of any other kind blocks the view for all of them.
        if (use[a] != Use::primitive || accessor.sparse.isSparse) block(accessor.bufferView);
        if (accessor.sparse.isSparse) {
            block(accessor.sparse.indices.bufferView);
            block(accessor.sparse.values.bufferView);
        }
    }
    // Image bytes stored in a view keep that view.
    for (const tinygltf::Image& image : model.images) block(image.bufferView);
    // A view no accessor names may be read by something this code cannot trace, so it is never
    // given back.
    for (std::size_t v = 0; v < views; ++v)
        if (!used[v]) free_[v] = false;

    // Views that overlap give nothing back: one may be read after the other.
    std::vector<std::tuple<int, std::size_t, std::size_t>> ranges;  // buffer, begin, end
    for (const tinygltf::BufferView& view : model.bufferViews)
        ranges.emplace_back(view.buffer, view.byteOffset, view.byteOffset + view.byteLength);
    // Ranges are sorted by buffer, then by begin. If two ranges of one buffer overlap, then the
    // one that begins first also overlaps its next neighbour, so comparing neighbours is enough.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const auto& [buffer, begin, end] = ranges[i];
        const auto& [before, beforeBegin, beforeEnd] = ranges[i - 1];
        // Ranges that only touch (begin equal to the previous end) do not count as overlapping.
        if (buffer == before && begin < beforeEnd) {
            // One overlap anywhere disables giving back for every view, not just for the pair that
            // overlaps.
            free_.assign(views, false);
            break;
        }
    }
}

bool SpentBytes::mayGiveBack(int accessor) const {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= data_.model.accessors.size()) return false;
    const int view = data_.model.accessors[static_cast<std::size_t>(accessor)].bufferView;
    return view >= 0 && static_cast<std::size_t>(view) < free_.size() && free_[static_cast<std::size_t>(view)];
}

void SpentBytes::giveBack(int accessor) const {
#if defined(__linux__)
    // On other platforms giveBack does nothing at all.
    if (!mayGiveBack(accessor)) return;
    const tinygltf::BufferView& view = data_.model.bufferViews[static_cast<std::size_t>(
        data_.model.accessors[static_cast<std::size_t>(accessor)].bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= data_.buffers.size()) return;
    const std::string_view buffer = data_.buffers[static_cast<std::size_t>(view.buffer)];
    // Written with a subtraction so that byteOffset + byteLength cannot overflow; a view that does
    // not fit inside its buffer is skipped.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) return;
    // The page size is taken as 4096 bytes.
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data() + view.byteOffset);
    // The start is rounded up and the end rounded down, so only pages lying wholly inside the view
    // are released, and neighbours on shared pages keep their bytes. For example, begin 0x1010
    // with length 0x3000 gives first 0x2000 and last 0x4000: two pages.
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + view.byteLength) & ~(kPage - 1);
    // After MADV_DONTNEED the pages read as zeros, which is why only views that are spent and read
    // by primitives alone reach this call.
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
    (void)accessor;
#endif
}

LastReads::LastReads(const GltfData& data, const std::vector<MeshInstance>& instances) : data_(data), spent_(data) {
    // SIZE_MAX marks a view the rebuild never reads; giveBackAt never matches it, because times
    // stay below it.
    last_.assign(data.model.bufferViews.size(), SIZE_MAX);
    std::size_t step = 0;
    // step counts primitives across every instance in turn. A mesh placed by two instances is
    // counted twice, so its views' last read falls in the later instance.
    for (const MeshInstance& instance : instances)
        for (const tinygltf::Primitive& prim : primitivesOf(instance)) {
            // Attributes are read at even times and indices at odd times. For example, a view
            // holding the positions of primitives 0 and 1 gets a last read of 2, and a view with
            // the indices of primitive 1 gets 3.
            for (const auto& [name, accessor] : prim.attributes) read(accessor, 2 * step);
            read(prim.indices, 2 * step + 1);
            ++step;
        }
    steps_ = step;
}

void LastReads::after(const tinygltf::Primitive& prim, std::size_t time) const {
    // Only a view whose recorded last read equals time is given back, so a call with any other
    // time releases nothing. The caller must pass the same time the constructor gave this
    // primitive.
    for (const auto& [name, accessor] : prim.attributes) giveBackAt(accessor, time);
    giveBackAt(prim.indices, time);
}

int LastReads::viewOf(int accessor) const {
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= data_.model.accessors.size()) return -1;
    const int view = data_.model.accessors[static_cast<std::size_t>(accessor)].bufferView;
    // Returns -1 for an accessor that is out of range or has no view in range.
    return view >= 0 && static_cast<std::size_t>(view) < last_.size() ? view : -1;
}

void LastReads::read(int accessor, std::size_t time) {
    if (const int view = viewOf(accessor); view >= 0) {
        std::size_t& last = last_[static_cast<std::size_t>(view)];
        // The SIZE_MAX test is needed because the marker would otherwise always win the max.
        last = last == SIZE_MAX ? time : std::max(last, time);
    }
}

void LastReads::giveBackAt(int accessor, std::size_t time) const {
    if (const int view = viewOf(accessor); view >= 0 && last_[static_cast<std::size_t>(view)] == time)
        spent_.giveBack(accessor);
}

}  // namespace qmc
