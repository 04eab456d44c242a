/*
 * Tests looking up flag captions by name and listing them from a word, selecting materials by
 * 1-based number or exact name, and saveWithBackup, which writes a mesh and keeps the file it
 * replaces as path + ".bak".
 */
#include "operations/mesh_edit.h"

#include <gtest/gtest.h>

#include "model/mesh_error.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

TEST(FlagNames, ByCaptionInAnyCase) {
    EXPECT_EQ(flagBitByName("Textured"), 0);
    EXPECT_EQ(flagBitByName("2 sided"), 4);
    EXPECT_EQ(flagBitByName("NO SHADOW CAST"), 29);
    // A caption is matched whole, ignoring case; anything else gives -1.
    EXPECT_EQ(flagBitByName("Shadow"), -1);
    EXPECT_EQ(flagNames(5), "Textured, Transparency Map");
    EXPECT_EQ(flagNames(0), "");
    // -1 sets all 32 bits; the names start with bits 0 and 1.
    EXPECT_EQ(flagNames(-1).substr(0, 18), "Textured, Bump Map");  // bits 30 and 31 have no name
}

TEST(SelectMaterials, AllByNumberOrByName) {
    MeshRecord m;
    for (const char* name : {"Skin", "Cloth", "Skin"}) m.materials.push_back(makeLibraryMaterial(name));
    // An empty selector takes every material, a number counts from 1, and a name takes every
    // material with that exact name; a number past the end or a name in another case throws.
    EXPECT_EQ(selectMaterials(m, "", "f"), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(selectMaterials(m, "2", "f"), (std::vector<std::size_t>{1}));
    EXPECT_EQ(selectMaterials(m, "Skin", "f"), (std::vector<std::size_t>{0, 2}));
    EXPECT_THROW(selectMaterials(m, "4", "f"), MeshError);
    EXPECT_THROW(selectMaterials(m, "skin", "f"), MeshError);  // names match exactly
}

TEST(SaveWithBackup, KeepsThePreviousFileOnce) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    const std::string path = dir.file("m.ams");
    MeshRecord mesh;
    saveWithBackup(path, mesh, feedback);
    // The first save has nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    const std::string first = test::readBytes(path);
    mesh.boneNames = {"A"};
    saveWithBackup(path, mesh, feedback);
    // Each save copies the file it is about to replace, so only the most recent previous file is
    // kept.
    EXPECT_EQ(test::readBytes(path + ".bak"), first);
    const std::string second = test::readBytes(path);
    saveWithBackup(path, mesh, feedback);
    EXPECT_EQ(test::readBytes(path + ".bak"), second);
    EXPECT_EQ(feedback.messages.back(), path + " written");
}

}  // namespace
}  // namespace qmc
