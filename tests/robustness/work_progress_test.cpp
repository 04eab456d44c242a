// How far a watched operation says it is (the desktop program's bar): the
// bar moves with every step of the work, never back, and is not full while
// work is still to come; the work is settled (nothing left that Cancel
// could stop) before the message that tells its result, and not before any
// other message.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_writer.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "runtime/progress.h"
#include "runtime/work_sizes.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

// Keeps, for each message and warning, how far the work was and whether it
// was settled; a thread of its own meanwhile watches the bar as the window
// does, only far more often.
class WatchedFeedback final : public Feedback {
public:
    struct Told {
        std::string text;
        double fraction;
        bool settled;
    };
    std::vector<Told> told;
    std::vector<double> seen;  // every fraction the watcher saw, in order

    void debugLine(std::string_view) override {}
    void clearDebug() override {}
    void message(std::string_view text) override { note(text); }
    void warning(std::string_view text) override { note(text); }
    Progress* progress() override { return &progress_; }

    void run(const std::function<void(Feedback&)>& work) {
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            double last = -2.0;
            while (!done.load()) {
                const double now = progress_.fraction();
                if (now != last) seen.push_back(last = now);
                std::this_thread::yield();
            }
        });
        try {
            work(*this);
        } catch (...) {
            done = true;
            watcher.join();
            throw;
        }
        done = true;
        watcher.join();
        seen.push_back(progress_.fraction());
    }

private:
    void note(std::string_view text) { told.push_back({std::string(text), progress_.fraction(), progress_.settled()}); }
    Progress progress_;
};

struct Row {
    const char* name;
    const char* words;  // of the message that tells the result: the last one
    std::function<void(const test::TempDir& dir, Feedback& feedback)> run;
};

class WorkProgress : public ::testing::TestWithParam<Row> {
protected:
    // A mesh of some fifty thousand vertices, several blocks of text: as a
    // bone source in both forms, and as an OBJ file without bones, every
    // tenth vertex moved a little, so that the take-over needs its nearest
    // search too.
    static void SetUpTestSuite() {
        inputs_ = new test::TempDir;
        test::GeneratorOptions options;
        options.rings = 200;
        options.segments = 250;
        MeshRecord mesh = test::generateCharacter(options);
        SilentFeedback quiet;
        writeAMS(inputs_->file("source.ams"), mesh, quiet);
        test::writeWMSFile(inputs_->file("source.wms"), mesh);
        mesh.boneNames.clear();
        mesh.boneWeights.clear();
        for (std::size_t i = 0; i < mesh.positionVertices.size(); i += 10) mesh.positionVertices[i].x += 0.001f;
        writeOBJ(mesh, inputs_->file("target"), quiet);
    }
    static void TearDownTestSuite() {
        delete inputs_;
        inputs_ = nullptr;
    }
    static test::TempDir* inputs_;
};

test::TempDir* WorkProgress::inputs_ = nullptr;

MeshRecord target(const test::TempDir& dir) {
    MeshRecord mesh;
    SilentFeedback quiet;
    loadOBJFile(dir.file("target.obj"), mesh, quiet);
    return mesh;
}

TEST_P(WorkProgress, MovesWithTheWorkAndSettlesBeforeTheResult) {
    const Row& row = GetParam();
    test::TempDir dir;
    for (const char* name : {"source.ams", "source.wms", "target.obj", "target.mtl"})
        std::filesystem::copy_file(inputs_->file(name), dir.file(name));
    ASSERT_GT(std::filesystem::file_size(dir.file("target.obj")), kTextBlockBytes) << "the OBJ file takes one block";

    WatchedFeedback feedback;
    feedback.run([&](Feedback& fb) { row.run(dir, fb); });

    ASSERT_FALSE(feedback.told.empty());
    const WatchedFeedback::Told& result = feedback.told.back();
    EXPECT_NE(result.text.find(row.words), std::string::npos) << result.text;
    EXPECT_TRUE(result.settled) << "the bar and Cancel would show beside: " << result.text;
    for (std::size_t i = 0; i + 1 < feedback.told.size(); ++i) {
        const WatchedFeedback::Told& told = feedback.told[i];
        EXPECT_FALSE(told.settled) << "more work follows: " << told.text;
        EXPECT_LT(told.fraction, 1.0) << "the bar is full while work is to come: " << told.text;
    }
    double before = 0.0;
    std::string seen;
    for (const double fraction : feedback.seen) seen += std::to_string(fraction) + " ";
    for (const double fraction : feedback.seen) {
        if (fraction < 0) continue;  // not known (a file written)
        EXPECT_GE(fraction, before - 1e-9) << "the bar went back: " << seen;
        EXPECT_LE(fraction, 1.0);
        before = fraction;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, WorkProgress,
                         ::testing::Values(Row{"TakeOverFromTheBinaryForm", "Exact weights",
                                               [](const test::TempDir& dir, Feedback& fb) {
                                                   MeshRecord mesh = target(dir);
                                                   importBones(dir.file("source.wms"), mesh, Scale("100"), fb);
                                               }},
                                           Row{"TakeOverFromTheTextForm", "Exact weights",
                                               [](const test::TempDir& dir, Feedback& fb) {
                                                   MeshRecord mesh = target(dir);
                                                   importBones(dir.file("source.ams"), mesh, Scale("100"), fb);
                                               }},
                                           Row{"TakeOverFromAMeshWithoutBones", "Please load a mesh with bones",
                                               [](const test::TempDir& dir, Feedback& fb) {
                                                   MeshRecord mesh = target(dir);
                                                   SilentFeedback quiet;
                                                   saveAsAMS(mesh, dir.file("target.obj"), Scale("100"), quiet);
                                                   importBones(dir.file("target.ams"), mesh, Scale("100"), fb);
                                               }},
                                           Row{"ObjLoadThenConvert", "target.ams written",
                                               [](const test::TempDir& dir, Feedback& fb) {
                                                   MeshRecord mesh;
                                                   loadOBJFile(dir.file("target.obj"), mesh, fb);
                                                   saveAsAMS(mesh, dir.file("target.obj"), Scale("100"), fb);
                                               }},
                                           Row{"ConvertToObj", "File written as",
                                               [](const test::TempDir& dir, Feedback& fb) {
                                                   convertToOBJ(dir.file("source.wms"), Scale("100"), fb);
                                               }}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The shares of nested steps: a step of a step fills its part of its
// part, and a stretch that ends leaves the bar at the end of its last step.
// Shares are products of fractions: equal but for rounding.
constexpr double kBarStep = 1e-12;

TEST(ProgressSteps, NestedStepsFillTheirShareOfTheirShare) {
    Progress progress;
    EXPECT_LT(progress.fraction(), 0.0) << "nothing begun: not known";
    {
        ProgressSteps outer(&progress);
        outer.step(0.0, 0.5);
        progress.begin(4);
        progress.advance(2);
        EXPECT_NEAR(progress.fraction(), 0.25, kBarStep);
        outer.step(0.5, 1.0);
        EXPECT_NEAR(progress.fraction(), 0.5, kBarStep) << "a step without pieces holds the bar at its start";
        {
            ProgressSteps inner(&progress);
            inner.step(0.5, 0.8);
            progress.begin(10);
            progress.advance(5);
            EXPECT_NEAR(progress.fraction(), 0.825, kBarStep);
            progress.begin(0);
            EXPECT_LT(progress.fraction(), 0.0) << "a piece of unknown size";
        }
        EXPECT_NEAR(progress.fraction(), 0.9, kBarStep) << "the inner stretch ended at 0.8 of its share";
        progress.begin(2);
        progress.advance(1);
        EXPECT_NEAR(progress.fraction(), 0.95, kBarStep) << "a piece after it fills the rest of the step";
        progress.settle();
    }
    EXPECT_NEAR(progress.fraction(), 1.0, kBarStep);
    EXPECT_TRUE(progress.settled()) << "the end of a stretch is no new work";
    ProgressSteps more(&progress);
    more.step(0.0, 1.0);
    EXPECT_FALSE(progress.settled()) << "a step is work to come";
}

}  // namespace
}  // namespace qmc
