// Every kind of mesh file the program reads or writes, in one table: what a
// file is (by the end of its name, in any letter case), what part it plays,
// how it is read and written, and how the desktop program's file chooser
// offers it. Commands, operations and windows ask the table; none of them
// tests a name's extension itself.
//
// A row is one extension. A format with two (glTF: ".glb" one file, ".gltf"
// with its ".bin") has a row for each, both of the same FileFormat; a
// message names them together ("the name must end in .glb or .gltf").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"
#include "model/texture_image.h"

namespace qmc {

enum class FileFormat : std::uint8_t { ams, wms, obj, gltf };

enum class FormatRole : std::uint8_t {
    gameText,    // the game's mesh as text: what "Convert" and "edit" write
    gameBinary,  // the game's mesh as it ships
    exchange,    // what 3D editors read and write; comes back through an import
};

struct WrittenFile {
    std::string_view extension;  // empty: no such file
    // How a message names it; empty for a name that any program may use
    // (a glTF buffer's ".bin").
    std::string_view kind;
};

struct MeshFormat {
    FileFormat format;
    FormatRole role;
    std::string_view extension;  // lower case, with its dot
    std::string_view kind;       // how a message names such a file: "a Wavefront OBJ file"
    // The file chooser's entry the format is offered under, and its pattern
    // (rows of one label share an entry; "*.?ms" is the game's own pattern).
    std::string_view chooserLabel;
    std::string_view chooserPattern;
    // What a write makes of a base path (the path without its extension):
    // base + each of these; the first is the file a message names.
    std::array<WrittenFile, 2> writes;

    // Game meshes only (else null): the file read keeping the arrays asked for.
    MeshRecord (*readGame)(const std::string& path, Feedback& feedback, MeshArrays arrays);
    // Exchange files only (else null): the file read whole. original, when
    // not null, is a game mesh that fills in what the file lacks (its
    // materials' game fields, its bone names), where the format can say
    // which is which. filesRead gets every file read (the file itself, its
    // buffer files), so that the caller never writes over one of them.
    // textures, when not null, gets the pictures the file holds inside it
    // for its materials (glTF), for the game's texture folder.
    MeshRecord (*readExchange)(const std::string& path, const MeshRecord* original, Feedback& feedback,
                               std::vector<std::string>& filesRead, TextureImages* textures);
    // The file read for its counts (MeshArrays::none where the reader can).
    MeshSummary (*summarize)(const std::string& path, Feedback& feedback);
    // Writes mesh at basePath + writes (a material without a name may be
    // named in mesh itself). Returns the path of the first file.
    std::string (*write)(MeshRecord& mesh, const std::string& basePath, Feedback& feedback, Replaced replaced);
};

// The rows, game meshes first (text, binary), then the exchange formats in
// the order the file chooser lists them.
std::span<const MeshFormat> meshFormats();

// The row whose extension ends path (any letter case), or null.
const MeshFormat* formatOf(std::string_view path);

// The row of this extension, which must be in the table (".gltf").
const MeshFormat& formatWithExtension(std::string_view lowerExtension);

// The row that writes a format: its first.
const MeshFormat& formatWriting(FileFormat format);

bool isGameMesh(const MeshFormat& format);
bool namesGameMesh(std::string_view path);
bool namesFormat(std::string_view path, FileFormat format);

// Which rows a command or a file chooser takes.
using FormatFilter = bool (*)(const MeshFormat&);

// ".ams or .wms": the extensions of the rows that pass, for a message that
// says what a name must end in.
std::string extensionsOf(FormatFilter passes);
std::string extensionsOf(FileFormat format);

// What path would be taken for when a row that passes writes it: the kind
// of the written file (".mtl": "a material library"), or empty.
std::string_view writtenKindOf(std::string_view path, FormatFilter passes);

// The filter text of the desktop program's file chooser for the rows that
// pass: "label (patterns)|patterns" per label, joined by "|". label, when
// given, stands for all of them in one entry.
std::string chooserFilter(FormatFilter passes, std::string_view label = {});

// Whether fileName (no folder) matches a chooser pattern of a row that
// passes, as the chooser matches it: "*" any run of bytes, "?" any one, the
// rest in any letter case. A dropped file is taken when the chooser would
// have offered it.
bool chooserOffers(std::string_view fileName, FormatFilter passes);

}  // namespace qmc
