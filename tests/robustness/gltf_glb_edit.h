// Taking a .glb apart and putting it back together, for tests that make the
// files an editor or an attacker would: the JSON as a document to change,
// the binary chunk as bytes, and the data of an accessor in place.
#pragma once

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qmc::test {

struct Glb {
    nlohmann::json json;
    std::string bin;

    // The first byte of accessor i's data (tightly packed, as to-gltf writes it).
    char* data(int accessor) {
        const nlohmann::json& a = json["accessors"][static_cast<std::size_t>(accessor)];
        const nlohmann::json& v = json["bufferViews"][a["bufferView"].get<std::size_t>()];
        return bin.data() + v.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0});
    }
    std::size_t count(int accessor) const {
        return json["accessors"][static_cast<std::size_t>(accessor)]["count"].get<std::size_t>();
    }
    template <class T>
    T get(int accessor, std::size_t i) {
        T v;
        std::memcpy(&v, data(accessor) + i * sizeof(T), sizeof(T));
        return v;
    }
    template <class T>
    void set(int accessor, std::size_t i, T v) {
        std::memcpy(data(accessor) + i * sizeof(T), &v, sizeof(T));
    }
};

inline uint32_t glbLe32(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t{static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])} << (8 * i);
    return v;
}

inline void glbPut32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline Glb splitGlb(const std::string& bytes) {
    Glb glb;
    const uint32_t jsonLength = glbLe32(bytes, 12);
    glb.json = nlohmann::json::parse(bytes.substr(20, jsonLength));
    const std::size_t binAt = 20 + jsonLength;
    if (binAt + 8 <= bytes.size()) glb.bin = bytes.substr(binAt + 8, glbLe32(bytes, binAt));
    return glb;
}

// A .glb of this JSON text and binary chunk.
inline std::string joinGlbText(std::string json, std::string bin) {
    json.append((4 - json.size() % 4) % 4, ' ');
    bin.append((4 - bin.size() % 4) % 4, '\0');
    std::string out = "glTF";
    glbPut32(out, 2);
    glbPut32(out, static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    glbPut32(out, static_cast<uint32_t>(json.size()));
    out += "JSON" + json;
    if (!bin.empty()) {
        glbPut32(out, static_cast<uint32_t>(bin.size()));
        out += std::string("BIN\0", 4) + bin;
    }
    return out;
}

inline std::string joinGlb(const Glb& glb) { return joinGlbText(glb.json.dump(), glb.bin); }

inline Glb readGlb(const std::string& path) { return splitGlb(readBytes(path)); }

// A glTF file built from nothing, one accessor (and bufferView) at a time.
struct GltfBuilder {
    Glb glb{{{"asset", {{"version", "2.0"}}},
             {"bufferViews", nlohmann::json::array()},
             {"accessors", nlohmann::json::array()}},
            {}};

    template <class T>
    int add(const std::vector<T>& values, int componentType, const char* type, std::size_t count) {
        glb.bin.append((4 - glb.bin.size() % 4) % 4, '\0');
        const std::size_t offset = glb.bin.size();
        glb.bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        glb.json["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        glb.json["accessors"].push_back({{"bufferView", glb.json["bufferViews"].size() - 1},
                                         {"componentType", componentType},
                                         {"type", type},
                                         {"count", count}});
        return static_cast<int>(glb.json["accessors"].size() - 1);
    }
    int floats(const std::vector<float>& v, const char* type, std::size_t width) {
        return add(v, 5126, type, v.size() / width);
    }
    int indices(const std::vector<uint32_t>& v) { return add(v, 5125, "SCALAR", v.size()); }

    // The .glb bytes, with the one buffer the accessors point into.
    std::string bytes() const {
        Glb out = glb;
        out.json["buffers"] = {{{"byteLength", glb.bin.size()}}};
        return joinGlb(out);
    }
};
inline void writeGlb(const std::string& path, const Glb& glb) { writeBytes(path, joinGlb(glb)); }

}  // namespace qmc::test
