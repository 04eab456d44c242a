// Work stopped through its Progress (the desktop program's Cancel button)
// ends with Cancelled at the next block it reads or writes, or the next
// slice of the take-over, and leaves what a failure leaves: the caller's
// mesh as it was, every file in the folder as it was, no temporary file.
// Each row cancels at a line or message the operation sends at a known
// point, so that where the work stops does not depend on timing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_writer.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "robust_support.h"
#include "runtime/progress.h"
#include "runtime/work_sizes.h"
#include "support/mesh_generator.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

// Cancels when a line or message containing `at` is sent; at once when at
// is empty. Keeps how far the piece of work was when it was cancelled.
class CancellingFeedback final : public Feedback {
public:
    explicit CancellingFeedback(std::string at) : at_(std::move(at)) {
        if (at_.empty()) progress_.cancel();
    }
    std::vector<std::string> said;

    void debugLine(std::string_view line) override { note(line); }
    void clearDebug() override {}
    void message(std::string_view text) override { note(text); }
    Progress* progress() override { return &progress_; }
    bool cancelled() const { return progress_.cancelRequested(); }
    double fraction() const { return progress_.fraction(); }

private:
    void note(std::string_view text) {
        said.emplace_back(text);
        if (!at_.empty() && text.find(at_) != std::string_view::npos) progress_.cancel();
    }
    std::string at_;
    Progress progress_;
};

// Where the work stood when it stopped.
enum class Stopped { anywhere, whileReading, whileWriting };

struct Row {
    const char* name;
    const char* at;  // the line or message that cancels ("": before the work begins)
    Stopped where;
    std::function<void(const fs::path& folder, MeshRecord& current, std::vector<std::uint8_t>& calculated,
                       Feedback& feedback)>
        run;
};

std::string in(const fs::path& folder, const char* name) { return (folder / name).string(); }

class CancelledWork : public ::testing::TestWithParam<Row> {
protected:
    // The inputs, made once: a text mesh big enough to take several blocks
    // to read, the same mesh in binary, and an OBJ file of it without bones
    // (the mesh the imports work on).
    static void SetUpTestSuite() {
        inputs_ = new test::TempDir;
        test::GeneratorOptions options;
        options.rings = 80;
        options.segments = 180;
        MeshRecord mesh = test::generateCharacter(options);
        SilentFeedback quiet;
        writeAMS(inputs_->file("text.ams"), mesh, quiet);
        test::writeWMSFile(inputs_->file("binary.wms"), mesh);
        mesh.boneNames.clear();
        mesh.boneWeights.clear();
        writeOBJ(mesh, inputs_->file("target"), quiet);
    }
    static void TearDownTestSuite() {
        delete inputs_;
        inputs_ = nullptr;
    }
    static test::TempDir* inputs_;
};

test::TempDir* CancelledWork::inputs_ = nullptr;

TEST_P(CancelledWork, EndsWithCancelledAndChangesNothing) {
    const Row& row = GetParam();
    ASSERT_GT(fs::file_size(inputs_->file("text.ams")), kTextBlockBytes) << "the text mesh must take several blocks";
    test::TempDir dir;
    // File by file: the Windows library refuses a folder copied onto one
    // that exists, even an empty one.
    for (const auto& entry : fs::directory_iterator(inputs_->path()))
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    // What earlier runs wrote: it must survive.
    for (const char* old : {"text.obj", "text.mtl", "binary.obj", "binary.mtl", "binary.ams", "binary.glb"})
        test::writeBytes(dir.file(old), std::string("from before: ") + old);

    SilentFeedback quiet;
    MeshRecord current;
    loadOBJFile(dir.file("target.obj"), current, quiet);
    const MeshRecord currentBefore = current;
    std::vector<std::uint8_t> calculated{1, 0, 1};
    const auto filesBefore = test::snapshot(dir.path());

    CancellingFeedback feedback(row.at);
    EXPECT_THROW(row.run(dir.path(), current, calculated, feedback), Cancelled);
    EXPECT_TRUE(feedback.cancelled()) << "ended before the line that cancels";
    if (row.where == Stopped::whileReading) {
        EXPECT_GT(feedback.fraction(), 0.0);
        EXPECT_LT(feedback.fraction(), 1.0);
    } else if (row.where == Stopped::whileWriting) {
        EXPECT_LT(feedback.fraction(), 0.0) << "stopped before the writing began";
    }
    EXPECT_TRUE(current == currentBefore);
    EXPECT_EQ(calculated, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(test::snapshot(dir.path()), filesBefore);
    for (const std::string& s : feedback.said) EXPECT_EQ(s.find("written"), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CancelledWork,
    ::testing::Values(Row{"TextMeshToObjWhileReading", "Adding Material", Stopped::whileReading,
                          [](const fs::path& f, MeshRecord&, std::vector<std::uint8_t>&, Feedback& fb) {
                              convertToOBJ(in(f, "text.ams"), Scale("100"), fb);
                          }},
                      Row{"BinaryMeshToObjWhileWriting", "Bone Names: ", Stopped::whileWriting,
                          [](const fs::path& f, MeshRecord&, std::vector<std::uint8_t>&, Feedback& fb) {
                              convertToOBJ(in(f, "binary.wms"), Scale("50"), fb, Replaced::keepAsBackup);
                          }},
                      Row{"BinaryMeshToAmsWhileWriting", "Bone Names: ", Stopped::whileWriting,
                          [](const fs::path& f, MeshRecord&, std::vector<std::uint8_t>&, Feedback& fb) {
                              convertToAMS(in(f, "binary.wms"), fb);
                          }},
                      Row{"BinaryMeshToAmsBeforeItBegan", "", Stopped::anywhere,
                          [](const fs::path& f, MeshRecord&, std::vector<std::uint8_t>&, Feedback& fb) {
                              convertToAMS(in(f, "binary.wms"), fb);
                          }},
                      Row{"BinaryMeshToGltfWhileWriting", "Bone Names: ", Stopped::whileWriting,
                          [](const fs::path& f, MeshRecord&, std::vector<std::uint8_t>&, Feedback& fb) {
                              convertToGLTF(in(f, "binary.wms"), Scale("100"), fb, GltfForm::binary);
                          }},
                      Row{"ObjLoadAfterReading", "Bone Weights: ", Stopped::anywhere,
                          [](const fs::path& f, MeshRecord& current, std::vector<std::uint8_t>&, Feedback& fb) {
                              loadOBJFile(in(f, "target.obj"), current, fb);
                          }},
                      Row{"TakeOverWhileMatching", "NumBones", Stopped::anywhere,
                          [](const fs::path& f, MeshRecord& current, std::vector<std::uint8_t>& calculated,
                             Feedback& fb) {
                              importBones(in(f, "binary.wms"), current, Scale("100"), fb, calculated);
                          }},
                      Row{"TakeOverWhileReadingTheSource", "Adding Material", Stopped::whileReading,
                          [](const fs::path& f, MeshRecord& current, std::vector<std::uint8_t>& calculated,
                             Feedback& fb) { importBones(in(f, "text.ams"), current, Scale("100"), fb, calculated); }},
                      Row{"RadiosityWhileReadingTheSource", "Adding Material", Stopped::whileReading,
                          [](const fs::path& f, MeshRecord& current, std::vector<std::uint8_t>&, Feedback& fb) {
                              importRadiosity(in(f, "text.ams"), current, fb);
                          }},
                      Row{"ConvertBeforeItBegan", "", Stopped::anywhere,
                          [](const fs::path& f, MeshRecord& current, std::vector<std::uint8_t>&, Feedback& fb) {
                              saveAsAMS(current, in(f, "target.obj"), Scale("100"), fb, in(f, "binary.ams"));
                          }}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Nobody watching (the command line) is nobody cancelling: the same work
// completes, and a Progress that is never cancelled changes nothing either.
TEST(CancelledWorkProgress, WatchedWorkWritesWhatUnwatchedWorkWrites) {
    test::GeneratorOptions options;
    options.rings = 20;
    options.segments = 30;
    const MeshRecord mesh = test::generateCharacter(options);
    test::TempDir dir;
    test::writeWMSFile(dir.file("a.wms"), mesh);
    test::writeWMSFile(dir.file("b.wms"), mesh);
    SilentFeedback quiet;
    convertToAMS(dir.file("a.wms"), quiet);
    CancellingFeedback watched("no line says this");
    convertToAMS(dir.file("b.wms"), watched);
    EXPECT_EQ(test::readBytes(dir.file("a.ams")), test::readBytes(dir.file("b.ams")));
    EXPECT_FALSE(watched.cancelled());
}

}  // namespace
}  // namespace qmc
