// Measuring glTF JSON against the memory it takes once read (see
// gltf_json_cost.h).
#include "formats/gltf/core/gltf_json_cost.h"

#include <algorithm>
#include <array>

#include "formats/gltf/core/gltf_library.h"
#include "model/mesh_error.h"

namespace qmc {
namespace {

// What an object costs besides the model's element: the parsed JSON's own
// node and map.
constexpr std::size_t kObjectBase = 256;
// A member or list entry: a node of the parsed JSON and a field of the
// model (a number in a list, an attribute in a map). In extras and
// extensions each is a value of the model besides, which costs more.
constexpr std::size_t kElementCost = 128;
constexpr std::size_t kValueElementCost = 240;

// An element of a list costs its size twice: the list doubles as it grows.
constexpr std::size_t listed(std::size_t size) { return 2 * size + kObjectBase; }

struct ListKind {
    std::string_view key;
    std::size_t cost;
};
constexpr std::array<ListKind, 13> kTopLists{{
    {"accessors", listed(sizeof(tinygltf::Accessor))},
    {"animations", listed(sizeof(tinygltf::Animation))},
    {"bufferViews", listed(sizeof(tinygltf::BufferView))},
    {"buffers", listed(sizeof(tinygltf::Buffer))},
    {"cameras", listed(sizeof(tinygltf::Camera))},
    {"images", listed(sizeof(tinygltf::Image))},
    {"materials", listed(sizeof(tinygltf::Material))},
    {"meshes", listed(sizeof(tinygltf::Mesh))},
    {"nodes", listed(sizeof(tinygltf::Node))},
    {"samplers", listed(sizeof(tinygltf::Sampler))},
    {"scenes", listed(sizeof(tinygltf::Scene))},
    {"skins", listed(sizeof(tinygltf::Skin))},
    {"textures", listed(sizeof(tinygltf::Texture))},
}};

// Objects below the top-level lists: primitives, animation channels and
// samplers, extras values; under "extensions", lights.
constexpr std::size_t kNestedCost = listed(std::max({sizeof(tinygltf::Primitive), sizeof(tinygltf::AnimationChannel),
                                                     sizeof(tinygltf::AnimationSampler), sizeof(tinygltf::Value)}));
constexpr std::size_t kExtensionCost = listed(sizeof(tinygltf::Light));

constexpr std::size_t kMostCost = [] {
    std::size_t most = std::max(kNestedCost, kExtensionCost);
    for (const ListKind& kind : kTopLists) most = std::max(most, kind.cost);
    return most;
}();

// Keys whose values the library keeps as values of its own. A key spelled
// with escapes may be one of them once parsed.
bool keepsValues(std::string_view key) {
    return key == "extras" || key == "extensions" || key.find('\\') != std::string_view::npos;
}

// The cost of an element of the top-level list `key`. A key spelled with
// escapes may stand for any list once parsed: it costs the most.
std::size_t listedCost(std::string_view key) {
    if (key.find('\\') != std::string_view::npos) return kMostCost;
    for (const ListKind& kind : kTopLists)
        if (kind.key == key) return kind.cost;
    return kNestedCost;
}

}  // namespace

JsonTally tallyJson(std::string_view json, const std::string& path) {
    JsonTally tally;
    int depth = 0;
    std::string_view lastString, topKey;
    bool topList = false;  // the value of the current top-level member is a list
    int valuesAt = -1;     // the depth of the member whose value the library keeps as values, if any
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        const std::size_t elementCost = valuesAt >= 0 && depth > valuesAt ? kValueElementCost : kElementCost;
        switch (c) {
        case '"': {
            const std::size_t start = i + 1;
            for (++i; i < json.size() && json[i] != '"'; ++i)
                if (json[i] == '\\') ++i;
            lastString = json.substr(start, std::min(i, json.size()) - start);
            break;
        }
        case '{':
        case '[':
            if (++depth > kDeepestJson)
                throw MeshError(path, "the JSON nests deeper than " + std::to_string(kDeepestJson) + " levels");
            ++tally.elements;
            tally.cost += elementCost;
            if (depth == 2) topList = c == '[';
            if (c == '{')
                tally.cost += depth == 3 && topList                  ? listedCost(topKey)
                              : depth >= 2 && topKey == "extensions" ? kExtensionCost
                                                                     : kNestedCost;
            break;
        case ']':
        case '}':
            if (--depth <= valuesAt) valuesAt = -1;
            break;
        case ':':
            if (depth == 1) topKey = lastString;
            if (valuesAt < 0 && keepsValues(lastString)) valuesAt = depth;
            ++tally.elements;
            tally.cost += elementCost;
            break;
        case ',':
            if (depth == valuesAt) valuesAt = -1;
            ++tally.elements;
            tally.cost += elementCost;
            break;
        default:
            break;
        }
    }
    return tally;
}

std::string tooManyJsonElements(const JsonTally& tally, std::size_t inputBytes) {
    return ReadBudget::tooMany("JSON elements", tally.elements, inputBytes);
}

}  // namespace qmc
