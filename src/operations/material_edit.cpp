/*
 * Moves a material between its stored fields and the texts of the material panel and flags dialog.
 * materialPanelText and applyMaterialPanel walk kMaterialFields row by row, so the panel's text
 * and colour arrays are indexed by the same row as the table. Applying fills a copy of the
 * material and writes it back only after every box has parsed, so a thrown MeshError leaves the
 * mesh as it was. The flag word goes to the dialog's 30 boxes through toBinaryString and
 * flagBoxes, and comes back through reCalcFlags. colourBytes and chosenColour convert colours to
 * and from the dialog's 8-bit channels, keeping any value the user left alone exact.
 */
#include "operations/material_edit.h"

#include <algorithm>
#include <cmath>

#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/texture_path.h"

namespace qmc {

namespace {
// Short aliases so that each row of the flag table fits on one line.
constexpr FlagColumn L = FlagColumn::left;
constexpr FlagColumn M = FlagColumn::middle;
constexpr FlagColumn R = FlagColumn::right;
}  // namespace

// An entry's position is its bit number, and column and row place its box in the dialog, so
// reordering entries would attach a caption to a different bit.
const std::array<MaterialFlag, kMaterialFlagCount> kMaterialFlags = {{
    {"Textured", L, 1},              // bit 0
    {"Bump Map", M, 7},              // bit 1
    {"Transparency Map", M, 3},      // bit 2
    {"Transparency", L, 5},          // bit 3
    {"2 Sided", L, 3},               // bit 4
    {"Wireframe", L, 2},             // bit 5
    {"Comic Style", L, 4},           // bit 6
    {"Specular Map", M, 2},          // bit 7
    {"Specular", L, 11},             // bit 8
    {"Flat", L, 10},                 // bit 9
    {"Phong", L, 9},                 // bit 10
    {"Metal", L, 8},                 // bit 11
    {"Skin", L, 7},                  // bit 12
    {"Reflection Map", M, 6},        // bit 13
    {"Reflectivity Map", M, 4},      // bit 14
    {"Diffuse Map", M, 1},           // bit 15
    {"No Antialias", R, 2},          // bit 16
    {"Prefer Antialias", R, 3},      // bit 17
    {"Light map", M, 8},             // bit 18
    {"Radiosity", M, 10},            // bit 19
    {"No Lighting", R, 1},           // bit 20
    {"Texture Clamp", R, 8},         // bit 21
    {"No Defer", R, 4},              // bit 22
    {"No Shadow", R, 5},             // bit 23
    {"Colour and Light Map", M, 5},  // bit 24
    {"Radiosity 2", M, 11},          // bit 25
    {"Intern", R, 11},               // bit 26
    {"Modulo 2X", R, 9},             // bit 27
    {"Modulo 4X", R, 10},            // bit 28
    {"No Shadow Cast", R, 6},        // bit 29
}};

std::optional<std::string> toBinaryString(int32_t value, int bits) {
    // The test is done in double so that 2^bits cannot overflow. Negative values always pass,
    // while with bits = 30, 1073741824 passes and 1073741825 is rejected.
    if (static_cast<double>(value) > std::ldexp(1.0, bits)) return std::nullopt;
    // A sign digit is followed by bits + 1 digits, giving bits + 2 characters (32 for bits = 30).
    // For example, 5 with bits = 3 gives "00101", and -1 with bits = 2 gives "1111". When bits is
    // negative only the sign digit is returned.
    std::string digits(1, value < 0 ? '1' : '0');
    if (bits >= 0) digits.reserve(static_cast<std::size_t>(bits) + 2);
    // Widened to 64 bits so that shifts up to 62 stay in range, and bits above 31 repeat the sign.
    const int64_t v = value;
    for (int n = bits; n >= 0; --n) {
        // Beyond bit 62 every bit of a sign-extended Int32 equals its sign.
        const bool set = n > 62 ? v < 0 : ((v >> n) & 1) != 0;
        digits.push_back(set ? '1' : '0');
    }
    return digits;
}

std::string tooLargeMessage(int bits) { return "Number must be no larger than  " + doubleText(std::ldexp(1.0, bits)); }

std::optional<FlagBoxes> flagBoxes(int32_t value) {
    // Exactly 2^30 passes, but its only set bit is 30, which has no box, so every box comes out
    // unchecked. -1 checks all 30 boxes.
    const std::optional<std::string> digits = toBinaryString(value, kMaterialFlagCount);
    if (!digits) return std::nullopt;
    // The last digit is bit 0.
    FlagBoxes boxes{};
    for (int bit = 0; bit < kMaterialFlagCount; ++bit)
        boxes[static_cast<std::size_t>(bit)] = (*digits)[digits->size() - 1 - static_cast<std::size_t>(bit)] == '1';
    return boxes;
}

// Adds 2^bit for each checked box. With 30 boxes the sum is at most 2^30 - 1, so it fits in an
// int32. Bits 30 and 31 of the word the boxes were taken from are not carried back.
int32_t reCalcFlags(const FlagBoxes& boxes) {
    int32_t sum = 0;
    int32_t weight = 1;
    for (bool checked : boxes) {
        if (checked) sum += weight;
        weight *= 2;
    }
    return sum;
}

MaterialPanelText materialPanelText(const Material& m) {
    MaterialPanelText text;
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row) {
        const MaterialField& f = kMaterialFields[row];
        // Fields without a label get no text. Colour fields fill colours instead of texts, and
        // length and unkept fields stay empty.
        if (!onPanel(f)) continue;
        std::string& box = text.texts[row];
        switch (f.kind) {
        case MaterialFieldKind::whole:
            box = intText(m.*f.whole);
            break;
        case MaterialFieldKind::real:
            box = floatText(m.*f.real);
            break;
        case MaterialFieldKind::colour:
            text.colours[row] = m.*f.colour;
            break;
        case MaterialFieldKind::text:
            box = m.*f.text;
            break;
        case MaterialFieldKind::texture:
            box = std::string(textTextureName(m.*f.text));
            break;
        case MaterialFieldKind::length:
        case MaterialFieldKind::unkept:
            break;
        }
    }
    return text;
}

namespace {

// A box whose text is still the one shown keeps the stored value exactly:
// the shown text has only 7 significant digits.
float floatField(std::string_view field, const std::string& text, float current) {
    // For example, a stored 0.1f shown with 7 digits would not parse back to the same bits, so
    // unchanged text returns the stored value itself.
    if (text == floatText(current)) return current;
    if (const std::optional<float> v = parseFloat32(text)) return *v;
    throw MeshError({}, std::string(field) + " \"" + text +
                            "\" is beyond the range of a single-precision number; the material was not changed");
}

int32_t intField(std::string_view field, std::string_view text) {
    // Throws naming the field label, and the message says the material was not changed.
    if (const std::optional<int32_t> v = parseInt32(text)) return *v;
    throw MeshError({}, std::string(field) + " \"" + std::string(text) +
                            "\" is not a whole number from -2147483648 to 2147483647; the material was not changed");
}

// The form rule is on applyMaterialPanel. The readers make every texture
// of a game mesh "..\texture\<name>.png" and every library texture a bare
// name without "." or "\", which tells the two forms apart.
std::string textureField(const std::string& text, const std::string& current) {
    // A texture name left as shown keeps its stored text, so "..\texture\dark.wood.png" survives
    // being shown as "dark".
    if (text == textTextureName(current)) return current;
    // Any '.' or '\' is refused, which also rejects names such as "a.b" that have no folder.
    if (text.find_first_of(".\\") != std::string::npos)
        throw MeshError({}, "The texture \"" + text +
                                "\" is not a bare name: the game looks for ..\\texture\\<name>.png itself, so the "
                                "name has no folder and no extension; the material was not changed");
    // The new name takes the form of the texture it replaces: a full game path when the old one
    // was one, otherwise the bare name.
    return isGameTexturePath(current) ? gameTexturePath(text) : text;
}

Material* materialAt(MeshRecord& mesh, int32_t row) {
    // A negative row, such as when no row is selected, or a row past the end gives null.
    if (row < 0 || row >= mesh.numMaterials()) return nullptr;
    return &mesh.materials[static_cast<std::size_t>(row)];
}

}  // namespace

bool applyMaterialPanel(MeshRecord& mesh, int32_t row, const MaterialPanelText& text) {
    Material* target = materialAt(mesh, row);
    if (!target) return false;
    // Every field is written into this copy. A throw from intField, floatField or textureField
    // leaves *target untouched.
    Material m = *target;
    for (std::size_t field = 0; field < kMaterialFieldCount; ++field) {
        const MaterialField& f = kMaterialFields[field];
        if (!onPanel(f)) continue;
        const std::string& box = text.texts[field];
        switch (f.kind) {
        case MaterialFieldKind::whole:
            m.*f.whole = intField(f.label, box);
            break;
        case MaterialFieldKind::real:
            m.*f.real = floatField(f.label, box, m.*f.real);
            break;
        case MaterialFieldKind::colour:
            m.*f.colour = text.colours[field];
            break;
        case MaterialFieldKind::text:
            m.*f.text = box;
            break;
        case MaterialFieldKind::texture:
            m.*f.text = textureField(box, m.*f.text);
            break;
        case MaterialFieldKind::length:
        case MaterialFieldKind::unkept:
            break;
        }
    }
    *target = std::move(m);
    return true;
}

std::optional<UnreadNumber> unreadNumber(std::size_t row, const std::string& text, const Material& shown) {
    // Rows outside the table, unlabelled rows and colour rows are never reported.
    if (row >= kMaterialFieldCount || !boxed(kMaterialFields[row])) return std::nullopt;
    const MaterialField& f = kMaterialFields[row];
    std::optional<std::string> stored;
    switch (f.kind) {
    case MaterialFieldKind::whole:
        // Text equal to the shown value, or read whole, needs no note.
        if (text == intText(shown.*f.whole) || readsWhole(text)) return std::nullopt;
        // Otherwise stored is what the parse keeps; it stays nullopt when the number is out of
        // range.
        if (const std::optional<int32_t> v = parseInt32(text)) stored = intText(*v);
        break;
    case MaterialFieldKind::real:
        if (text == floatText(shown.*f.real) || readsWhole(text)) return std::nullopt;
        if (const std::optional<float> v = parseFloat32(text)) stored = floatText(*v);
        break;
    // Text and texture boxes are not number boxes.
    default:
        return std::nullopt;
    }
    return UnreadNumber{f.label, text, std::move(stored)};
}

std::vector<UnreadNumber> unreadNumbers(const MaterialPanelText& text, const Material& shown) {
    std::vector<UnreadNumber> boxes;
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row)
        if (std::optional<UnreadNumber> box = unreadNumber(row, text.texts[row], shown)) boxes.push_back(*box);
    return boxes;
}

std::string unreadNumberNote(const UnreadNumber& box) {
    // Only blanks, tabs and newlines count as empty, so "label: the box is empty, stored 0" needs
    // one of those.
    const bool blank = box.typed.find_first_not_of(" \t\n") == std::string::npos;
    std::string note = std::string(box.label) + ": ";
    // Appended piece by piece: GCC 12 misreads "x" + string + "y" (-Wrestrict).
    if (blank)
        note += "the box is empty";
    else
        note.append("'").append(excerpt(box.typed)).append("' is not a number");
    // Adds the stored value, or says the number was beyond range when there is none.
    note += box.stored ? ", stored " + *box.stored : ", beyond the field's range";
    return note;
}

ColourBytes colourBytes(const Colour& colour) {
    ColourBytes rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Each of the first three channels is handled: NaN becomes 0, and other values are clamped
        // to 0..1 before scaling. For example, 0.5 gives 127.5, which rounds to 128.
        const float c = std::isnan(colour[i]) ? 0.0f : std::clamp(colour[i], 0.0f, 1.0f);
        rgb[i] = static_cast<int>(std::lround(c * 255.0f));
    }
    return rgb;
}

Colour chosenColour(const Colour& current, const ColourBytes& rgb) {
    // Bytes that match what was shown return the exact floats. Otherwise the copy keeps its
    // channels beyond the third, and 128 becomes about 0.50196.
    if (rgb == colourBytes(current)) return current;
    Colour c = current;
    for (std::size_t i = 0; i < rgb.size(); ++i) c[i] = static_cast<float>(std::clamp(rgb[i], 0, 255)) / 255.0f;
    return c;
}

bool applyFlagWord(MeshRecord& mesh, int32_t row, std::string_view valueText) {
    Material* target = materialAt(mesh, row);
    if (!target) return false;
    // The "flags" row's label names the field in any error, and flags is assigned only after the
    // text parses.
    target->flags = intField(kMaterialFields[materialFieldRow("flags")].label, valueText);
    return true;
}

}  // namespace qmc
