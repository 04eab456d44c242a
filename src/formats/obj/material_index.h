// Which material a "usemtl" line means: the first of the mesh's materials
// with exactly that name (names are case-sensitive), numbered from 1, 0 when
// there is none. Kept up to date as libraries append materials, so that
// every "usemtl" is one hash lookup however many materials there are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/mesh_record.h"

namespace qmc {

class MaterialIndex {
public:
    int32_t find(const MeshRecord& mesh, std::string_view name) {
        for (; indexed_ < mesh.materials.size(); ++indexed_)
            numbers_.try_emplace(mesh.materials[indexed_].name, static_cast<int32_t>(indexed_) + 1);
        const auto it = numbers_.find(name);
        return it == numbers_.end() ? 0 : it->second;
    }

private:
    struct ViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int32_t, ViewHash, std::equal_to<>> numbers_;
    std::size_t indexed_ = 0;
};

}  // namespace qmc
