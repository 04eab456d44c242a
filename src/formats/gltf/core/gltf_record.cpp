// The record's layout in extras and its fingerprint (see gltf_record.h).
#include "formats/gltf/core/gltf_record.h"

#include <cmath>
#include <limits>

#include "model/mesh_error.h"

namespace qmc {
namespace {

using tinygltf::Value;

Value intList(const std::vector<int>& list) {
    Value::Array out;
    for (const int v : list) out.push_back(Value(v));
    return Value(std::move(out));
}

// The library reads an empty JSON list as no value at all.
bool intListFrom(const Value* v, std::vector<int>& out, int lowest) {
    // An absent member counts as an empty list and succeeds, leaving out unchanged.
    if (!v) return true;
    if (!v->IsArray()) return false;
    for (std::size_t i = 0; i < v->ArrayLen(); ++i) {
        const auto n = int32From(v->Get(static_cast<int>(i)));
        // Any entry that is not a 32-bit whole number, or that lies below lowest, rejects the
        // whole list. out may keep a partial list, but recordFromValue then discards the record.
        if (!n || *n < lowest) return false;
        out.push_back(*n);
    }
    return true;
}

// These three tables drive writing, reading and fingerprinting alike, so the extras layout and the
// fingerprint order come from one list. Reordering or renaming entries changes the check of any
// file, so files already written would no longer fit.
const std::pair<const char*, int GameRecord::*> kAccessors[] = {
    {"check", &GameRecord::check},
    {"normals", &GameRecord::normals},
    {"weightLists", &GameRecord::weightLists},
    {"weightCounts", &GameRecord::weightCounts},
    {"weightBones", &GameRecord::weightBones},
    {"weightValues", &GameRecord::weightValues},
    {"triangleRuns", &GameRecord::triangleRuns},
};
const std::pair<const char*, int32_t GameRecord::*> kCounts[] = {
    {"positionCount", &GameRecord::positionCount},
    {"normalCount", &GameRecord::normalCount},
    {"weightListCount", &GameRecord::weightListCount},
};
const std::pair<const char*, std::vector<int> GameRecord::*> kLists[] = {
    {"textureVertexCounts", &GameRecord::textureVertexCounts},
    {"textureVertices", &GameRecord::textureVertices},
    {"textureTriangles", &GameRecord::textureTriangles},
    {"vertexNumbers", &GameRecord::vertexNumbers},
};

}  // namespace

Value recordValue(const GameRecord& record) {
    Value::Object o;
    for (const auto& [key, field] : kAccessors) o[key] = Value(record.*field);
    // Counts are int32_t in the record and go out as plain JSON ints.
    for (const auto& [key, field] : kCounts) o[key] = Value(static_cast<int>(record.*field));
    for (const auto& [key, field] : kLists) o[key] = intList(record.*field);
    return Value(std::move(o));
}

std::optional<GameRecord> recordFromValue(const Value& value) {
    if (!value.IsObject()) return std::nullopt;
    GameRecord r;
    for (const auto& [key, field] : kAccessors) {
        const Value* v = member(value, key);
        // A missing accessor key reads as -1, meaning nothing stored. -1 is the lowest value
        // accepted, since accessor numbers are indices or -1.
        const auto n = v ? int32From(*v) : std::optional<int32_t>(-1);
        if (!n || *n < -1) return std::nullopt;
        r.*field = *n;
    }
    for (const auto& [key, field] : kCounts) {
        const Value* v = member(value, key);
        // A missing count reads as 0, and negative counts are refused.
        const auto n = v ? int32From(*v) : std::optional<int32_t>(0);
        if (!n || *n < 0) return std::nullopt;
        r.*field = *n;
    }
    for (const auto& [key, field] : kLists)
        if (!intListFrom(member(value, key), r.*field, field == &GameRecord::textureVertices ? -1 : 0))
            return std::nullopt;
    // Each texture vertex array needs both its count and its accessor entry. A record without a
    // check accessor could never be verified, so it is refused here.
    if (r.textureVertexCounts.size() != r.textureVertices.size() || r.check < 0) return std::nullopt;
    return r;
}

GameExtras gameExtrasFrom(const Value& meshExtras) {
    GameExtras extras;
    const Value* game = member(meshExtras, kExtrasKey);
    if (!game) return extras;
    if (const Value* className = member(*game, "className"); className && className->IsString())
        extras.className = className->Get<std::string>();
    // A classNameLength that is present but not a whole number reads as 0, which keeps it distinct
    // from absent.
    if (const Value* length = member(*game, "classNameLength")) extras.classNameLength = int32From(*length).value_or(0);
    if (const Value* bones = member(*game, "bones")) {
        // Set as soon as the key exists, even when it holds no list, so callers can tell a
        // recorded empty list from none recorded.
        extras.recordsBones = true;
        for (std::size_t i = 0; bones->IsArray() && i < bones->ArrayLen(); ++i) {
            const Value& v = bones->Get(static_cast<int>(i));
            // Non-text entries become "", so every later name keeps its position, which is its
            // game number.
            extras.bones.push_back(v.IsString() ? v.Get<std::string>() : std::string());
        }
    }
    // A record of the wrong shape becomes nullopt, and the rebuild then works from the glTF
    // content.
    if (const Value* record = member(*game, "record")) extras.record = recordFromValue(*record);
    return extras;
}

void addStructure(Fingerprint& f, const tinygltf::Model& model, int meshIndex,
                  const std::vector<std::string>& jointNames, const std::vector<std::string>& recordedBones,
                  const GameRecord& record) {
    // Negative values such as -1 go in as their 64-bit two's complement bits.
    auto number = [&](int64_t v) { f.addNumber(static_cast<uint64_t>(v)); };
    const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(meshIndex)];
    // Each run of items is preceded by its count, so the same items split differently give
    // different input. For example, joints {"a","b"} with no recorded bones differ from joints
    // {"a"} with recorded bones {"b"}.
    number(static_cast<int64_t>(mesh.primitives.size()));
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        number(primitive.mode);
        number(primitive.material);
        number(primitive.indices);
        number(static_cast<int64_t>(primitive.attributes.size()));
        for (const auto& [name, index] : primitive.attributes) {
            f.addText(name);
            number(index);
        }
    }
    number(static_cast<int64_t>(jointNames.size()));
    for (const std::string& name : jointNames) f.addText(name);
    number(static_cast<int64_t>(recordedBones.size()));
    for (const std::string& name : recordedBones) f.addText(name);
    for (const auto& [key, field] : kAccessors) number(record.*field);
    for (const auto& [key, field] : kCounts) number(record.*field);
    for (const auto& [key, field] : kLists) {
        number(static_cast<int64_t>((record.*field).size()));
        for (const int v : record.*field) number(v);
    }
}

uint64_t recordCheck(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
                     const std::vector<std::string>& recordedBones, const GameRecord& record) {
    Fingerprint f;
    addStructure(f, data.model, meshIndex, jointNames, recordedBones, record);
    // Covers every accessor of the file, not only this mesh's, but skips the check accessor
    // itself, since it holds the result.
    for (std::size_t a = 0; a < data.model.accessors.size(); ++a)
        if (static_cast<int>(a) != record.check)
            AccessorView(data, static_cast<int>(a), kAnyType, kAnyComponents, "accessor of the file").addTo(f);
    return f.value();
}

std::optional<uint64_t> storedCheck(const GltfData& data, const GameRecord& record) {
    // The range is checked first, so a stale index gives nullopt instead of reaching AccessorView.
    if (record.check < 0 || static_cast<std::size_t>(record.check) >= data.model.accessors.size()) return std::nullopt;
    try {
        const AccessorView view(data, record.check, TINYGLTF_TYPE_SCALAR, kUintOnly, "check of the game record");
        if (view.count() != 2) return std::nullopt;
        // The low half comes first: entries 0x89ABCDEF then 0x01234567 give 0x0123456789ABCDEF.
        return uint64_t{view.whole(0, 0)} | uint64_t{view.whole(1, 0)} << 32;
    } catch (const MeshError&) {
        return std::nullopt;
    }
}

bool recordFits(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
                const std::vector<std::string>& recordedBones, const GameRecord& record) {
    const std::optional<uint64_t> stored = storedCheck(data, record);
    if (!stored) return false;
    try {
        return recordCheck(data, meshIndex, jointNames, recordedBones, record) == *stored;
    } catch (const MeshError&) {
        return false;
    }
}

std::string deletedBoneName(int32_t number) { return "(deleted bone " + std::to_string(number) + ")"; }

std::optional<int32_t> deletedBoneNumber(std::string_view name) {
    constexpr std::string_view kStart = "(deleted bone ", kEnd = ")";
    // The size test demands at least one character between the prefix and the closing bracket.
    if (name.size() <= kStart.size() + kEnd.size() || name.substr(0, kStart.size()) != kStart ||
        name.substr(name.size() - kEnd.size()) != kEnd)
        return std::nullopt;
    const std::string_view digits = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    // At most nine digits keeps n below 10^9, inside int32, so the loop below cannot overflow. A
    // leading zero is refused so that each number has one spelling and matches deletedBoneName:
    // "(deleted bone 07)" fails, while "(deleted bone 7)" gives 7.
    if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

Value floatValue(float value) {
    if (std::isnan(value)) return Value(std::string("NAN"));
    if (std::isinf(value)) return Value(std::string(value > 0 ? "INF" : "-INF"));
    // Finite floats widen to double exactly, so floatFrom gets the same float back.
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
        // The match is case-sensitive: only the exact texts floatValue writes are accepted.
        if (text == "NAN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "INF") return std::numeric_limits<float>::infinity();
        if (text == "-INF") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.IsNumber()) return std::nullopt;
    const double d = value.GetNumberAsDouble();
    // A float field holds only what a float can: anything else is not ours.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<int32_t> int32From(const Value& value) {
    if (value.IsInt()) return value.GetNumberAsInt();
    if (!value.IsReal()) return std::nullopt;
    const double d = value.GetNumberAsDouble();
    // A real is accepted only when it is whole and in range: 3.0 gives 3, while 3.5 or 3e10 give
    // nullopt. The negated range test also refuses NaN.
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) || d != std::floor(d))
        return std::nullopt;
    return static_cast<int32_t>(d);
}

std::optional<std::array<float, 4>> colourFrom(const Value& value) {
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
    // Has is asked only of objects; any other value, or a missing key, gives nullptr.
    if (!object.IsObject() || !object.Has(key)) return nullptr;
    return &object.Get(key);
}

}  // namespace qmc
