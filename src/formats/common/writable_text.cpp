/*
 * Checks names before a writer puts them on a line, and quotes a bad one for the error.
 * checkWritableNames tests each name the chosen format writes with isWritableText; the first that
 * fails goes to refuse, which throws MeshError quoting it through quotedForMessage.
 */
#include "formats/common/writable_text.h"

#include <cstdio>

#include "model/mesh_error.h"

namespace qmc {

bool isWritableText(std::string_view text) {
    // Bytes are compared as unsigned, so bytes of 0x80 and above pass, as does 0x7F.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
    return true;
}

std::string quotedForMessage(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string out = "\"";
    // Only the first 40 bytes are quoted; a longer text gets ... inside the closing quote.
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            // Any other control byte becomes four characters, 0x07 as \x07; eight bytes hold them
            // and the terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += text.size() > kLongest ? "...\"" : "\"";
    return out;
}

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& whose, std::string_view text) {
    throw MeshError(path, whose + " " + quotedForMessage(text) +
                              " holds a line break or another control character and cannot be written on one line");
}

}  // namespace

void checkWritableNames(const MeshRecord& mesh, const std::string& path, NamesWritten which) {
    // wavefront checks the mesh name but no class or bone names, gameText the reverse; material
    // names and textures are checked for both.
    const bool gameText = which == NamesWritten::gameText;
    if (!gameText && !isWritableText(mesh.meshName)) refuse(path, "the mesh name", mesh.meshName);
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const Material& m = mesh.materials[i];
        const std::string which_ = "material " + std::to_string(i + 1);
        if (!isWritableText(m.name)) refuse(path, "the name of " + which_, m.name);
        if (!isWritableText(m.texture)) refuse(path, "the texture of " + which_, m.texture);
        if (gameText && !isWritableText(m.className)) refuse(path, "the class name of " + which_, m.className);
    }
    if (!gameText) return;
    // Bones are named by their 0-based index, unlike materials, which count from 1.
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        if (!isWritableText(mesh.boneNames[i]))
            refuse(path, "the name of bone " + std::to_string(i), mesh.boneNames[i]);
}

}  // namespace qmc
