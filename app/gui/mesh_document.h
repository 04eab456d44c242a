// One mesh a tab of the main window works on, and what the user has done to
// it: the file it came from and the changes not yet written. The main window
// keeps one per tab ("Export Meshes": the chosen file; "Import Meshes": the
// loaded OBJ; "Edit Meshes": the opened game mesh), and the material panel,
// the bone editor and the preview work on the mesh of the selected tab.
//
// revision counts every change to the mesh (a load, an import, an edit) and
// loads every load, so that whoever shows the mesh knows when what it shows
// is out of date, and when it is another mesh, without comparing meshes.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "model/mesh_record.h"
#include "model/texture_image.h"

namespace qmc::gui {

struct MeshDocument {
    MeshRecord mesh;
    // The file the mesh was loaded from or opened; empty while there is none.
    QString path;
    // What happened to the mesh since it was loaded or last written, in the
    // words the questions use ("imported bones"), each once.
    QStringList changes;
    // After "Import Bones": 1 for each vertex that took the weights of the
    // nearest source vertex rather than those of one at its very position.
    std::vector<std::uint8_t> calculatedWeights;
    // The pictures the loaded file holds inside it for its materials (a
    // glTF file's embedded images), which "Convert" writes beside the mesh.
    TextureImages textures;
    // Why the file at path could not be read (only the file chosen on
    // "Export Meshes" is kept without its mesh: the export reads it again).
    QString readProblem;
    // The last thing worth knowing about the mesh that its counts do not
    // show (UV set 2 imported, a material library not read), for the status
    // bar; a new load starts without one.
    QString note;
    std::uint64_t revision = 0;
    std::uint64_t loads = 0;

    bool isOpen() const { return !path.isEmpty(); }
    bool hasMaterials() const { return !mesh.materials.empty(); }

    // A mesh read from path takes the place of the one before (with the
    // pictures it came with).
    void replace(MeshRecord loaded, const QString& from, TextureImages pictures = {});
    // The mesh changed in place; change (when not empty) is not saved yet.
    void noteChange(const QString& change);
    void saved() { changes.clear(); }

    // What a question says of the mesh, "The mesh loaded from PATH has
    // changes that are not saved (imported bones)."; empty when it has none.
    QString unsavedText(const QString& how) const;
};

}  // namespace qmc::gui
