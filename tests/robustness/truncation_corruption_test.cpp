// Half-downloaded and damaged copies of the example files: every cut of the
// binary mesh, a sample of cuts of the text files, and single changed bytes.
// Each copy either reads or fails with a MeshError that names the file;
// the sanitizer build of this suite is what shows "never a crash". What a
// broken copy does read is checked too: a cut file never holds more than
// the whole, a load or import that fails leaves the current mesh as it
// was, and whatever was read can be written out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "robust_support.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

std::string example(const std::string& name) { return test::readBytes(std::string(QMC_EXAMPLES_DIR "/") + name); }

// Every offset near both ends, and evenly spread ones between.
std::vector<std::size_t> sampleOffsets(std::size_t size, std::size_t spread) {
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < size; ++i)
        if (i < 64 || i + 64 >= size || i % std::max<std::size_t>(1, size / spread) == 0) offsets.push_back(i);
    return offsets;
}

struct Change {
    std::size_t at;
    char byte;
};

// A fixed sample of single-byte changes: bytes that mean something to one
// of the readers (line ends, braces, signs, separators, count bytes) and
// random ones, at random places.
std::vector<Change> sampleChanges(std::size_t size, int count, uint32_t seed) {
    static const char meaningful[] = {'\0', '\xff', '\x7f', '\x80', '\r', '\n', '\t', ' ', '{', '}', '=', '-',
                                      '.',  '/',    '9',    'e',    'E',  '&',  'H',  ',', '#', 'v', 'f', '1'};
    std::mt19937 random(seed);
    std::vector<Change> changes;
    for (int i = 0; i < count; ++i) {
        const std::size_t at = random() % size;
        const char byte = i % 2 == 0 ? meaningful[random() % sizeof meaningful] : static_cast<char>(random() & 0xFF);
        changes.push_back({at, byte});
    }
    return changes;
}

struct Counts {
    int32_t vertices, triangles, materials, bones;
};

Counts countsOf(const MeshRecord& m) {
    return {m.numPositionVertices(), m.numTriangles(), m.numMaterials(), m.numBoneNames()};
}

// The cut line itself may read as one element of another kind ("vn 0 1 0"
// cut after its "v"), but a cut file holds no more than that over the whole.
void expectNoMoreThan(const MeshRecord& part, const Counts& whole) {
    EXPECT_LE(part.numPositionVertices(), whole.vertices + 1);
    EXPECT_LE(part.numTriangles(), whole.triangles + 1);
    EXPECT_LE(part.numMaterials(), whole.materials + 1);
    EXPECT_LE(part.numBoneNames(), whole.bones + 1);
}

// What a reader accepted, the writers must take: both forms into dir.
void writeBothForms(const test::TempDir& dir, MeshRecord mesh) {
    SilentFeedback quiet;
    writeAMS(dir.file("again.ams"), mesh, quiet);
    writeOBJ(mesh, dir.file("again"), quiet);
}

// Reads the game mesh at path; false when it failed as it should.
bool readsOrFailsNamingIt(const std::string& path, MeshRecord& mesh) {
    SilentFeedback quiet;
    try {
        mesh = readGameMesh(path, quiet);
        return true;
    } catch (const MeshError& e) {
        EXPECT_EQ(e.path(), path) << e.what();
        return false;
    }
}

// Loads the OBJ file at path over current; on failure current must be as
// it was and the failure must name the OBJ file or its library.
bool loadsOrChangesNothing(const std::string& path, const std::string& library, MeshRecord& current) {
    const MeshRecord before = current;
    test::RecordingFeedback feedback;
    try {
        loadOBJFile(path, current, feedback);
        return true;
    } catch (const MeshError& e) {
        EXPECT_TRUE(test::namesFile(e, path) || test::namesFile(e, library)) << e.what();
        EXPECT_EQ(current, before);
        return false;
    }
}

MeshRecord editedCharacter(const test::TempDir& dir) {
    test::writeBytes(dir.file("base.obj"), example("character_edit.obj"));
    test::writeBytes(dir.file("character_edit.mtl"), example("character_edit.mtl"));
    MeshRecord mesh;
    SilentFeedback quiet;
    loadOBJFile(dir.file("base.obj"), mesh, quiet);
    return mesh;
}

TEST(RobustTruncation, EveryCutOfTheBinaryExampleFailsNamingTheFileAndOffset) {
    const std::string whole = example("character.wms");
    ASSERT_GT(whole.size(), 1000u);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SilentFeedback quiet;
        try {
            readWMSBytes(std::string_view(whole).substr(0, cut), "cut.wms", quiet);
            ADD_FAILURE() << "a file cut at " << cut << " read";
        } catch (const MeshError& e) {
            if (e.path() != "cut.wms" || e.detail().find("byte offset") == std::string::npos)
                ADD_FAILURE() << "cut at " << cut << ": " << e.what();
        }
    }
    // The same through real files, at a sample of cuts.
    test::TempDir dir;
    const std::string path = dir.file("cut.wms");
    for (const std::size_t cut : sampleOffsets(whole.size(), 64)) {
        SCOPED_TRACE(cut);
        test::writeBytes(path, whole.substr(0, cut));
        MeshRecord mesh;
        EXPECT_FALSE(readsOrFailsNamingIt(path, mesh));
    }
}

TEST(RobustTruncation, CutsOfTheTextGameMeshReadNoMoreThanTheWholeOrFail) {
    const std::string whole = example("character.ams");
    test::TempDir dir;
    const std::string path = dir.file("cut.ams");
    MeshRecord full;
    test::writeBytes(path, whole);
    ASSERT_TRUE(readsOrFailsNamingIt(path, full));
    const Counts limit = countsOf(full);
    int read = 0;
    for (const std::size_t cut : sampleOffsets(whole.size(), 400)) {
        SCOPED_TRACE(cut);
        test::writeBytes(path, whole.substr(0, cut));
        MeshRecord mesh;
        if (readsOrFailsNamingIt(path, mesh)) {
            ++read;
            expectNoMoreThan(mesh, limit);
            if (read % 16 == 0) writeBothForms(dir, mesh);
        }
    }
    EXPECT_GT(read, 0);
}

TEST(RobustTruncation, CutsOfTheOBJFileAndItsLibraryLoadNoMoreThanTheWholeOrChangeNothing) {
    const std::string obj = example("character_edit.obj");
    const std::string mtl = example("character_edit.mtl");
    test::TempDir dir;
    const std::string objPath = dir.file("cut.obj");
    const std::string mtlPath = dir.file("character_edit.mtl");
    const MeshRecord base = editedCharacter(dir);
    const Counts limit = countsOf(base);

    test::writeBytes(mtlPath, mtl);
    for (const std::size_t cut : sampleOffsets(obj.size(), 300)) {
        SCOPED_TRACE(cut);
        test::writeBytes(objPath, obj.substr(0, cut));
        MeshRecord current = base;
        if (loadsOrChangesNothing(objPath, mtlPath, current)) expectNoMoreThan(current, limit);
    }
    test::writeBytes(objPath, obj);
    for (std::size_t cut = 0; cut < mtl.size(); ++cut) {
        SCOPED_TRACE(cut);
        test::writeBytes(mtlPath, mtl.substr(0, cut));
        MeshRecord current = base;
        if (loadsOrChangesNothing(objPath, mtlPath, current)) expectNoMoreThan(current, limit);
    }
}

// Taking bones or radiosity over from a damaged source completes, declines
// with its message, or fails; only completion may change the current mesh.
TEST(RobustTruncation, ImportsFromACutSourceChangeTheMeshOnlyWhenTheyComplete) {
    test::TempDir dir;
    const MeshRecord base = editedCharacter(dir);
    struct Source {
        const char* name;
        std::string bytes;
    };
    const Source sources[] = {{"cut.wms", example("character.wms")}, {"cut.ams", example("character.ams")}};
    for (const Source& source : sources) {
        const std::string path = dir.file(source.name);
        for (const std::size_t cut : sampleOffsets(source.bytes.size(), 60)) {
            SCOPED_TRACE(std::string(source.name) + " cut at " + std::to_string(cut));
            test::writeBytes(path, source.bytes.substr(0, cut));
            for (const bool bones : {true, false}) {
                MeshRecord current = base;
                test::RecordingFeedback feedback;
                bool completed = false;
                try {
                    completed = bones ? importBones(path, current, Scale("100"), feedback)
                                      : importRadiosity(path, current, feedback);
                } catch (const MeshError& e) {
                    EXPECT_EQ(e.path(), path) << e.what();
                }
                if (!completed) {
                    EXPECT_EQ(current, base);
                }
            }
        }
    }
}

TEST(RobustCorruption, SingleByteChangesToTheGameMeshesReadOrFailNamingTheFile) {
    test::TempDir dir;
    struct Example {
        const char* name;
        int changes;
        uint32_t seed;
    };
    const Example examples[] = {{"character.wms", 800, 1}, {"character.ams", 400, 2}};
    for (const Example& ex : examples) {
        const std::string whole = example(ex.name);
        const std::string path = dir.file(std::string("changed") + std::string(ex.name).substr(9));
        int read = 0;
        for (const Change& c : sampleChanges(whole.size(), ex.changes, ex.seed)) {
            SCOPED_TRACE(std::string(ex.name) + ": byte " + std::to_string(static_cast<unsigned char>(c.byte)) +
                         " at " + std::to_string(c.at));
            std::string bytes = whole;
            bytes[c.at] = c.byte;
            test::writeBytes(path, bytes);
            MeshRecord mesh;
            if (readsOrFailsNamingIt(path, mesh) && ++read % 8 == 0) writeBothForms(dir, mesh);
        }
        EXPECT_GT(read, 0) << ex.name;
    }
}

TEST(RobustCorruption, SingleByteChangesToTheOBJFileOrItsLibraryLoadOrChangeNothing) {
    test::TempDir dir;
    const MeshRecord base = editedCharacter(dir);
    const std::string objPath = dir.file("changed.obj");
    const std::string mtlPath = dir.file("character_edit.mtl");
    struct Target {
        std::string path;
        std::string whole;
        int changes;
        uint32_t seed;
    };
    const Target targets[] = {{objPath, example("character_edit.obj"), 500, 3},
                              {mtlPath, example("character_edit.mtl"), 300, 4}};
    test::writeBytes(objPath, targets[0].whole);
    for (const Target& t : targets) {
        for (const Change& c : sampleChanges(t.whole.size(), t.changes, t.seed)) {
            SCOPED_TRACE(t.path + ": byte " + std::to_string(static_cast<unsigned char>(c.byte)) + " at " +
                         std::to_string(c.at));
            std::string bytes = t.whole;
            bytes[c.at] = c.byte;
            test::writeBytes(t.path, bytes);
            MeshRecord current = base;
            if (loadsOrChangesNothing(objPath, mtlPath, current) && c.at % 8 == 0) writeBothForms(dir, current);
        }
        test::writeBytes(t.path, t.whole);
    }
}

}  // namespace
}  // namespace qmc
