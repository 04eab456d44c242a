/*
 * Converts the game record and game field values to and from the library's JSON values, and
 * computes the fingerprint that decides whether a record still fits its file. recordValue and
 * recordFromValue mirror each other key by key, and recordFromValue rejects anything outside that
 * layout. recordCheck feeds a Fingerprint in a fixed order, so any change to that order changes
 * every check. The other helpers turn floats, whole numbers, colours and deleted-bone names into
 * values and back, giving nullopt for what they do not accept.
 */
#include "formats/gltf/gltf_record.h"

#include <cmath>
#include <limits>

namespace qmc {
namespace {

using tinygltf::Value;

// Texture triangle counts are int64 in the record but go into JSON as int; the reader takes them
// back through int32From.
Value intValue(int64_t v) { return Value(static_cast<int>(v)); }

Value intList(const std::vector<int>& list) {
    Value::Array out;
    for (const int v : list) out.push_back(Value(v));
    return Value(std::move(out));
}

// An accessor number: a whole number from -1 up.
std::optional<int> accessorFrom(const Value* v) {
    // A missing key reads as -1, the record's "none"; a number that is not whole, or anything
    // below -1, makes the record unreadable.
    if (!v) return -1;
    const auto n = int32From(*v);
    if (!n || *n < -1) return std::nullopt;
    return *n;
}

// The library reads an empty JSON list as no value at all.
bool intListFrom(const Value* v, std::vector<int>& out) {
    // A missing list therefore counts as empty, and each element follows the accessor rule, -1
    // included.
    if (!v) return true;
    if (!v->IsArray()) return false;
    for (std::size_t i = 0; i < v->ArrayLen(); ++i) {
        const auto n = accessorFrom(&v->Get(static_cast<int>(i)));
        if (!n) return false;
        out.push_back(*n);
    }
    return true;
}

void addAccessor(Fingerprint& fingerprint, const GltfData& data, int index, const std::string& role) {
    fingerprint.addNumber(static_cast<uint64_t>(static_cast<int64_t>(index)));
    if (index >= 0) AccessorView(data, index, kAnyType, kAnyComponents, role).addTo(fingerprint);
}

}  // namespace

Value recordValue(const GameRecord& record) {
    Value::Object o;
    o["check"] = Value(record.check);
    o["positions"] = Value(record.positions);
    o["normals"] = Value(record.normals);
    o["textureVertices"] = intList(record.textureVertices);
    Value::Array counts;
    for (const int64_t c : record.textureTriangles) counts.push_back(intValue(c));
    o["textureTriangles"] = Value(std::move(counts));
    o["weightCounts"] = Value(record.weightCounts);
    o["weightBones"] = Value(record.weightBones);
    o["weightValues"] = Value(record.weightValues);
    o["triangles"] = Value(record.triangles);
    o["vertexNumbers"] = intList(record.vertexNumbers);
    return Value(std::move(o));
}

std::optional<GameRecord> recordFromValue(const Value& value) {
    if (!value.IsObject()) return std::nullopt;
    GameRecord r;
    const Value* check = member(value, "check");
    // A record without a text check cannot be verified, so it counts as no record.
    if (!check || !check->IsString()) return std::nullopt;
    r.check = check->Get<std::string>();
    for (auto [key, field] : {std::pair{"positions", &r.positions},
                              {"normals", &r.normals},
                              {"weightCounts", &r.weightCounts},
                              {"weightBones", &r.weightBones},
                              {"weightValues", &r.weightValues},
                              {"triangles", &r.triangles}}) {
        const auto n = accessorFrom(member(value, key));
        if (!n) return std::nullopt;
        *field = *n;
    }
    if (!intListFrom(member(value, "textureVertices"), r.textureVertices)) return std::nullopt;
    if (!intListFrom(member(value, "vertexNumbers"), r.vertexNumbers)) return std::nullopt;
    std::vector<int> counts;
    if (!intListFrom(member(value, "textureTriangles"), counts)) return std::nullopt;
    // Entry counts cannot be negative, even though the accessor rule let -1 through.
    for (const int c : counts) {
        if (c < 0) return std::nullopt;
        r.textureTriangles.push_back(c);
    }
    return r;
}

std::string recordCheck(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
                        const std::vector<std::string>& recordedBones, const GameRecord& record) {
    Fingerprint f;
    const tinygltf::Mesh& mesh = data.model.meshes[static_cast<std::size_t>(meshIndex)];
    // A size precedes each list, so lists of different lengths feed different sequences even when
    // their items run together.
    f.addNumber(mesh.primitives.size());
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = mesh.primitives[p];
        const std::string role = "of primitive " + std::to_string(p);
        f.addNumber(static_cast<uint64_t>(primitive.mode));
        // Negative numbers such as material -1 go in as their 64-bit two's complement, which
        // differs from every valid index.
        f.addNumber(static_cast<uint64_t>(static_cast<int64_t>(primitive.material)));
        addAccessor(f, data, primitive.indices, "indices " + role);
        f.addNumber(primitive.attributes.size());
        for (const auto& [name, index] : primitive.attributes) {
            f.addText(name);
            addAccessor(f, data, index, name + " " + role);
        }
    }
    f.addNumber(jointNames.size());
    for (const std::string& name : jointNames) f.addText(name);
    f.addNumber(recordedBones.size());
    for (const std::string& name : recordedBones) f.addText(name);
    // The record's own check field is not fed in, so the check can be computed for a record whose
    // check is still empty.
    for (const int a : {record.positions, record.normals}) addAccessor(f, data, a, "of the game record");
    f.addNumber(record.textureVertices.size());
    for (const int a : record.textureVertices) addAccessor(f, data, a, "of the game record");
    f.addNumber(record.textureTriangles.size());
    for (const int64_t c : record.textureTriangles) f.addNumber(static_cast<uint64_t>(c));
    for (const int a : {record.weightCounts, record.weightBones, record.weightValues, record.triangles})
        addAccessor(f, data, a, "of the game record");
    f.addNumber(record.vertexNumbers.size());
    for (const int a : record.vertexNumbers) addAccessor(f, data, a, "of the game record");
    return f.text();
}

std::string deletedBoneName(int32_t number) { return "(deleted bone " + std::to_string(number) + ")"; }

std::optional<int32_t> deletedBoneNumber(std::string_view name) {
    constexpr std::string_view kStart = "(deleted bone ", kEnd = ")";
    if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
        name.substr(name.size() - kEnd.size()) != kEnd)
        return std::nullopt;
    const std::string_view digits = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    // At most nine digits keeps n below 10^9 and inside int32. Refusing a leading zero makes each
    // accepted name the one deletedBoneName writes, so "(deleted bone 07)" is rejected and
    // "(deleted bone 0)" accepted.
    if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int32_t n = 0;
    for (const char c : digits) {
        // A sign or any other character rejects the name, so names made from negative numbers
        // never come back.
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

Value floatValue(float value) {
    // JSON has no NaN or infinity, so these become the texts that floatFrom reads back.
    if (std::isnan(value)) return Value(std::string("NAN"));
    if (std::isinf(value)) return Value(std::string(value > 0 ? "INF" : "-INF"));
    // Every float is exact as a double, so floatFrom's cast gives back the same float.
    return Value(static_cast<double>(value));
}

Value colourValue(const std::array<float, 4>& colour) {
    Value::Array out;
    for (const float c : colour) out.push_back(floatValue(c));
    return Value(std::move(out));
}

std::optional<float> floatFrom(const Value& value) {
    if (value.IsString()) {
        const std::string& text = value.Get<std::string>();
        if (text == "NAN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "INF") return std::numeric_limits<float>::infinity();
        if (text == "-INF") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.IsNumber()) return std::nullopt;
    const double d = value.GetNumberAsDouble();
    // A float field holds only what a float can: anything else is not ours.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    // The test above also turns NaN away; a value in range is rounded to the nearest float.
    return static_cast<float>(d);
}

std::optional<int32_t> int32From(const Value& value) {
    // An integer JSON value is taken as is; a real counts only when it is whole and inside int32
    // range, so 3.0 gives 3 while 3.5 and 3e10 give nullopt.
    if (value.IsInt()) return value.GetNumberAsInt();
    if (!value.IsReal()) return std::nullopt;
    const double d = value.GetNumberAsDouble();
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) || d != std::floor(d))
        return std::nullopt;
    return static_cast<int32_t>(d);
}

std::optional<std::array<float, 4>> colourFrom(const Value& value) {
    // Takes exactly four components, each a number or one of the float texts.
    if (!value.IsArray() || value.ArrayLen() != 4) return std::nullopt;
    std::array<float, 4> colour{};
    for (int i = 0; i < 4; ++i) {
        const auto c = floatFrom(value.Get(i));
        if (!c) return std::nullopt;
        colour[static_cast<std::size_t>(i)] = *c;
    }
    return colour;
}

const Value* member(const Value& object, const std::string& key) {
    // A key of a value that is not an object is treated like a missing key.
    if (!object.IsObject() || !object.Has(key)) return nullptr;
    return &object.Get(key);
}

}  // namespace qmc
