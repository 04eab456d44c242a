// The glTF JSON text, made slice by slice (see gltf_json_text.h).
#include "formats/gltf/write/gltf_json_text.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

namespace qmc {
namespace {

using Json = nlohmann::json;

// Elements of a list handed to the library at once.
constexpr std::size_t kSlice = 256;

// The library's document for model, read back as a tree.
Json libraryTree(const tinygltf::Model& model) {
    std::ostringstream out;
    tinygltf::TinyGLTF library;
    library.WriteGltfSceneToStream(&model, out, false, false);
    return Json::parse(out.str());
}

// Appends value as the JSON library lays it out at `level` (two spaces
// each): its lines after the first indented to that level. JSON text holds
// no line break but those of the layout, so each one starts a line.
void appendAt(std::string& out, const Json& value, int level, bool pretty) {
    const std::string text = value.dump(pretty ? 2 : -1);
    if (!pretty) {
        out += text;
        return;
    }
    const std::string indent(2 * static_cast<std::size_t>(level), ' ');
    for (const char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
}

// Where the model keeps each top-level list the library writes.
template <class Visit>
void forEachList(Visit&& visit) {
    visit("accessors", &tinygltf::Model::accessors);
    visit("animations", &tinygltf::Model::animations);
    visit("bufferViews", &tinygltf::Model::bufferViews);
    visit("cameras", &tinygltf::Model::cameras);
    visit("images", &tinygltf::Model::images);
    visit("materials", &tinygltf::Model::materials);
    visit("meshes", &tinygltf::Model::meshes);
    visit("nodes", &tinygltf::Model::nodes);
    visit("samplers", &tinygltf::Model::samplers);
    visit("scenes", &tinygltf::Model::scenes);
    visit("skins", &tinygltf::Model::skins);
    visit("textures", &tinygltf::Model::textures);
}

// Appends the list `key` of `count` elements, slice by slice through a model
// of its own: fill(first, last, slice) puts elements [first, last) into
// slice, take(first, slice) takes them back after.
template <class Fill, class Take>
void appendList(std::string& out, std::size_t count, const char* key, bool pretty, Fill fill, Take take) {
    tinygltf::Model slice;
    out += pretty ? "[\n    " : "[";
    bool any = false;
    for (std::size_t from = 0; from < count; from += kSlice) {
        fill(from, std::min(count, from + kSlice), slice);
        Json tree;
        try {
            tree = libraryTree(slice);
        } catch (...) {
            take(from, slice);
            throw;
        }
        take(from, slice);
        const Json& elements = tree.at(key);
        for (const Json& element : elements) {
            if (any) out += pretty ? ",\n    " : ",";
            appendAt(out, element, 2, pretty);
            any = true;
        }
    }
    out += pretty ? "\n  ]" : "]";
}

// The list of model at `list`, moved into the slice and back.
template <class T>
void appendModelList(std::string& out, tinygltf::Model& model, std::vector<T> tinygltf::Model::*list, const char* key,
                     bool pretty) {
    std::vector<T>& all = model.*list;
    auto at = [&](std::size_t i) { return all.begin() + static_cast<std::ptrdiff_t>(i); };
    appendList(
        out, all.size(), key, pretty,
        [&](std::size_t first, std::size_t last, tinygltf::Model& slice) {
            (slice.*list).assign(std::make_move_iterator(at(first)), std::make_move_iterator(at(last)));
        },
        [&](std::size_t first, tinygltf::Model& slice) {
            std::move((slice.*list).begin(), (slice.*list).end(), at(first));
            (slice.*list).clear();
        });
}

}  // namespace

std::string gltfJsonText(tinygltf::Model& model, const Json& buffers, const MadeMaterials& materials, bool pretty) {
    // The rest of the model, written while its lists are out of it.
    tinygltf::Model lists;
    auto swapLists = [&] { forEachList([&](const char*, auto list) { (model.*list).swap(lists.*list); }); };
    swapLists();
    Json rest;
    try {
        rest = libraryTree(model);
    } catch (...) {
        swapLists();
        throw;
    }
    swapLists();

    std::set<std::string> keys{"buffers"};  // in the order the JSON library keeps members
    if (materials.count > 0) keys.insert("materials");
    for (const auto& member : rest.items()) keys.insert(member.key());
    forEachList([&](const char* key, auto list) {
        if (!(model.*list).empty()) keys.insert(key);
    });

    std::string out = pretty ? "{\n  " : "{";
    bool first = true;
    for (const std::string& key : keys) {
        if (!first) out += pretty ? ",\n  " : ",";
        first = false;
        out += '"' + key + (pretty ? "\": " : "\":");
        bool listed = false;
        forEachList([&](const char* name, auto list) {
            if (key != name || (model.*list).empty()) return;
            appendModelList(out, model, list, name, pretty);
            listed = true;
        });
        if (key == "materials" && materials.count > 0) {
            appendList(
                out, materials.count, "materials", pretty,
                [&](std::size_t from, std::size_t to, tinygltf::Model& slice) {
                    materials.make(from, to, slice.materials);
                },
                [](std::size_t, tinygltf::Model& slice) { slice.materials.clear(); });
        } else if (!listed) {
            appendAt(out, key == "buffers" ? buffers : rest.at(key), 1, pretty);
        }
    }
    out += pretty ? "\n}" : "}";
    return out;
}

}  // namespace qmc
