// Editing one material of the loaded mesh: the texts of the material panel,
// its texture name and colours, and the flag word behind the flags dialog.
//
// Rows are the 0-based rows of the material list: row r is materials[r].
// Panel numbers are shown with the locale-independent number text ("."),
// and read back by number parsing, so that a value shown and applied
// unchanged keeps its value in every locale. Applying is all or nothing: a
// number out of its field's range, or a texture name the game could not
// find, throws MeshError and changes no field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/material_fields.h"
#include "model/mesh_record.h"

namespace qmc {

// Bits 0 to 29 of a material's flag word have names; bits 30 and 31 do not.
inline constexpr int kMaterialFlagCount = 30;

enum class FlagColumn { left, middle, right };

// One check box of the flags dialog; rows count from 1 at the top, up to 11.
struct MaterialFlag {
    const char* caption;
    FlagColumn column;
    int row;
};

// Indexed by bit number.
extern const std::array<MaterialFlag, kMaterialFlagCount> kMaterialFlags;

// Check box states, indexed by bit number.
using FlagBoxes = std::array<bool, kMaterialFlagCount>;

// The binary digits of value: "1" when negative else "0", then bits `bits`
// down to 0 (for bits = 30, the 32-bit two's complement pattern). nullopt
// when value is greater than 2 to the power bits; the caller then shows
// tooLargeMessage(bits).
std::optional<std::string> toBinaryString(int32_t value, int bits);

// "Number must be no larger than " followed by 2^bits written with one
// leading blank, hence the two blanks before the digits.
std::string tooLargeMessage(int bits);

// The boxes that a flag word checks (bits 0 to 29 of its two's complement);
// nullopt when toBinaryString rejects it.
std::optional<FlagBoxes> flagBoxes(int32_t value);

// The flag word of the checked boxes: 0 to 2^30 - 1.
int32_t reCalcFlags(const FlagBoxes& boxes);

// What the panel shows for a material: a box of text for each field that
// has a label (kMaterialFields), and the colours its colour buttons stand
// for (kept as Float32, so that a colour the user left alone is stored back
// exactly). Both are indexed by the field's row; t["srcBlend"] and
// t.colour("ambient") find them by member name. The texture's box holds the
// bare name the game uses ("wood"), whatever form the mesh keeps.
struct MaterialPanelText {
    std::array<std::string, kMaterialFieldCount> texts{};
    std::array<Colour, kMaterialFieldCount> colours{};

    std::string& operator[](std::string_view name) { return texts.at(materialFieldRow(name)); }
    const std::string& operator[](std::string_view name) const { return texts.at(materialFieldRow(name)); }
    Colour& colour(std::string_view name) { return colours.at(materialFieldRow(name)); }
    const Colour& colour(std::string_view name) const { return colours.at(materialFieldRow(name)); }
    friend bool operator==(const MaterialPanelText&, const MaterialPanelText&) = default;
};

// Whether the panel shows the field of that row, as a box of text (boxed)
// or a colour button.
constexpr bool onPanel(const MaterialField& f) { return !f.label.empty(); }
constexpr bool boxed(const MaterialField& f) { return onPanel(f) && f.kind != MaterialFieldKind::colour; }

MaterialPanelText materialPanelText(const Material& material);

// The panel's "Apply": stores every field into material row. Does nothing and
// returns false when row is not a material (no row selected). Throws
// MeshError, changing nothing, when a number is out of its field's range or
// the texture name holds a folder or an extension.
//
// The texture: a name still as shown keeps the stored text untouched (a
// binary mesh's "dark.wood", kept as "..\texture\dark.wood.png", shows
// "dark" and must not lose ".wood" by being applied). A new name takes the form of
// the texture it replaces: a mesh read from a game file keeps every texture
// as "..\texture\<name>.png" (the empty name too, "..\texture\.png"), a
// material from a material library as the bare name (empty when it has
// none). So every mesh stays in the one form its reader gave it; the text
// writer takes both (textTextureName), and the OBJ writer's "map_Kd" keeps
// pointing where it did for the other materials.
bool applyMaterialPanel(MeshRecord& mesh, int32_t row, const MaterialPanelText& text);

// A number box whose text the number rule does not read whole ("abc",
// "12abc", "12.5p", an empty box): "Apply" still stores the number the text
// starts with (0 when none), and the panel says so rather than let a typo
// pass as a value. A box still showing the stored value is never one (the
// text a NaN shows, "NAN", reads as 0 but is stored back unchanged).
struct UnreadNumber {
    std::string_view label;
    std::string typed;
    // What the box shows after "Apply"; nullopt when the number is beyond
    // its field's range, which "Apply" refuses.
    std::optional<std::string> stored;
};

// The box of field row holding text, for material shown; nullopt when the
// box is no number box or its text is read whole.
std::optional<UnreadNumber> unreadNumber(std::size_t row, const std::string& text, const Material& shown);
// Every such box of the panel's text, in the order of kMaterialFields.
std::vector<UnreadNumber> unreadNumbers(const MaterialPanelText& text, const Material& shown);
// What the panel reports after "Apply": "srcBlend: 'abc' is not a number,
// stored 0".
std::string unreadNumberNote(const UnreadNumber& box);

// A colour as the 8-bit red, green and blue of a colour button: each channel
// clamped to 0..1 (NaN as 0) and rounded to 0..255.
using ColourBytes = std::array<int, 3>;
ColourBytes colourBytes(const Colour& colour);

// What a colour button holds after the colour dialog answered rgb. A colour
// the dialog gives back as it was shown keeps its Float32 values exactly;
// another becomes rgb / 255 as Float32. Alpha stays as it was: the dialog
// has none.
Colour chosenColour(const Colour& current, const ColourBytes& rgb);

// The flags dialog's "Apply": the value box's number becomes the flag word of
// material row. Same rules as applyMaterialPanel.
bool applyFlagWord(MeshRecord& mesh, int32_t row, std::string_view valueText);

}  // namespace qmc
