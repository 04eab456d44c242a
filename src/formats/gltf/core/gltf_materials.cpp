// Game materials to glTF materials and back (see gltf_materials.h).
#include "formats/gltf/core/gltf_materials.h"

#include <algorithm>
#include <unordered_map>

#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "model/material_fields.h"
#include "model/mesh_error.h"
#include "model/texture_path.h"

namespace qmc {
namespace {

using tinygltf::Value;

// Bit 4 of the flag word, "2 Sided" in the flags dialog.
constexpr int32_t kTwoSided = 1 << 4;

// The extras hold every member of the game material but its name, which is
// the glTF material's own.
bool inExtras(const MaterialField& f) { return f.kind != MaterialFieldKind::unkept && f.text != &Material::name; }

// A colour as glTF can show it: every component a number from 0 to 1.
Colour shown(const Colour& c) {
    Colour out{};
    // The test `!(c[i] >= 0)` is true for NaN as well as for negatives, so both become 0, and
    // values above 1 clamp to 1. For example, {-0.5, 0.3, 2.0, NaN} shows as {0, 0.3, 1, 0}.
    for (std::size_t i = 0; i < 4; ++i) out[i] = !(c[i] >= 0) ? 0.0f : std::min(c[i], 1.0f);
    return out;
}

// The name the game stores for a texture, as a relative file name.
std::string textureFileName(const std::string& texture) {
    std::string name(textTextureName(texture));
    // Backslash separators become forward slashes, the separator a URI path uses.
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Looks up the UTF-8 name in byName first, so materials naming the same file share one image and
// one texture. Otherwise it appends an image and a texture whose source is that image, then
// records the new texture index. The stored indices are positions in model.images and
// model.textures, so entries must not be removed between calls that share byName.
int textureFor(tinygltf::Model& model, const std::string& fileName, std::unordered_map<std::string, int>& byName) {
    const std::string name = utf8FromGame(fileName);
    if (const auto it = byName.find(name); it != byName.end()) return it->second;
    tinygltf::Image image;
    image.name = name;
    // The name is percent-encoded before gameTextureUri builds the URI, so spaces and non-ASCII
    // bytes survive; pathFromUri undoes this on reading.
    image.uri = gameTextureUri(uriFromPath(name));
    model.images.push_back(std::move(image));
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size() - 1);
    model.textures.push_back(texture);
    return byName[name] = static_cast<int>(model.textures.size() - 1);
}

// Each kept field is written as the JSON type of its kind, told apart by which member pointer of
// the MaterialField is set. Floats and colours go through floatValue and colourValue, so NaN and
// infinities become text.
Value gameFields(const Material& m) {
    Value::Object o;
    for (const MaterialField& f : kMaterialFields) {
        if (!inExtras(f)) continue;
        const std::string key(f.name);
        if (f.whole)
            o[key] = Value(static_cast<int>(m.*f.whole));
        else if (f.real)
            o[key] = floatValue(m.*f.real);
        else if (f.colour)
            o[key] = colourValue(m.*f.colour);
        else
            o[key] = Value(utf8FromGame(m.*f.text));
    }
    return Value(std::move(o));
}

// Each field the extras hold (and hold as a value of the field's kind).
void applyGameFields(const Value& fields, Material& m, std::vector<std::string>& unwritable) {
    // A field that is absent, or whose value does not convert (wrong type, out of range, a colour
    // without four components), leaves m's current value. That value is the fallback's or the
    // library material's.
    for (const MaterialField& f : kMaterialFields) {
        const Value* v = inExtras(f) ? member(fields, std::string(f.name)) : nullptr;
        if (!v) continue;
        if (f.whole) {
            if (const auto n = int32From(*v)) m.*f.whole = *n;
        } else if (f.real) {
            if (const auto x = floatFrom(*v)) m.*f.real = *x;
        } else if (f.colour) {
            if (const auto c = colourFrom(*v)) m.*f.colour = *c;
        } else if (v->IsString()) {
            // A text the code page cannot hold is still stored, with '?' for each character it
            // lacks, and its UTF-8 original is reported in unwritable.
            bool lossless = true;
            m.*f.text = gameFromUtf8(v->Get<std::string>(), lossless);
            if (!lossless) unwritable.push_back(v->Get<std::string>());
        }
    }
}

// The texture's file name without folder and extension, or "" when the
// material has no texture (or only one the file keeps in a form of its own).
std::string textureNameOf(const GltfData& data, const std::vector<GltfImage>& images, int materialIndex) {
    // materialIndex must be a valid index into data.model.materials; it is not checked here.
    const tinygltf::Material& g = data.model.materials[static_cast<std::size_t>(materialIndex)];
    const int t = g.pbrMetallicRoughness.baseColorTexture.index;
    if (t < 0) return {};
    const std::string what = "material " + std::to_string(materialIndex);
    if (static_cast<std::size_t>(t) >= data.model.textures.size())
        throw MeshError(data.path, what + " names texture " + std::to_string(t) +
                                       ", which does not exist (the file has " +
                                       std::to_string(data.model.textures.size()) + ")");
    const int source = data.model.textures[static_cast<std::size_t>(t)].source;
    // A texture without a source gives no name rather than an error.
    if (source < 0) return {};
    if (static_cast<std::size_t>(source) >= images.size())
        throw MeshError(data.path, "texture " + std::to_string(t) + " of " + what + " names image " +
                                       std::to_string(source) + ", which does not exist (the file has " +
                                       std::to_string(images.size()) + ")");
    const GltfImage& image = images[static_cast<std::size_t>(source)];
    // An external URI wins: it is decoded, then stripped of folder and extension, so
    // "../texture/Rock%20A.png" gives "Rock A". A data URI or a buffer-embedded image has no file,
    // so the image's name is used.
    if (!image.uri.empty() && image.uri.compare(0, 5, "data:") != 0) return bareFileName(pathFromUri(image.uri));
    return bareFileName(image.name);
}

}  // namespace

int addGltfTexture(tinygltf::Model& model, const Material& m, std::unordered_map<std::string, int>& byName) {
    const std::string file = textureFileName(m.texture);
    // An empty file name gives -1, which gltfMaterial takes as leaving baseColorTexture unset.
    return file.empty() ? -1 : textureFor(model, file, byName);
}

tinygltf::Material gltfMaterial(const Material& m, int texture) {
    tinygltf::Material g;
    g.name = utf8FromGame(m.name);
    const Colour base = shown(m.diffuse);
    g.pbrMetallicRoughness.baseColorFactor.assign(base.begin(), base.end());
    // glTF's default is metal, which editors show dark; game materials are not.
    g.pbrMetallicRoughness.metallicFactor = 0;
    g.doubleSided = (m.flags & kTwoSided) != 0;
    if (texture >= 0) g.pbrMetallicRoughness.baseColorTexture.index = texture;
    Value::Object extras;
    // Stored under kExtrasKey, the key that hasGameFields and gameMaterial look up.
    extras[kExtrasKey] = gameFields(m);
    g.extras = Value(std::move(extras));
    return g;
}

bool hasGameFields(const tinygltf::Material& material) { return member(material.extras, kExtrasKey) != nullptr; }

// The order matters. The fallback or library material comes first, the extras overwrite the fields
// they hold, and then the name, colour, texture and two-sided flag the glTF material shows win
// where they differ.
Material gameMaterial(const GltfData& data, const std::vector<GltfImage>& images, int index, const Material* fallback,
                      std::vector<std::string>& unwritable) {
    const tinygltf::Material& g = data.model.materials[static_cast<std::size_t>(index)];
    bool lossless = true;
    const std::string name = gameFromUtf8(g.name, lossless);
    if (!lossless) unwritable.push_back(g.name);
    Material m = fallback ? *fallback : makeLibraryMaterial(name);
    if (const Value* fields = member(g.extras, kExtrasKey)) applyGameFields(*fields, m, unwritable);
    // Set after the extras and the fallback, so the glTF name always wins.
    m.name = name;

    const std::vector<double>& factor = g.pbrMetallicRoughness.baseColorFactor;
    // Only a base colour of exactly four components is taken; any other length leaves the diffuse
    // as it is.
    if (factor.size() == 4) {
        Colour colour{};
        for (std::size_t i = 0; i < 4; ++i)
            colour[i] = !(factor[i] >= 0) ? 0.0f : static_cast<float>(std::min(factor[i], 1.0));
        // The diffuse is replaced only when what it would show differs, so an unedited file keeps
        // the exact game value, even outside 0..1. Example: a diffuse of {1.5,0,0,1} shows as
        // {1,0,0,1}. A file holding {1,0,0,1} keeps 1.5, while one holding {0.8,0,0,1} sets 0.8.
        if (shown(m.diffuse) != colour) m.diffuse = colour;
    }
    if (const std::string texture = textureNameOf(data, images, index); !texture.empty()) {
        const std::string gameName = gameFromUtf8(texture, lossless);
        if (!lossless) unwritable.push_back(texture);
        // Only a changed bare name replaces the path, so an unchanged texture keeps its stored
        // game path exactly.
        if (bareFileName(textureFileName(m.texture)) != gameName) m.texture = gameTexturePath(gameName);
    }
    // XOR flips bit 4 only when the two disagree and leaves every other flag bit alone.
    if (g.doubleSided != ((m.flags & kTwoSided) != 0)) m.flags ^= kTwoSided;
    return m;
}

}  // namespace qmc
