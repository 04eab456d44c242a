// The writers format big runs of lines on two threads, in pieces that reach
// the file in order. However the runs are cut, the files must hold the bytes
// one thread writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "formats/ams/ams_writer.h"
#include "formats/common/format_in_order.h"
#include "formats/obj/obj_writer.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

const FormatSplit kOneThread{SIZE_MAX, kFormatPiece};

// The .ams, .obj and .mtl texts of mesh written with split.
std::string written(MeshRecord mesh, const FormatSplit& split) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("m.ams"), mesh, feedback, Replaced::discard, split);
    writeOBJ(mesh, dir.file("m"), feedback, Replaced::discard, split);
    return test::readBytes(dir.file("m.ams")) + test::readBytes(dir.file("m.obj")) + test::readBytes(dir.file("m.mtl"));
}

// A mesh with every section, faces in several material groups (and some
// without a valid material), weight lists of different lengths.
MeshRecord mixedMesh(int rings, int segments) {
    MeshRecord mesh = test::generateCharacter({rings, segments, 4, true});
    for (std::size_t i = 0; i < mesh.triangles.size(); i += 5) mesh.triangles[i].materialNr = -1;
    mesh.triangles[1].normalVertexNr = {-1, -1, -1};
    return mesh;
}

TEST(FormatInOrder, WritersOnTwoThreadsWriteTheBytesOfOne) {
    const MeshRecord mesh = mixedMesh(9, 13);
    const std::string one = written(mesh, kOneThread);
    // Pieces of one element, of a few, of a prime, more than half a run.
    for (const std::size_t piece : {1, 2, 7, 64, 150}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(written(mesh, {1, piece}), one);
    }
}

TEST(FormatInOrder, BigMeshesTakeTwoThreadsAndWriteTheBytesOfOne) {
    // Every run past the size that splits by default; pieces past the
    // buffer's size (3 MB of triangles) as well.
    const MeshRecord mesh = mixedMesh(130, 130);
    ASSERT_GT(mesh.positionVertices.size(), kFormatOnTwoThreadsFrom);
    const std::string one = written(mesh, kOneThread);
    EXPECT_EQ(written(mesh, {}), one);
    EXPECT_EQ(written(mesh, {1, 20000}), one);
}

}  // namespace
}  // namespace qmc
