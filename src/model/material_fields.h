// The fields of a game material, once: every reader, writer, editor and
// listing of materials loops over this table instead of naming the fields
// itself, so that a field is added, renamed or relabelled in one row.
//
// Rows are in the order of the binary form (the order of struct Material).
// The text form writes its keys in byte order instead (kMaterialKeyOrder),
// "bumpmap" among them: a key that the text form writes empty and every
// reader skips, the one row without a member.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/mesh_record.h"

namespace qmc {

enum class MaterialFieldKind : uint8_t {
    whole,    // int32_t
    real,     // float
    colour,   // Colour
    text,     // std::string, bytes as they are
    texture,  // std::string kept as "..\texture\<name>.png" (or a library's bare
              // name); the files and the panel hold the bare name
    length,   // int32_t: the byte count of the text field that follows it in
              // the binary form, which reads it from there and writes it from the text
    unkept,   // no member: a key of the text form that nothing keeps
};

struct MaterialField {
    // The member's name, and the field's key in a glTF material's extras.
    std::string_view name;
    // The key of the text form; empty when the text form has none.
    std::string_view key;
    // What messages and the desktop panel call it; empty when the panel has
    // no box for it.
    std::string_view label;
    // The start of the binary reader's debug line for it, the value follows;
    // empty when it has no line of its own.
    std::string_view debugLabel;
    MaterialFieldKind kind;
    // The one member of the field's kind (none for kind unkept).
    int32_t Material::*whole = nullptr;
    float Material::*real = nullptr;
    Colour Material::*colour = nullptr;
    std::string Material::*text = nullptr;
    // Its place in the line of `info` under each material's name, from 1;
    // 0 when `info` leaves it out.
    int summaryPlace = 0;
    // For kinds text, texture and length: what the binary reader's failures
    // call the text ("material name" gives "a material name" and "material
    // name length").
    std::string_view binaryName = {};
};

namespace material_field {
constexpr MaterialField whole(std::string_view name, std::string_view key, std::string_view label,
                              std::string_view debugLabel, int32_t Material::*member, int summaryPlace = 0) {
    return {name, key, label, debugLabel, MaterialFieldKind::whole, member, nullptr, nullptr, nullptr, summaryPlace};
}
constexpr MaterialField length(std::string_view name, std::string_view debugLabel, int32_t Material::*member,
                               std::string_view binaryName) {
    return {name, {}, {}, debugLabel, MaterialFieldKind::length, member, nullptr, nullptr, nullptr, false, binaryName};
}
constexpr MaterialField real(std::string_view name, std::string_view label, std::string_view debugLabel,
                             float Material::*member, int summaryPlace = 0) {
    return {name, name, label, debugLabel, MaterialFieldKind::real, nullptr, member, nullptr, nullptr, summaryPlace};
}
constexpr MaterialField colour(std::string_view name, std::string_view label, Colour Material::*member) {
    return {name, name, label, {}, MaterialFieldKind::colour, nullptr, nullptr, member};
}
constexpr MaterialField text(std::string_view name, std::string_view key, std::string_view label,
                             std::string_view debugLabel, MaterialFieldKind kind, std::string Material::*member,
                             std::string_view binaryName, int summaryPlace = 0) {
    return {name, key, label, debugLabel, kind, nullptr, nullptr, nullptr, member, summaryPlace, binaryName};
}
}  // namespace material_field

inline constexpr std::array<MaterialField, 20> kMaterialFields = [] {
    namespace f = material_field;
    using K = MaterialFieldKind;
    return std::array<MaterialField, 20>{{
        f::length("classNameLength", "Material name length: ", &Material::classNameLength, "material class name"),
        f::text("className", {}, {}, {}, K::text, &Material::className, "material class name"),
        f::whole("unknown1", {}, {}, " ?: ", &Material::unknown1),
        f::length("nameLength", {}, &Material::nameLength, "material name"),
        f::text("name", "name", "Name", " Name: ", K::text, &Material::name, "material name"),
        f::whole("flags", "type", "The flag word", " Type: ", &Material::flags, 1),
        f::colour("ambient", "Ambient", &Material::ambient),
        f::colour("diffuse", "Diffuse", &Material::diffuse),
        f::colour("specular", "Specular", &Material::specular),
        f::real("power", "Power", " Power: ", &Material::power, 4),
        f::length("textureLength", " Name length: ", &Material::textureLength, "texture name"),
        f::text("texture", "texture", "Texture", " Texture: ", K::texture, &Material::texture, "texture name", 5),
        f::whole("unknown2", {}, {}, " Unknown: ", &Material::unknown2),
        f::whole("srcBlend", "srcBlend", "srcBlend", " srcBlend: ", &Material::srcBlend, 2),
        f::whole("dstBlend", "dstBlend", "dstBlend", " dstBlend: ", &Material::dstBlend, 3),
        f::real("uRepeat", "Repeat U", " uRepeat: ", &Material::uRepeat),
        f::real("vRepeat", "Repeat V", " vRepeat: ", &Material::vRepeat),
        f::real("uOffset", "Offset U", " uOffset: ", &Material::uOffset),
        f::real("vOffset", "Offset V", " vOffset: ", &Material::vOffset),
        {{}, "bumpmap", {}, {}, K::unkept},
    }};
}();

inline constexpr std::size_t kMaterialFieldCount = kMaterialFields.size();

// The rows of the fields the text form has, their keys in byte order: the
// order the text writer writes them in, which the text reader's lookup
// searches.
inline constexpr auto kMaterialKeyOrder = [] {
    constexpr std::size_t keyed = std::count_if(kMaterialFields.begin(), kMaterialFields.end(),
                                                [](const MaterialField& f) { return !f.key.empty(); });
    std::array<std::size_t, keyed> rows{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kMaterialFields.size(); ++i)
        if (!kMaterialFields[i].key.empty()) rows[n++] = i;
    std::sort(rows.begin(), rows.end(),
              [](std::size_t a, std::size_t b) { return kMaterialFields[a].key < kMaterialFields[b].key; });
    return rows;
}();

// The row of the field of that member name; kMaterialFieldCount for none.
constexpr std::size_t materialFieldRow(std::string_view name) {
    std::size_t row = 0;
    while (row < kMaterialFieldCount && kMaterialFields[row].name != name) ++row;
    return row;
}

// The row of the text form's key, nullptr for a key that is none.
inline const MaterialField* materialFieldByKey(std::string_view key) {
    const auto* const end = kMaterialKeyOrder.end();
    const auto* it = std::lower_bound(kMaterialKeyOrder.begin(), end, key,
                                      [](std::size_t row, std::string_view k) { return kMaterialFields[row].key < k; });
    return it != end && kMaterialFields[*it].key == key ? &kMaterialFields[*it] : nullptr;
}

}  // namespace qmc
