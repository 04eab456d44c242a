// Writes that cannot succeed: a read-only folder, a folder that is not
// there, a target name taken by a folder, a disk that fills up. Every writer
// and operation that writes must then fail with one MeshError naming the
// file, leave the folder exactly as it was (old files unchanged, no
// temporary file left) and show no "written" message. Loads and imports
// that fail leave the current mesh as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "robust_support.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

std::string example(const std::string& name) { return test::readBytes(std::string(QMC_EXAMPLES_DIR "/") + name); }

MeshRecord character() {
    SilentFeedback quiet;
    return readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
}

// One way of writing: the input it needs in the folder (if any), the files
// it writes there, and the call.
struct Operation {
    const char* name;
    const char* input;  // file name of the game mesh it reads, or nullptr
    std::vector<std::string> targets;
    std::function<void(const fs::path& folder, Feedback& feedback)> run;
    std::size_t roomForTheFirstFileOnly = 0;  // a full disk that stops the second of two files
};

// Many materials: the OBJ text is short (some 9 KB), its library long (some
// 27 KB), so that a disk can fill up in the library after the OBJ text.
MeshRecord manyMaterials() {
    MeshRecord mesh = character();
    mesh.materials.clear();
    for (int i = 0; i < 400; ++i) {
        Material& m = mesh.materials.emplace_back();
        m.name = std::to_string(i);
        m.texture = "wood";
    }
    return mesh;
}

std::vector<Operation> operations() {
    const MeshRecord mesh = character();
    auto in = [](const fs::path& folder, const char* name) { return (folder / name).string(); };
    return {
        {"writeAMS",
         nullptr,
         {"out.ams"},
         [mesh, in](const fs::path& f, Feedback& fb) { writeAMS(in(f, "out.ams"), mesh, fb); }},
        {"writeOBJ",
         nullptr,
         {"out.obj", "out.mtl"},
         [mesh, in](const fs::path& f, Feedback& fb) {
             MeshRecord copy = mesh;
             writeOBJ(copy, in(f, "out"), fb);
         }},
        {"writeOBJ with a long library",
         nullptr,
         {"out.obj", "out.mtl"},
         [in](const fs::path& f, Feedback& fb) {
             MeshRecord copy = manyMaterials();
             writeOBJ(copy, in(f, "out"), fb);
         },
         15000},
        {"convertToOBJ",
         "in.wms",
         {"in.obj", "in.mtl"},
         [in](const fs::path& f, Feedback& fb) { convertToOBJ(in(f, "in.wms"), Scale("100"), fb); }},
        {"convertToOBJ from text at 50%",
         "in.ams",
         {"in.obj", "in.mtl"},
         [in](const fs::path& f, Feedback& fb) { convertToOBJ(in(f, "in.ams"), Scale("50"), fb); }},
        {"convertToAMS",
         "in.wms",
         {"in.ams"},
         [in](const fs::path& f, Feedback& fb) { convertToAMS(in(f, "in.wms"), fb); }},
        {"convertToWMS",
         "in.ams",
         {"in.wms"},
         [in](const fs::path& f, Feedback& fb) { convertToWMS(in(f, "in.ams"), fb); }},
        {"convertToWMS keeping a backup",
         "in.ams",
         {"in.wms"},
         [in](const fs::path& f, Feedback& fb) { convertToWMS(in(f, "in.ams"), fb, Replaced::keepAsBackup); }},
        {"saveAsAMS",
         nullptr,
         {"in.ams"},
         [mesh, in](const fs::path& f, Feedback& fb) { saveAsAMS(mesh, in(f, "in.obj"), Scale("100"), fb); }},
        {"writeAMS keeping a backup",
         nullptr,
         {"out.ams"},
         [mesh, in](const fs::path& f, Feedback& fb) { writeAMS(in(f, "out.ams"), mesh, fb, Replaced::keepAsBackup); }},
        {"writeOBJ keeping backups of both",
         nullptr,
         {"out.obj", "out.mtl"},
         [in](const fs::path& f, Feedback& fb) {
             MeshRecord copy = manyMaterials();
             writeOBJ(copy, in(f, "out"), fb, Replaced::keepAsBackup);
         },
         15000},
        {"convertToGLTF as text keeping backups of both",
         "in.wms",
         {"in.gltf", "in.bin"},
         [in](const fs::path& f, Feedback& fb) {
             convertToGLTF(in(f, "in.wms"), Scale("100"), fb, GltfForm::text, Replaced::keepAsBackup);
         }},
        {"saveAsAMS at 50% to a chosen name",
         nullptr,
         {"chosen.ams"},
         [mesh, in](const fs::path& f, Feedback& fb) {
             saveAsAMS(mesh, in(f, "in.obj"), Scale("50"), fb, in(f, "chosen.ams"));
         }},
    };
}

// The folder with the operation's input and old versions of its targets.
void prepare(const fs::path& folder, const Operation& op) {
    fs::create_directories(folder);
    if (op.input)
        test::writeBytes((folder / op.input).string(),
                         example(std::string("character") + fs::path(op.input).extension().string()));
    for (const std::string& t : op.targets) test::writeBytes((folder / t).string(), "old " + t);
}

// The failure is about one of the files the operation touches.
bool namesAFileOf(const MeshError& e, const fs::path& folder, const Operation& op) {
    if (op.input && test::namesFile(e, (folder / op.input).string())) return true;
    for (const std::string& t : op.targets)
        if (test::namesFile(e, (folder / t).string()) || test::namesFile(e, (folder / t).string() + ".bak"))
            return true;
    return false;
}

// Runs op and expects one MeshError about its files and no message.
void expectOneClearFailure(const Operation& op, const fs::path& folder) {
    test::RecordingFeedback feedback;
    try {
        op.run(folder, feedback);
        ADD_FAILURE() << "no failure";
    } catch (const MeshError& e) {
        EXPECT_TRUE(namesAFileOf(e, folder, op)) << e.what();
    }
    EXPECT_TRUE(feedback.messages.empty()) << feedback.messages.front();
}

#ifndef _WIN32
// Runs op in a child process (as user when not 0, with at most room bytes
// per file) and tells whether it failed with one MeshError about its files
// and no message.
bool failsClearlyInChild(const Operation& op, const fs::path& folder, rlim_t room, uid_t user = 0) {
    return test::inChild(
               [&] {
                   if (user != 0 && (setgid(user) != 0 || setuid(user) != 0)) return 5;
                   test::RecordingFeedback feedback;
                   try {
                       op.run(folder, feedback);
                   } catch (const MeshError& e) {
                       return namesAFileOf(e, folder, op) && feedback.messages.empty() ? 42 : 3;
                   }
                   return 4;
               },
               room) == 42;
}
#endif

// A folder the user may not write to. Root may write anywhere, so as root
// the operation runs as another user in a folder that belongs to root.
TEST(RobustWriteFailure, AReadOnlyFolderKeepsEveryFileAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder does not stop creating files on Windows";
#else
    constexpr uid_t kNobody = 65534;
    const bool root = geteuid() == 0;
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        test::TempDir dir;
        const fs::path folder = dir.path() / "locked";
        prepare(folder, op);
        const auto before = test::snapshot(folder);
        if (!root) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(failsClearlyInChild(op, folder, RLIM_INFINITY, root ? kNobody : 0));
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(test::snapshot(folder), before);
    }
#endif
}

TEST(RobustWriteFailure, AMissingFolderIsNotMade) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        test::TempDir dir;
        expectOneClearFailure(op, dir.path() / "missing");
        EXPECT_TRUE(test::snapshot(dir.path()).empty());
    }
}

// One target's name is taken by a folder; the others hold old files, which
// must not be replaced either (OBJ and library go together).
TEST(RobustWriteFailure, ATargetThatIsAFolderKeepsEveryFileAsItWas) {
    for (const Operation& op : operations())
        for (const std::string& taken : op.targets) {
            SCOPED_TRACE(std::string(op.name) + ", " + taken + " is a folder");
            test::TempDir dir;
            const fs::path folder = dir.path() / "work";
            prepare(folder, op);
            fs::remove(folder / taken);
            fs::create_directory(folder / taken);
            const auto before = test::snapshot(folder);
            expectOneClearFailure(op, folder);
            EXPECT_EQ(test::snapshot(folder), before);
        }
}

// A write that keeps backups finds one backup name taken by a folder: the
// backups made before it in the same commit are taken back too, so the
// older backups stay as they were with every target.
TEST(RobustWriteFailure, ABackupThatCannotBeMadeKeepsEveryFileAndOlderBackupAsItWas) {
    for (const Operation& op : operations()) {
        if (std::string(op.name).find("backup") == std::string::npos) continue;
        for (const std::string& taken : op.targets) {
            SCOPED_TRACE(std::string(op.name) + ", " + taken + ".bak is a folder");
            test::TempDir dir;
            const fs::path folder = dir.path() / "work";
            prepare(folder, op);
            for (const std::string& t : op.targets) test::writeBytes((folder / (t + ".bak")).string(), "older " + t);
            fs::remove(folder / (taken + ".bak"));
            fs::create_directory(folder / (taken + ".bak"));
            const auto before = test::snapshot(folder);
            expectOneClearFailure(op, folder);
            EXPECT_EQ(test::snapshot(folder), before);
        }
    }
}

TEST(RobustWriteFailure, AFullDiskKeepsEveryFileAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "simulates a full disk with fork() and setrlimit(RLIMIT_FSIZE), which Windows does not have";
#else
    for (const Operation& op : operations()) {
        std::vector<rlim_t> rooms{0, 100, 4000};
        if (op.roomForTheFirstFileOnly > 0) rooms.push_back(static_cast<rlim_t>(op.roomForTheFirstFileOnly));
        for (const rlim_t room : rooms) {
            SCOPED_TRACE(std::string(op.name) + ", room for " + std::to_string(room) + " bytes");
            test::TempDir dir;
            const fs::path folder = dir.path() / "work";
            prepare(folder, op);
            const auto before = test::snapshot(folder);
            EXPECT_TRUE(failsClearlyInChild(op, folder, room));
            EXPECT_EQ(test::snapshot(folder), before);
        }
    }
#endif
}

// Loads and imports that fail, for every reason a source can have, leave
// the current mesh exactly as it was.
TEST(RobustAllOrNothing, FailedLoadsAndImportsLeaveTheCurrentMeshAsItWas) {
    test::TempDir dir;
    test::writeBytes(dir.file("empty.obj"), "");
    test::writeBytes(dir.file("late.obj"), "v 1 2 3\nv 4 5 6\nvt 0 0\nf 1 2 1\nv 1 2 1e39\n");
    test::writeBytes(dir.file("badlib.obj"), "v 1 2 3\nmtllib badlib.mtl\nf 1 1 1\n");
    test::writeBytes(dir.file("badlib.mtl"), "newmtl a\nKd 1 1 1\nnewmtl b\nKd 1 1e39 1\n");
    {
        // The last triangle's smoothing group, near the end of the file, out of range.
        std::string text = example("character.ams");
        text.insert(text.rfind("smoothingGroup = ") + 17, "9e99");
        test::writeBytes(dir.file("late.ams"), text);
    }
    test::writeBytes(dir.file("cut.wms"), example("character.wms").substr(0, 15000));
    test::writeBytes(dir.file("empty.ams"), "");
    {
        // Bones, but a weight list for the first vertex only.
        MeshRecord thin = character();
        thin.boneWeights.resize(1);
        SilentFeedback quiet;
        writeAMS(dir.file("thin.ams"), thin, quiet);
    }
    fs::create_directory(dir.path() / "folder.obj");
    fs::create_directory(dir.path() / "folder.wms");

    MeshRecord base;
    {
        test::writeBytes(dir.file("base.obj"), example("character_edit.obj"));
        test::writeBytes(dir.file("character_edit.mtl"), example("character_edit.mtl"));
        SilentFeedback quiet;
        loadOBJFile(dir.file("base.obj"), base, quiet);
    }
    struct Case {
        const char* what;
        std::function<void(MeshRecord&, Feedback&)> run;
    };
    const Case cases[] = {
        {"load a missing file", [&](MeshRecord& m, Feedback& f) { loadOBJFile(dir.file("missing.obj"), m, f); }},
        {"load an empty file", [&](MeshRecord& m, Feedback& f) { loadOBJFile(dir.file("empty.obj"), m, f); }},
        {"load a folder", [&](MeshRecord& m, Feedback& f) { loadOBJFile(dir.file("folder.obj"), m, f); }},
        {"load a number out of range on the last line",
         [&](MeshRecord& m, Feedback& f) { loadOBJFile(dir.file("late.obj"), m, f); }},
        {"load a library with a number out of range",
         [&](MeshRecord& m, Feedback& f) { loadOBJFile(dir.file("badlib.obj"), m, f); }},
        {"bones from a missing mesh",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("missing.wms"), m, Scale("100"), f); }},
        {"bones from a folder",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("folder.wms"), m, Scale("100"), f); }},
        {"bones from a cut mesh",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("cut.wms"), m, Scale("100"), f); }},
        {"bones from an empty text mesh",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("empty.ams"), m, Scale("100"), f); }},
        {"bones from a mesh with one weight list",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("thin.ams"), m, Scale("100"), f); }},
        {"bones from a mesh that fails on its last line",
         [&](MeshRecord& m, Feedback& f) { importBones(dir.file("late.ams"), m, Scale("100"), f); }},
        {"radiosity from a cut mesh", [&](MeshRecord& m, Feedback& f) { importRadiosity(dir.file("cut.wms"), m, f); }},
        {"radiosity from a mesh that fails on its last line",
         [&](MeshRecord& m, Feedback& f) { importRadiosity(dir.file("late.ams"), m, f); }},
        {"radiosity from a folder", [&](MeshRecord& m, Feedback& f) { importRadiosity(dir.file("folder.wms"), m, f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRecord current = base;
        test::RecordingFeedback feedback;
        EXPECT_THROW(c.run(current, feedback), MeshError);
        EXPECT_EQ(current, base);
    }
}

}  // namespace
}  // namespace qmc
