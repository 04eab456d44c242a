// A replaced file survives a crash: every writer flushes its new file to the
// disk before renaming it over the target, and flushes the folder after the
// last rename, so that "written" is only said of a file the disk holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/ams/ams_writer.h"
#include "formats/common/disk_sync.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "operations/gltf_operations.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Puts the writer's messages in the same log, so that their order against
// the flushes shows.
class LoggedFeedback final : public Feedback {
public:
    explicit LoggedFeedback(DiskEventLog& log) : log_(log) {}
    void debugLine(std::string_view) override {}
    void clearDebug() override {}
    void message(std::string_view text) override { log_.add("message " + std::string(text)); }

private:
    DiskEventLog& log_;
};

TEST(DurableWrite, EachNewFileIsFlushedBeforeItsRenameAndTheFolderAfterTheLast) {
    SilentFeedback quiet;
    const MeshRecord mesh = readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
    struct Case {
        const char* what;
        std::vector<std::string> targets;
        bool oldFilesThere;
        std::function<void(const fs::path&, Feedback&)> write;
        std::size_t renames;  // of new files and backups
    };
    auto in = [](const fs::path& folder, const char* name) { return (folder / name).string(); };
    const Case cases[] = {
        {"a text mesh, new",
         {"out.ams"},
         false,
         [&](const fs::path& f, Feedback& fb) { writeAMS(in(f, "out.ams"), mesh, fb); },
         1},
        {"a text mesh over an old one, kept as backup",
         {"out.ams"},
         true,
         [&](const fs::path& f, Feedback& fb) { writeAMS(in(f, "out.ams"), mesh, fb, Replaced::keepAsBackup); },
         2},
        {"an OBJ pair over an old one",
         {"out.obj", "out.mtl"},
         true,
         [&](const fs::path& f, Feedback& fb) {
             MeshRecord copy = mesh;
             writeOBJ(copy, in(f, "out"), fb);
         },
         2},
        {"an OBJ pair over an old one, both kept as backups",
         {"out.obj", "out.mtl"},
         true,
         [&](const fs::path& f, Feedback& fb) {
             MeshRecord copy = mesh;
             writeOBJ(copy, in(f, "out"), fb, Replaced::keepAsBackup);
         },
         4},
        {"a glTF text pair",
         {"in.gltf", "in.bin"},
         false,
         [&](const fs::path& f, Feedback& fb) {
             fs::copy_file(QMC_EXAMPLES_DIR "/character.wms", f / "in.wms");
             convertToGLTF(in(f, "in.wms"), Scale("100"), fb, GltfForm::text);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (c.oldFilesThere)
            for (const std::string& t : c.targets) test::writeBytes(dir.file(t), "old " + t);
        std::vector<std::string> events;
        {
            DiskEventLog log;
            LoggedFeedback feedback(log);
            c.write(dir.path(), feedback);
            events = log.events();
        }
        std::string all;
        for (const std::string& e : events) all += e + "\n";
        SCOPED_TRACE(all);

        std::size_t renames = 0, renamedTargets = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (!startsWith(events[i], "rename ")) continue;
            ++renames;
            const std::string from = events[i].substr(7, events[i].find(" -> ") - 7);
            const std::string to = events[i].substr(events[i].find(" -> ") + 4);
            const bool toTarget = std::any_of(c.targets.begin(), c.targets.end(),
                                              [&](const std::string& t) { return to == dir.file(t); });
            if (!toTarget) continue;
            ++renamedTargets;
            // The new file's bytes were flushed before it took the name.
            const auto flushed = std::find(events.begin(), events.begin() + static_cast<long>(i), "flush file " + from);
            EXPECT_NE(flushed, events.begin() + static_cast<long>(i)) << to;
        }
        EXPECT_EQ(renames, c.renames);
        EXPECT_EQ(renamedTargets, c.targets.size());
        // "written" is said once the folder holds the new names on the disk.
        ASSERT_GE(events.size(), 2u);
        EXPECT_TRUE(startsWith(events.back(), "message ")) << events.back();
#ifndef _WIN32
        EXPECT_EQ(events[events.size() - 2], "flush folder " + dir.path().string());
#else
        // No folder flush there: each rename is written through.
        EXPECT_TRUE(startsWith(events[events.size() - 2], "rename ")) << events[events.size() - 2];
#endif
    }
}

// A backup that is a second name of its target (made by hand with ln, or by
// another program's writer at the same moment): renaming one name of a file
// over another does nothing, and the temporary name must not stay behind.
TEST(DurableWrite, ABackupThatIsASecondNameOfItsTargetLeavesNoTemporaryFile) {
    SilentFeedback quiet;
    const MeshRecord mesh = readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
    test::TempDir dir;
    test::writeBytes(dir.file("out.ams"), "the modder's");
    fs::create_hard_link(dir.path() / "out.ams", dir.path() / "out.ams.bak");
    writeAMS(dir.file("out.ams"), mesh, quiet, Replaced::keepAsBackup);
    EXPECT_EQ(test::readBytes(dir.file("out.ams.bak")), "the modder's");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.ams", "out.ams.bak"}));
}

}  // namespace
}  // namespace qmc
