// Editing a game mesh without going through OBJ: the batch material edits
// of the command line, and saving a game mesh in its text form with a backup
// copy of the file it replaces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// What to change in each selected material; an empty field changes nothing.
struct MaterialEdits {
    std::optional<int32_t> flags;        // the whole flag word
    std::vector<int> setFlags;           // bit numbers to set
    std::vector<int> clearFlags;         // bit numbers to clear
    std::optional<std::string> texture;  // the bare name the game uses ("wood")
    std::optional<int32_t> srcBlend;
    std::optional<int32_t> dstBlend;
    std::optional<float> power;

    bool any() const {
        return flags || !setFlags.empty() || !clearFlags.empty() || texture || srcBlend || dstBlend || power;
    }
};

// The bit of the flag whose caption is name (any letter case), or -1.
int flagBitByName(std::string_view name);

// The captions of the flags set in a flag word, joined by ", ".
std::string flagNames(int32_t flags);

// The numbers and texture of a material as `info` shows them under its name:
// "flags 5 (Textured, Transparency Map), srcBlend 2, ..., texture wood".
std::string materialSummary(const Material& material);

// Which materials an edit applies to: all of them (empty selector), the one
// numbered from 1, or every one with exactly that name. Throws MeshError
// naming path when the selector matches no material.
std::vector<std::size_t> selectMaterials(const MeshRecord& mesh, const std::string& selector, const std::string& path);

void applyMaterialEdits(Material& material, const MaterialEdits& edits);

// Writes mesh in the text form to path. The file it replaces becomes
// path + ".bak" (with Replaced::keepAsBackup), an older backup being
// replaced only once the new file is complete. Returns the path written.
std::string saveWithBackup(const std::string& path, const MeshRecord& mesh, Feedback& feedback,
                           Replaced replaced = Replaced::keepAsBackup);

}  // namespace qmc
