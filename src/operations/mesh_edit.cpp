/*
 * Carries out the command line's material edits and the plain save of a game mesh. selectMaterials
 * picks the indexes of the materials to edit, applyMaterialEdits changes each chosen one, and
 * saveWithBackup writes the mesh through the AMS writer. flagBitByName, flagNames and
 * materialSummary translate between flag bits and material fields on one side and the captions and
 * names in the material tables on the other.
 */
#include "operations/mesh_edit.h"

#include <algorithm>

#include "formats/ams/ams_writer.h"
#include "model/material_fields.h"
#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/texture_path.h"
#include "model/words.h"
#include "operations/material_edit.h"
#include "runtime/ascii.h"

namespace qmc {

// A linear search of the flag table. A name that matches no caption gives -1, which callers must
// check before using the result as a bit.
int flagBitByName(std::string_view name) {
    for (int bit = 0; bit < kMaterialFlagCount; ++bit) {
        if (equalsIgnoringCase(kMaterialFlags[static_cast<std::size_t>(bit)].caption, name)) return bit;
    }
    return -1;
}

// Each bit is tested on the unsigned value, so bit 31 works too. Set bits at or above
// kMaterialFlagCount have no caption and are left out; flags 5 gives the captions of bits 0 and 2.
std::string flagNames(int32_t flags) {
    std::string names;
    for (int bit = 0; bit < kMaterialFlagCount; ++bit) {
        if (!(static_cast<uint32_t>(flags) & (1u << bit))) continue;
        if (!names.empty()) names += ", ";
        names += kMaterialFlags[static_cast<std::size_t>(bit)].caption;
    }
    return names;
}

// Walks summary places 1, 2, 3 and so on, and stops at the first place that no field claims, so
// the places must run from 1 without gaps. Each field adds its name and then a value that depends
// on its kind; colour and unkept fields add only their name.
std::string materialSummary(const Material& m) {
    std::string summary;
    for (int place = 1;; ++place) {
        const auto f = std::find_if(kMaterialFields.begin(), kMaterialFields.end(),
                                    [place](const MaterialField& field) { return field.summaryPlace == place; });
        if (f == kMaterialFields.end()) return summary;
        if (place > 1) summary += ", ";
        summary += std::string(f->name) + " ";
        switch (f->kind) {
        case MaterialFieldKind::whole:
        case MaterialFieldKind::length:
            summary += intText(m.*f->whole);
            // The flag word is read by its captions too.
            if (f->whole == &Material::flags) summary += " (" + flagNames(m.flags) + ")";
            break;
        case MaterialFieldKind::real:
            summary += floatText(m.*f->real);
            break;
        case MaterialFieldKind::text:
            summary += m.*f->text;
            break;
        case MaterialFieldKind::texture:
            summary += (m.*f->text).empty() ? "(none)" : std::string(textTextureName(m.*f->text));
            break;
        case MaterialFieldKind::colour:
        case MaterialFieldKind::unkept:
            break;
        }
    }
}

std::vector<std::size_t> selectMaterials(const MeshRecord& mesh, const std::string& selector, const std::string& path) {
    std::vector<std::size_t> chosen;
    // A selector made only of digits picks by 1-based number, so "0" or a number past the count
    // matches nothing and throws, and a material whose name is all digits cannot be picked by
    // name. Any other selector is compared exactly, letter case included, with each name.
    const bool byNumber = !selector.empty() && selector.find_first_not_of("0123456789") == std::string::npos;
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const bool match = selector.empty() || (byNumber ? parseNumber(selector) == static_cast<double>(i + 1)
                                                         : mesh.materials[i].name == selector);
        if (match) chosen.push_back(i);
    }
    // An empty selector never throws, not even on a mesh without materials, where it returns an
    // empty list.
    if (chosen.empty() && !selector.empty())
        throw MeshError(path, "has no material " + (byNumber ? selector : "named \"" + selector + "\"") + " (it has " +
                                  std::to_string(mesh.materials.size()) + ")");
    return chosen;
}

// The whole flag word is applied first, then the bits to set, then the bits to clear, so a bit in
// both lists ends up cleared. For example, flags 5 with setFlags {1} and clearFlags {0} gives 5 |
// 2 = 7, then 7 & ~1 = 6.
void applyMaterialEdits(Material& material, const MaterialEdits& edits) {
    if (edits.flags) material.flags = *edits.flags;
    for (int bit : edits.setFlags)
        material.flags = static_cast<int32_t>(static_cast<uint32_t>(material.flags) | (1u << bit));
    for (int bit : edits.clearFlags)
        material.flags = static_cast<int32_t>(static_cast<uint32_t>(material.flags) & ~(1u << bit));
    // The given name is stored in the form gameTexturePath makes of it.
    if (edits.texture) material.texture = gameTexturePath(*edits.texture);
    if (edits.srcBlend) material.srcBlend = *edits.srcBlend;
    if (edits.dstBlend) material.dstBlend = *edits.dstBlend;
    if (edits.power) material.power = *edits.power;
}

// Leaves the write, and what becomes of the replaced file, to writeAMS and returns path unchanged.
std::string saveWithBackup(const std::string& path, const MeshRecord& mesh, Feedback& feedback, Replaced replaced) {
    writeAMS(path, mesh, feedback, replaced);
    return path;
}

}  // namespace qmc
