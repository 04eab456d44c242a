// The per-tab mesh of the main window (mesh_document.h).
#include "mesh_document.h"

namespace qmc::gui {

// Everything tied to the previous mesh is dropped, and both counters rise, so a viewer that
// compares loads sees a different mesh rather than an edit of the same one.
void MeshDocument::replace(MeshRecord loaded, const QString& from, TextureImages pictures) {
    mesh = std::move(loaded);
    path = from;
    textures = std::move(pictures);
    changes.clear();
    calculatedWeights.clear();
    readProblem.clear();
    note.clear();
    ++revision;
    ++loads;
}

void MeshDocument::noteChange(const QString& change) {
    // An empty or repeated change leaves the list unchanged, yet revision still rises because the
    // mesh itself changed.
    if (!change.isEmpty() && !changes.contains(change)) changes << change;
    ++revision;
}

QString MeshDocument::unsavedText(const QString& how) const {
    if (changes.isEmpty()) return {};
    return QStringLiteral("The mesh ") + how + QStringLiteral(" from ") + path +
           QStringLiteral(" has changes that are not saved (") + changes.join(QStringLiteral(", ")) +
           QStringLiteral(").");
}

}  // namespace qmc::gui
