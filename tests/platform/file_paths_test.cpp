// File names as modders' machines spell them: Windows separators and drive
// letters, folders whose names hold a ".", names outside ASCII, libraries
// named relative to the OBJ file. Paths travel through the core as UTF-8 in
// std::string; on Windows they must reach the wide-character file API intact.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "formats/common/file_bytes.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// UTF-8 text of a path. path::string() would go through the ANSI code page on
// Windows and lose every character outside it.
std::string utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string readAll(const std::string& utf8Path) {
    std::ifstream in(toFsPath(utf8Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& utf8Path, const std::string& bytes) {
    std::ofstream out(toFsPath(utf8Path), std::ios::binary);
    out << bytes;
}

// Names in a folder, as UTF-8.
std::set<std::string> namesIn(const std::string& utf8Folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(toFsPath(utf8Folder)))
        names.insert(utf8(entry.path().filename()));
    return names;
}

std::string exampleMesh() { return test::readBytes(QMC_EXAMPLES_DIR "/character.wms"); }

// Runs in another folder for its lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~WorkingDirectory() { std::filesystem::current_path(old_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path old_;
};

// What the round trip writes: the OBJ, its library and the game mesh made
// back from them.
struct Written {
    std::string obj, mtl, ams, wmsToAms;
};

// to-obj, from-obj and to-ams on the game mesh at wmsPath; the output names
// are checked against the expected folder and file stem.
Written roundTrip(const std::string& wmsPath, const std::string& expectedBase) {
    SilentFeedback quiet;
    Written w;
    const std::string obj = convertToOBJ(wmsPath, Scale("100"), quiet);
    EXPECT_EQ(obj, expectedBase + ".obj");
    w.obj = readAll(expectedBase + ".obj");
    w.mtl = readAll(expectedBase + ".mtl");
    MeshRecord mesh;
    loadOBJFile(obj, mesh, quiet);
    EXPECT_EQ(mesh.numMaterials(), 3) << "the library beside the OBJ file was not read";
    EXPECT_EQ(saveAsAMS(mesh, obj, Scale("100"), quiet), expectedBase + ".ams");
    w.ams = readAll(expectedBase + ".ams");
    EXPECT_EQ(convertToAMS(wmsPath, quiet), expectedBase + ".ams");
    w.wmsToAms = readAll(expectedBase + ".ams");
    return w;
}

void expectSame(const Written& got, const Written& want) {
    EXPECT_FALSE(got.obj.empty());
    EXPECT_TRUE(got.obj == want.obj) << "the OBJ file differs";
    EXPECT_TRUE(got.mtl == want.mtl) << "the MTL file differs";
    EXPECT_TRUE(got.ams == want.ams) << "the .ams from the OBJ file differs";
    EXPECT_TRUE(got.wmsToAms == want.wmsToAms) << "the .ams from the .wms differs";
}

// Every spelling of a path names the same file and gives the same bytes; a
// "." in a folder name is not where the extension starts.
TEST(FilePaths, EverySpellingOfAPathConvertsTheSameFile) {
    test::TempDir dir;
    const std::string mesh = exampleMesh();
    ASSERT_FALSE(mesh.empty());
    const std::string base = utf8(dir.path());
    std::filesystem::create_directories(dir.path() / "plain");
    std::filesystem::create_directories(dir.path() / "my.meshes");
    writeAll(base + "/plain/car.wms", mesh);
    const Written reference = roundTrip(base + "/plain/car.wms", base + "/plain/car");

    struct Row {
        std::string wms;   // the path handed to the core
        std::string base;  // the outputs' path without extension, same spelling
    };
    std::vector<Row> rows = {
        {base + "/my.meshes/car.wms", base + "/my.meshes/car"},
        {"my.meshes/car.wms", "my.meshes/car"},
        {"./my.meshes/../my.meshes/car.wms", "./my.meshes/../my.meshes/car"},
    };
#ifdef _WIN32
    // The temp folder is on a drive: these rows are the C:\my.meshes\car.wms case.
    ASSERT_TRUE(base.size() > 2 && std::isalpha(static_cast<unsigned char>(base[0])) && base[1] == ':') << base;
    std::string backslashed = base;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    const std::string rooted = backslashed.substr(2);  // \users\...: the current drive's root
    rows.push_back({backslashed + "\\my.meshes\\car.wms", backslashed + "\\my.meshes\\car"});
    rows.push_back({backslashed + "/my.meshes\\car.WMS", backslashed + "/my.meshes\\car"});
    rows.push_back({rooted + "\\my.meshes\\car.wms", rooted + "\\my.meshes\\car"});
    rows.push_back({"my.meshes\\car.wms", "my.meshes\\car"});
    rows.push_back({".\\my.meshes\\car.wms", ".\\my.meshes\\car"});
#endif
    const WorkingDirectory cd(dir.path());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wms);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "my.meshes"))
            std::filesystem::remove(entry.path());
        writeAll(base + "/my.meshes/car.wms", mesh);
        expectSame(roundTrip(row.wms, row.base), reference);
        EXPECT_EQ(namesIn(base + "/my.meshes"), (std::set<std::string>{"car.wms", "car.obj", "car.mtl", "car.ams"}));
        EXPECT_EQ(namesIn(base), (std::set<std::string>{"plain", "my.meshes"}));
    }
}

// Names outside ASCII, in the folder and in the file name, for every file the
// round trip writes, and in the OBJ file's "mtllib" line.
TEST(FilePaths, NamesOutsideAsciiAreKeptInEveryFile) {
    test::TempDir dir;
    const std::string mesh = exampleMesh();
    ASSERT_FALSE(mesh.empty());
    std::filesystem::create_directories(dir.path() / "plain");
    writeAll(utf8(dir.path() / "plain" / "car.wms"), mesh);
    const Written reference = roundTrip(utf8(dir.path() / "plain" / "car.wms"), utf8(dir.path() / "plain" / "car"));

    const std::string folderName = "Mod\xc3\xa8les \xe6\xa8\xa1\xe5\x9e\x8b";           // "Modèles 模型"
    const std::string stem = "Sch\xc3\xa4" "del_\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1";  // "Schädel_Ωμέγα"
    const std::string folder = utf8(dir.path()) + "/" + folderName;
    std::filesystem::create_directories(toFsPath(folder));
    writeAll(folder + "/" + stem + ".wms", mesh);
    const Written got = roundTrip(folder + "/" + stem + ".wms", folder + "/" + stem);

    EXPECT_EQ(namesIn(utf8(dir.path())), (std::set<std::string>{"plain", folderName}));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{stem + ".wms", stem + ".obj", stem + ".mtl", stem + ".ams"}));
    // The mesh name comes from the file name, so the OBJ text names the
    // library and the groups in UTF-8; everything else is as in a plain folder.
    const std::string plainLib = "mtllib car.mtl\r\n";
    ASSERT_EQ(reference.obj.compare(0, plainLib.size(), plainLib), 0);
    std::string expectedObj = "mtllib " + stem + ".mtl\r\n" + reference.obj.substr(plainLib.size());
    const std::string plainGroup = "\r\ng car";
    for (std::size_t at = expectedObj.find(plainGroup); at != std::string::npos; at = expectedObj.find(plainGroup, at + 1))
        expectedObj.replace(at, plainGroup.size(), "\r\ng " + stem);
    EXPECT_NE(expectedObj.find("\r\ng " + stem + "1\r\n"), std::string::npos);
    EXPECT_TRUE(got.obj == expectedObj);
    EXPECT_TRUE(got.mtl == reference.mtl);
    EXPECT_TRUE(got.wmsToAms == reference.wmsToAms);
}

TEST(FilePaths, AFailureNamesTheFileInUtf8) {
    test::TempDir dir;
    SilentFeedback quiet;
    const std::string missing = utf8(dir.path()) + "/\xc3\xa9t\xc3\xa9.wms";  // "été.wms"
    try {
        convertToOBJ(missing, Scale("100"), quiet);
        FAIL() << "no failure";
    } catch (const MeshError& e) {
        EXPECT_EQ(e.path(), missing);
    }
    writeAll(missing, "WMS?");
    try {
        convertToAMS(missing, quiet);
        FAIL() << "no failure";
    } catch (const MeshError& e) {
        EXPECT_EQ(e.path(), missing);
    }
    EXPECT_EQ(namesIn(utf8(dir.path())), (std::set<std::string>{"\xc3\xa9t\xc3\xa9.wms"}));
}

// Relative library names are taken from the OBJ file's folder, however the
// OBJ file itself was named, never from the working directory.
TEST(FilePaths, LibrariesAreFoundBesideTheObjFileInEverySpelling) {
    test::TempDir dir;
    const std::string base = utf8(dir.path());
    const std::string accented = "biblioth\xc3\xa8que.mtl";  // "bibliothèque.mtl"
    std::filesystem::create_directories(dir.path() / "my.obj" / "sub");
    std::filesystem::create_directories(dir.path() / "shared");
    std::filesystem::create_directories(dir.path() / "elsewhere");
    writeAll(base + "/my.obj/lib.mtl", "newmtl beside\n");
    writeAll(base + "/my.obj/sub/deep.mtl", "newmtl deep\n");
    writeAll(base + "/my.obj/" + accented, "newmtl accented\n");
    writeAll(base + "/shared/lib.mtl", "newmtl shared\n");
    writeAll(base + "/elsewhere/lib.mtl", "newmtl working directory\n");
    std::filesystem::create_directories(dir.path() / "elsewhere" / "sub");
    writeAll(base + "/elsewhere/sub/deep.mtl", "newmtl working directory\n");

    struct Row {
        std::string line;
        std::string material;
    };
    std::vector<Row> rows = {
        {"mtllib lib.mtl", "beside"},
        {"mtllib sub/deep.mtl", "deep"},
        {"mtllib ../shared/lib.mtl", "shared"},
        {"mtllib " + accented, "accented"},
        {"mtllib " + base + "/shared/lib.mtl", "shared"},
    };
    // The OBJ file as the caller names it; the working directory is
    // "elsewhere", which holds a decoy of each relative library.
    std::vector<std::string> objPaths = {base + "/my.obj/m.obj", "../my.obj/m.obj"};
#ifdef _WIN32
    std::string backslashed = base;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    rows.push_back({"mtllib sub\\deep.mtl", "deep"});
    rows.push_back({"mtllib ..\\shared\\lib.mtl", "shared"});
    rows.push_back({"mtllib " + backslashed + "\\shared\\lib.mtl", "shared"});
    rows.push_back({"mtllib " + backslashed.substr(2) + "\\shared\\lib.mtl", "shared"});
    objPaths.push_back(backslashed + "\\my.obj\\m.obj");
    objPaths.push_back("..\\my.obj\\m.obj");
#endif
    const WorkingDirectory cd(dir.path() / "elsewhere");
    for (const std::string& objPath : objPaths) {
        for (const Row& row : rows) {
            SCOPED_TRACE(objPath + ": " + row.line);
            writeAll(base + "/my.obj/m.obj", row.line + "\r\nv 1 2 3\r\nf 1 1 1\r\n");
            test::RecordingFeedback feedback;
            MeshRecord mesh;
            loadOBJFile(objPath, mesh, feedback);
            ASSERT_EQ(mesh.numMaterials(), 1);
            EXPECT_EQ(mesh.materials[0].name, row.material);
            EXPECT_TRUE(feedback.messages.empty());
        }
    }
}

// Every file is written with CR LF line ends whatever the platform's text
// mode would do, and read back byte for byte: a Ctrl-Z or a lone CR is not
// the end of anything.
TEST(FilePaths, FilesAreWrittenWithCrLfAndReadAsBytes) {
    test::TempDir dir;
    const std::string mesh = exampleMesh();
    ASSERT_FALSE(mesh.empty());
    const std::string base = utf8(dir.path());
    writeAll(base + "/car.wms", mesh);
    const Written w = roundTrip(base + "/car.wms", base + "/car");
    for (const auto& [name, bytes] : {std::pair{"obj", &w.obj}, {"mtl", &w.mtl}, {"ams", &w.ams}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes->empty());
        std::size_t lineEnds = 0;
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            if ((*bytes)[i] != '\n') continue;
            ++lineEnds;
            ASSERT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << "LF without CR at byte " << i;
            ASSERT_FALSE(i > 1 && (*bytes)[i - 2] == '\r') << "CR CR LF at byte " << i;
        }
        EXPECT_GT(lineEnds, 10u);
        EXPECT_EQ(bytes->back(), '\n');
    }

    const std::string awkward = std::string("a\r\nb\x1a\x1a\nc\rd\0e\n\x1a", 14);
    writeAll(base + "/awkward.txt", awkward);
    EXPECT_TRUE(readFileBytes(base + "/awkward.txt") == awkward);
}

}  // namespace
}  // namespace qmc
