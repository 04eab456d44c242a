/*
 * Checks the text mesh reader against the writer and against hand-built texts. It covers round
 * trips, the feedback lines the reader emits, the three kinds of line end, and how numbered
 * entries, section names, material keys and bad numbers are read. It also checks that failures
 * name the path and the line. file() and crlf() build inputs; readText() reads a string as if it
 * came from a fixed path, so failure details and the name echoed first can be checked. Each test
 * makes its own RecordingFeedback and, where files are needed, its own TempDir.
 */
#include "formats/ams/ams_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/ams/ams_writer.h"
#include "model/mesh_error.h"
#include "support/comma_locale.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// The default path matters: the reader's first feedback line is this path's base name without its
// extension, "car" here, as DebugLinesInOrder expects.
MeshRecord readText(const std::string& text, test::RecordingFeedback& feedback,
                    const std::string& path = "C:\\meshes\\car.ams") {
    return readAMSText(text, path, feedback);
}

// For tests that check only the mesh; the feedback is dropped when the call returns.
MeshRecord readText(const std::string& text) {
    test::RecordingFeedback feedback;
    return readText(text, feedback);
}

// Wraps section bodies (lines joined by CR LF) in the file's frame.
std::string file(const std::string& sections) { return "\r\nTarvokine::MVFMesh object\r\n{\r\n" + sections + "}\r\n"; }

// Every line, the last included, gets its own CR LF, so file() can append its closing "}" straight
// after.
std::string crlf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

// The generated character goes out through writeAMS and comes back through readAMS from the same
// file, array by array.
TEST(ReadAMS, WhatTheWriterWritesComesBack) {
    test::GeneratorOptions options;
    MeshRecord original = test::generateCharacter(options);
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("c.ams"), original, feedback);
    const MeshRecord back = readAMS(dir.file("c.ams"), feedback);

    EXPECT_EQ(back.positionVertices, original.positionVertices);
    EXPECT_EQ(back.normalVertices, original.normalVertices);
    EXPECT_EQ(back.textureVertexArrays, original.textureVertexArrays);
    EXPECT_EQ(back.textureTriangleArrays, original.textureTriangleArrays);
    EXPECT_EQ(back.boneWeights, original.boneWeights);
    EXPECT_EQ(back.boneNames, original.boneNames);  // the deleted bone keeps its place
    EXPECT_EQ(back.triangles, original.triangles);
    // Everything the text form carries comes back; only the binary form's
    // string lengths and unnamed values are not part of it.
    ASSERT_EQ(back.numMaterials(), original.numMaterials());
    // Each material is compared against a copy with the fields the text form lacks set to 0, since
    // the reader leaves them at 0.
    for (std::size_t i = 0; i < back.materials.size(); ++i) {
        SCOPED_TRACE(i);
        Material expected = original.materials[i];
        expected.classNameLength = expected.nameLength = expected.textureLength = 0;
        expected.unknown1 = expected.unknown2 = 0;
        EXPECT_EQ(back.materials[i], expected);
    }
    // The mesh name comes from the file name, "c.ams" giving "c", not from anything in the text.
    EXPECT_EQ(back.meshName, "c");
}

// A second write of the read-back mesh must match the first byte for byte, so nothing the text
// holds is lost or reshaped by a read.
TEST(ReadAMS, WritingWhatWasReadGivesTheSameBytes) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        MeshRecord mesh = test::generateCharacter({3 + static_cast<int>(seed), 5, seed, seed != 2});
        // Values the generator does not make but the text must carry: a nonzero smoothing group, a
        // triangle with no normals (written as an empty value), another class name and negative
        // flags (written as "type").
        mesh.triangles[1].smoothingGroup = static_cast<int32_t>(seed) * 7;
        mesh.triangles[2].normalVertexNr = {-1, -1, -1};
        mesh.materials[1].className = "Tarvokine::Other Material";
        mesh.materials[0].flags = -5;
        test::TempDir dir;
        test::RecordingFeedback feedback;
        writeAMS(dir.file("a.ams"), mesh, feedback);
        writeAMS(dir.file("b.ams"), readAMS(dir.file("a.ams"), feedback), feedback);
        EXPECT_EQ(test::readBytes(dir.file("b.ams")), test::readBytes(dir.file("a.ams")));
    }
}

// The expected lines pin what the reader echoes. It gives the base name, then numbers materials
// and texture-vertex arrays from 1 though the text numbers them from 0. It repeats only known,
// non-empty keys ("bumpmap = " and "something" are silent) and announces an empty array too. It
// ends with the vertex and polygon counts.
TEST(ReadAMS, DebugLinesInOrder) {
    const std::string text = file(crlf({"\tmaterial",
                                        "\t{",
                                        "\t\tTarvokine::Material 0",
                                        "\t\t{",
                                        "\t\t\tambient = 1 1 1 1",
                                        "\t\t\tbumpmap = ",
                                        "\t\t\tname = Skin",
                                        "\t\t\tsomething = 1",
                                        "\t\t\ttype = 3",
                                        "\t\t}",
                                        "\t}",
                                        "\ttextureVertex",
                                        "\t{",
                                        "\t\t0",
                                        "\t\t{",
                                        "\t\t\t0 = 1 1",
                                        "\t\t}",
                                        "\t\t1",
                                        "\t\t{",
                                        "\t\t}",
                                        "\t}",
                                        "\tpositionVertex",
                                        "\t{",
                                        "\t\t0 = 1 2 3",
                                        "\t}"}));
    test::RecordingFeedback feedback;
    readText(text, feedback);
    const std::vector<std::string> expected = {"car",
                                               "Adding Material 1",
                                               "ambient = 1 1 1 1",
                                               "name = Skin",
                                               "type = 3",
                                               "Adding TextureVertex Array 1",
                                               "Adding TextureVertex Array 2",
                                               "Number of vertices: 1",
                                               "Number of polygons: 0"};
    EXPECT_EQ(feedback.lines, expected);
}

TEST(ReadAMS, LineEndsCrLfLfCrAndMixedReadTheSame) {
    const MeshRecord mesh = test::generateCharacter({3, 4, 7, true});
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("m.ams"), mesh, feedback);
    const std::string crlfText = test::readBytes(dir.file("m.ams"));
    // Rewrites each CR LF as `by`; with alternate, flip turns true on the first, third and every
    // odd pair, and those keep CR LF, so the ends alternate.
    auto replaced = [&](const std::string& by, bool alternate) {
        std::string out;
        bool flip = false;
        for (std::size_t i = 0; i < crlfText.size(); ++i) {
            if (crlfText.compare(i, 2, "\r\n") == 0) {
                out += alternate && (flip = !flip) ? "\r\n" : by;
                // Skips the LF of the pair just replaced.
                ++i;
            } else {
                out += crlfText[i];
            }
        }
        return out;
    };
    const MeshRecord reference = readText(crlfText);
    for (const auto& [name, text] :
         {std::pair{"LF", replaced("\n", false)}, std::pair{"CR", replaced("\r", false)},
          std::pair{"mixed", replaced("\n", true)}, std::pair{"mixed CR", replaced("\r", true)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readText(text), reference);
    }
    // Ties the reference read to the generated mesh, so each variant is compared against a correct
    // read.
    EXPECT_EQ(reference.positionVertices, mesh.positionVertices);
}

// Numbered names go to their index and a skipped number leaves "" (index 1). A line with no number
// goes to the next index (Hip at 4). A number already used does not overwrite: "3 = Again" lands
// at the end, index 5. Trailing spaces are kept.
TEST(ReadAMS, BoneNamesKeepTheirNumbers) {
    const std::string text = file(
        crlf({"\tboneName", "\t{", "\t\t0 = A", "\t\t2 = C", "\t\t3 = Left Arm  ", "\t\tHip", "\t\t3 = Again", "\t}"}));
    const MeshRecord m = readText(text);
    const std::vector<std::string> expected = {"A", "", "C", "Left Arm  ", "Hip", "Again"};
    EXPECT_EQ(m.boneNames, expected);
}

// Any class name may head a material ("X 0"). A name keeps its trailing space and "name" with no
// "=" gives "". A texture value gets a folder prefix and ".png", so "wood" becomes
// "..\texture\wood.png" and an empty value becomes "..\texture\.png".
TEST(ReadAMS, MaterialValuesAndKeys) {
    const std::string text =
        file(crlf({"\tmaterial", "\t{", "\t\tX 0", "\t\t{", "\t\t\tname = Red Metal ", "\t\t\ttexture = wood",
                   "\t\t\tdiffuse = 0.5 0.25 1 1", "\t\t\tAmbient = 1 1 1 1", "\t\t}", "\t\tX 1", "\t\t{",
                   "\t\t\ttexture = ", "\t\t\tname", "\t\t}", "\t}"}));
    const MeshRecord m = readText(text);
    ASSERT_EQ(m.numMaterials(), 2);
    EXPECT_EQ(m.materials[0].name, "Red Metal ");
    EXPECT_EQ(m.materials[0].texture, "..\\texture\\wood.png");
    EXPECT_EQ(m.materials[0].diffuse, (Colour{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(m.materials[0].ambient, (Colour{0, 0, 0, 0}));  // keys are case-sensitive
    EXPECT_EQ(m.materials[1].texture, "..\\texture\\.png");
    EXPECT_EQ(m.materials[1].name, "");
}

// A key line with no material to go to: a text or a colour fails, a number
// is echoed and dropped, "bumpmap" and unknown keys are passed over quietly.
TEST(ReadAMS, MaterialKeysBeforeAnyMaterial) {
    enum Then { fails, echoed, quiet };
    const std::pair<const char*, Then> cases[] = {
        {"ambient = 1 1 1 1", fails}, {"diffuse = 1 1 1 1", fails}, {"specular = 1 1 1 1", fails},
        {"name = Skin", fails},       {"texture = wood", fails},    {"type = 3", echoed},
        {"power = 2", echoed},        {"srcBlend = 4", echoed},     {"dstBlend = 5", echoed},
        {"uOffset = 1", echoed},      {"uRepeat = 1", echoed},      {"vOffset = 1", echoed},
        {"vRepeat = 1", echoed},      {"bumpmap = x", quiet},       {"Type = 3", quiet},
    };
    for (const auto& [line, then] : cases) {
        SCOPED_TRACE(line);
        const std::string text =
            file(crlf({"\tmaterial", "\t{", "\t\t{", ("\t\t\t" + std::string(line)).c_str(), "\t\t}", "\t}"}));
        test::RecordingFeedback feedback;
        try {
            const MeshRecord m = readText(text, feedback);
            EXPECT_NE(then, fails) << "no failure";
            EXPECT_TRUE(m.materials.empty());
            // Echoed means the exact key line, tabs stripped, appears among the feedback lines.
            const bool shown = std::find(feedback.lines.begin(), feedback.lines.end(), line) != feedback.lines.end();
            EXPECT_EQ(shown, then == echoed);
        } catch (const MeshError& e) {
            EXPECT_EQ(then, fails) << e.detail();
            // The key is the text before the first space, e.g. "ambient" from "ambient = 1 1 1 1".
            const std::string key = std::string(line).substr(0, std::string(line).find(' '));
            EXPECT_NE(e.detail().find("line 7: the material key \"" + key + "\" comes before any material"),
                      std::string::npos)
                << e.detail();
        }
    }
}

// Section names match in any case ("POSITIONVERTEX" is read), unlike material keys.
TEST(ReadAMS, EntryFormsAndNumbers) {
    const std::string text = file(
        crlf({"\tPOSITIONVERTEX", "\t{", "\t\t0=1.5 2.5 3.5", "\t\t1 = 1,5 2 3", "\t}", "\ttriangle", "\t{", "\t\t0",
              "\t\t{", "\t\t\tmaterialNr = 2.5", "\t\t\tnormalVertexNr = ", "\t\t\tpositionVertexNr = 3.5 1 2",
              "\t\t\tsmoothingGroup = 9", "\t\t}", "\t}"}));
    const MeshRecord m = readText(text);
    ASSERT_EQ(m.numPositionVertices(), 2);
    // "0=1.5 2.5 3.5", written without spaces around "=", is pinned to read as {3.5, 0, 0}.
    EXPECT_EQ(m.positionVertices[0], (Vector3{3.5f, 0, 0}));
    // A comma is no decimal point: "1,5" reads as 1.
    EXPECT_EQ(m.positionVertices[1], (Vector3{1, 2, 3}));
    ASSERT_EQ(m.numTriangles(), 1);
    // Integer fields take fractional text: materialNr 2.5 gives 2, while the first
    // positionVertexNr, 3.5, gives 4.
    EXPECT_EQ(m.triangles[0].materialNr, 2);
    EXPECT_EQ(m.triangles[0].normalVertexNr, (std::array<int32_t, 3>{-1, -1, -1}));  // written as none
    EXPECT_EQ(m.triangles[0].positionVertexNr, (std::array<int32_t, 3>{4, 1, 2}));
    EXPECT_EQ(m.triangles[0].smoothingGroup, 9);
}

// The unknown section's entries are skipped and the section after it is still read.
TEST(ReadAMS, UnknownSectionEntriesAreIgnored) {
    const std::string text = file(crlf({"\tpositionVertex", "\t{", "\t\t0 = 1 2 3", "\t}", "\tnewStuff", "\t{",
                                        "\t\t0 = 9 9 9", "\t}", "\tnormalVertex", "\t{", "\t\t0 = 0 1 0", "\t}"}));
    const MeshRecord m = readText(text);
    EXPECT_EQ(m.numPositionVertices(), 1);
    EXPECT_EQ(m.numNormalVertices(), 1);
}

// One entry in each of two normalVertex sections gives 2 normals, not 1.
TEST(ReadAMS, SectionTwiceAddsToTheFirst) {
    const std::string text =
        file(crlf({"\tnormalVertex", "\t{", "\t\t0 = 1 0 0", "\t}", "\tnormalVertex", "\t{", "\t\t0 = 0 1 0", "\t}"}));
    EXPECT_EQ(readText(text).numNormalVertices(), 2);
}

// Unlike the boneWeight case in the failures below, texture entries under no numbered heading are
// dropped without failing.
TEST(ReadAMS, TextureEntriesBeforeAnyHeadingAreIgnored) {
    const std::string text = file(crlf({"\ttextureVertex", "\t{", "\t\t{", "\t\t\t0 = 1 1", "\t\t}", "\t}"}));
    EXPECT_TRUE(readText(text).textureVertexArrays.empty());
}

TEST(ReadAMS, FailuresNameTheFileAndLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* detail;
    };
    const Case cases[] = {
        {"empty file", "", "empty"},
        {"weight before list", file(crlf({"\tboneWeight", "\t{", "\t\t{", "\t\t\t0 = 1 1", "\t\t}", "\t}"})), "line 7"},
        {"colour before material",
         file(crlf({"\tmaterial", "\t{", "\t\t{", "\t\t\tambient = 1 1 1 1", "\t\t}", "\t}"})), "line 7"},
        {"positions before materialNr",
         file(crlf({"\ttriangle", "\t{", "\t\t0", "\t\t{", "\t\t\tpositionVertexNr = 1 2 3", "\t\t}", "\t}"})),
         "line 8"},
        {"float too large", file(crlf({"\tnormalVertex", "\t{", "\t\t0 = 1e39 0 0", "\t}"})), "1e39"},
        {"int too large",
         file(crlf({"\ttriangle", "\t{", "\t\t0", "\t\t{", "\t\t\tmaterialNr = 3000000000", "\t\t}", "\t}"})),
         "3000000000"},
        {"bone number too large", file(crlf({"\tboneName", "\t{", "\t\t2000000 = A", "\t}"})), "1000000"},
    };
    // Read for the bone take-over or for info, the same lines fail the same
    // way, those that check what came before them included.
    for (const auto& c : cases)
        for (const MeshArrays arrays : {MeshArrays::all, MeshArrays::forBones, MeshArrays::none}) {
            // Each case runs three ways: a full read, a read keeping only the bone arrays, and a
            // summary that keeps no arrays.
            SCOPED_TRACE(::testing::Message() << c.name << ", arrays kept: " << static_cast<int>(arrays));
            test::RecordingFeedback feedback;
            try {
                // MeshArrays::none has no readAMSText call here; the summary function stands for
                // it.
                if (arrays == MeshArrays::none)
                    summarizeAMSText(c.text, "C:\\meshes\\car.ams", feedback, {});
                else
                    readAMSText(c.text, "C:\\meshes\\car.ams", feedback, {}, arrays);
                // Reached only when the read did not throw.
                ADD_FAILURE() << "no failure";
            } catch (const MeshError& e) {
                EXPECT_EQ(e.path(), "C:\\meshes\\car.ams");
                EXPECT_NE(e.detail().find(c.detail), std::string::npos) << e.detail();
            }
        }
}

// The base name "x" is echoed even though the file cannot be opened, so it comes before the open
// fails.
TEST(ReadAMS, MissingFileFailsNamingIt) {
    test::RecordingFeedback feedback;
    EXPECT_THROW(readAMS("/nonexistent/folder/x.ams", feedback), MeshError);
    ASSERT_FALSE(feedback.lines.empty());
    EXPECT_EQ(feedback.lines[0], "x");
}

// While the comma locale is in force, numbers with a point still read in full, negative ones
// included.
TEST(ReadAMS, NumbersReadWithAPointWhileACommaLocaleIsInForce) {
    test::CommaLocale comma;
    const MeshRecord m = readText(file(crlf({"\tnormalVertex", "\t{", "\t\t0 = 0.5 1.25 -2", "\t}"})));
    ASSERT_EQ(m.numNormalVertices(), 1);
    EXPECT_EQ(m.normalVertices[0], (Vector3{0.5f, 1.25f, -2}));
}

}  // namespace
}  // namespace qmc
