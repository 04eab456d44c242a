// from-gltf of files whose meshes are compressed with
// KHR_draco_mesh_compression, the way modders download them.
#if defined(QMC_HAVE_DRACO)

#include <gtest/gtest.h>

#include "robustness/gltf_draco_edit.h"
#include "support/cli_fixture.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

class GltfDracoCli : public test::CharacterCliTest {};

// Compressed without loss, the file still is as to-gltf wrote it: the game
// mesh comes back to the byte; compressed as exporters do, it reads as any
// downloaded file.
TEST_F(GltfDracoCli, ACompressedFileComesBackAsTheUncompressedOne) {
    ASSERT_EQ(runCli("to-gltf --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    ASSERT_EQ(
        runCli("from-gltf --quiet --output " + quote(dir.file("plain.ams")) + " " + quote(dir.file("character.glb")),
               dir)
            .status,
        0);
    const test::Glb plain = test::readGlb(dir.file("character.glb"));

    test::Glb lossless = plain;
    test::compressWithDraco(lossless);
    test::writeGlb(dir.file("lossless.glb"), lossless);
    const CliRun exact =
        runCli("from-gltf --output " + quote(dir.file("lossless.ams")) + " " + quote(dir.file("lossless.glb")), dir);
    ASSERT_EQ(exact.status, 0) << exact.err;
    EXPECT_EQ(exact.err, "");
    EXPECT_NE(exact.out.find("The file is as to-gltf wrote it"), std::string::npos) << exact.out;
    EXPECT_EQ(test::readBytes(dir.file("lossless.ams")), test::readBytes(dir.file("plain.ams")));

    test::Glb exported = plain;
    test::compressWithDraco(exported, {draco::MESH_EDGEBREAKER_ENCODING, 14});
    test::writeGlb(dir.file("exported.glb"), exported);
    const CliRun rebuilt =
        runCli("from-gltf --output " + quote(dir.file("exported.ams")) + " " + quote(dir.file("exported.glb")), dir);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    // Reordered by the compression, the vertices no longer follow the game's
    // record: the mesh is rebuilt from the primitives, every triangle kept.
    EXPECT_NE(rebuilt.out.find("Rebuilt from the glTF content"), std::string::npos) << rebuilt.out;
    EXPECT_NE(rebuilt.out.find("Polygons: 196\n"), std::string::npos) << rebuilt.out;
}

TEST_F(GltfDracoCli, CorruptCompressedDataFailsNamingTheFileAndThePrimitive) {
    ASSERT_EQ(runCli("to-gltf --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    test::Glb glb = test::readGlb(dir.file("character.glb"));
    test::compressWithDraco(glb, {draco::MESH_EDGEBREAKER_ENCODING, 14});
    nlohmann::json& view =
        glb.json["bufferViews"]
                [glb.json["meshes"][0]["primitives"][1]["extensions"]["KHR_draco_mesh_compression"]["bufferView"]
                     .get<std::size_t>()];
    view["byteLength"] = view["byteLength"].get<std::size_t>() / 3;
    test::writeGlb(dir.file("corrupt.glb"), glb);
    const CliRun r =
        runCli("from-gltf --output " + quote(dir.file("corrupt.ams")) + " " + quote(dir.file("corrupt.glb")), dir);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(dir.file("corrupt.glb")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("primitive 1 of mesh 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("KHR_draco_mesh_compression"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("corrupt.ams")));
}

}  // namespace
}  // namespace qmc

#endif
