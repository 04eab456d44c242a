// Compressing the primitives of a .glb with KHR_draco_mesh_compression, as
// the tools modders download from do: every attribute of a primitive and
// its indices go into one Draco mesh (point i is vertex i), written to a
// bufferView of its own; the accessors lose their bufferViews and keep
// their counts and types. The uncompressed bytes stay in the binary chunk,
// unused.
#pragma once

#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>

#include <stdexcept>
#include <string>

#include "robustness/gltf_glb_edit.h"

namespace qmc::test {

struct DracoSettings {
    // draco::MESH_SEQUENTIAL_ENCODING keeps the order of vertices and
    // triangles; draco::MESH_EDGEBREAKER_ENCODING (what exporters use)
    // reorders both.
    int method = draco::MESH_SEQUENTIAL_ENCODING;
    // Bits per component for positions, normals and texture coordinates, as
    // exporters set them; 0 keeps every value exact.
    int quantization = 0;
};

inline draco::DataType dracoType(int componentType) {
    switch (componentType) {
    case 5120:
        return draco::DT_INT8;
    case 5121:
        return draco::DT_UINT8;
    case 5122:
        return draco::DT_INT16;
    case 5123:
        return draco::DT_UINT16;
    case 5125:
        return draco::DT_UINT32;
    case 5126:
        return draco::DT_FLOAT32;
    default:
        throw std::runtime_error("no Draco type for component type " + std::to_string(componentType));
    }
}

inline int componentsOf(const std::string& type) {
    return type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 0;
}

inline draco::GeometryAttribute::Type dracoRole(const std::string& name) {
    if (name == "POSITION") return draco::GeometryAttribute::POSITION;
    if (name == "NORMAL") return draco::GeometryAttribute::NORMAL;
    if (name.rfind("TEXCOORD_", 0) == 0) return draco::GeometryAttribute::TEX_COORD;
    if (name.rfind("COLOR_", 0) == 0) return draco::GeometryAttribute::COLOR;
    return draco::GeometryAttribute::GENERIC;  // JOINTS_n, WEIGHTS_n and the rest
}

// The compressed bytes of primitive p of mesh m (tightly packed accessors,
// as to-gltf writes them).
inline std::string dracoBytes(Glb& glb, std::size_t m, std::size_t p, const DracoSettings& settings) {
    nlohmann::json& primitive = glb.json["meshes"][m]["primitives"][p];
    draco::Mesh mesh;
    const int first = primitive["attributes"].begin().value().get<int>();
    const std::size_t vertices = glb.count(first);
    mesh.set_num_points(static_cast<uint32_t>(vertices));
    for (const auto& [name, number] : primitive["attributes"].items()) {
        const int a = number.get<int>();
        const nlohmann::json& accessor = glb.json["accessors"][static_cast<std::size_t>(a)];
        const draco::DataType type = dracoType(accessor["componentType"].get<int>());
        const int components = componentsOf(accessor["type"].get<std::string>());
        const auto size = static_cast<std::size_t>(draco::DataTypeLength(type) * components);
        draco::GeometryAttribute attribute;
        attribute.Init(dracoRole(name), nullptr, static_cast<uint8_t>(components), type,
                       accessor.value("normalized", false), static_cast<int64_t>(size), 0);
        const int id = mesh.AddAttribute(attribute, true, static_cast<uint32_t>(vertices));
        for (std::size_t v = 0; v < vertices; ++v)
            mesh.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(static_cast<uint32_t>(v)),
                                                  glb.data(a) + v * size);
    }
    const int indices = primitive["indices"].get<int>();
    const int indexType = glb.json["accessors"][static_cast<std::size_t>(indices)]["componentType"].get<int>();
    auto index = [&](std::size_t i) -> uint32_t {
        if (indexType == 5121) return glb.get<uint8_t>(indices, i);
        if (indexType == 5123) return glb.get<uint16_t>(indices, i);
        return glb.get<uint32_t>(indices, i);
    };
    for (std::size_t i = 0; i + 2 < glb.count(indices); i += 3)
        mesh.AddFace({draco::PointIndex(index(i)), draco::PointIndex(index(i + 1)), draco::PointIndex(index(i + 2))});

    draco::Encoder encoder;
    encoder.SetEncodingMethod(settings.method);
    if (settings.quantization > 0)
        for (const auto role : {draco::GeometryAttribute::POSITION, draco::GeometryAttribute::NORMAL,
                                draco::GeometryAttribute::TEX_COORD})
            encoder.SetAttributeQuantization(role, settings.quantization);
    draco::EncoderBuffer out;
    if (const draco::Status status = encoder.EncodeMeshToBuffer(mesh, &out); !status.ok())
        throw std::runtime_error(std::string("Draco cannot encode the mesh: ") + status.error_msg());
    return {out.data(), out.size()};
}

// Compresses every primitive of every mesh of glb in place.
inline void compressWithDraco(Glb& glb, const DracoSettings& settings = {}) {
    for (std::size_t m = 0; m < glb.json["meshes"].size(); ++m)
        for (std::size_t p = 0; p < glb.json["meshes"][m]["primitives"].size(); ++p) {
            const std::string bytes = dracoBytes(glb, m, p, settings);
            glb.bin.append((4 - glb.bin.size() % 4) % 4, '\0');
            glb.json["bufferViews"].push_back(
                {{"buffer", 0}, {"byteOffset", glb.bin.size()}, {"byteLength", bytes.size()}});
            glb.bin += bytes;
            nlohmann::json& primitive = glb.json["meshes"][m]["primitives"][p];
            nlohmann::json ids = nlohmann::json::object();
            int id = 0;
            for (const auto& [name, number] : primitive["attributes"].items()) ids[name] = id++;
            primitive["extensions"]["KHR_draco_mesh_compression"] = {{"bufferView", glb.json["bufferViews"].size() - 1},
                                                                     {"attributes", ids}};
            for (const auto& [name, number] : primitive["attributes"].items()) {
                glb.json["accessors"][number.get<std::size_t>()].erase("bufferView");
                glb.json["accessors"][number.get<std::size_t>()].erase("byteOffset");
            }
            glb.json["accessors"][primitive["indices"].get<std::size_t>()].erase("bufferView");
            glb.json["accessors"][primitive["indices"].get<std::size_t>()].erase("byteOffset");
        }
    glb.json["buffers"][0]["byteLength"] = glb.bin.size();
    for (const char* list : {"extensionsUsed", "extensionsRequired"}) glb.json[list] = {"KHR_draco_mesh_compression"};
}

}  // namespace qmc::test
