// What each fuzz target does with one input, shared with the regression
// test that replays the inputs kept under tests/robustness/inputs/. Each
// returns an empty text when the readers behaved, else what went wrong.
// A crash or an exception other than MeshError ends the process: libFuzzer
// and the test both report that.
//
// Demanded besides "no crash": a failure names its file; the number and
// word rules keep the promises every reader relies on.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ams/ams_reader.h"
#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_images.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/obj/obj_reader.h"
#include "formats/obj/obj_run.h"
#include "formats/wms/wms_reader.h"
#include "formats/wms/wms_writer.h"
#include "model/mesh_error.h"
#include "model/mesh_summary.h"
#include "model/number_parse.h"
#include "model/words.h"
#include "support/obj_run_arrays.h"
#include "support/recording_feedback.h"

namespace qmc::fuzz {

inline std::string unnamed(const MeshError& e, const std::string& path) {
    if (e.path() == path) return {};
    return std::string("a failure without the file's name: ") + e.what();
}

// Equal to the bit, NaN included: a binary mesh may hold any float.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
inline bool sameBits(const Material& a, const Material& b) {
    return a.classNameLength == b.classNameLength && a.className == b.className && a.unknown1 == b.unknown1 &&
           a.nameLength == b.nameLength && a.name == b.name && a.flags == b.flags && sameBits(a.ambient, b.ambient) &&
           sameBits(a.diffuse, b.diffuse) && sameBits(a.specular, b.specular) && sameBits(a.power, b.power) &&
           a.textureLength == b.textureLength && a.texture == b.texture && a.unknown2 == b.unknown2 &&
           a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend && sameBits(a.uRepeat, b.uRepeat) &&
           sameBits(a.vRepeat, b.vRepeat) && sameBits(a.uOffset, b.uOffset) && sameBits(a.vOffset, b.vOffset);
}
inline bool sameBits(const BoneWeights& a, const BoneWeights& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a.of(i).size() != b.of(i).size()) return false;
    const auto x = a.allEntries(), y = b.allEntries();
    return x.empty() || std::memcmp(x.data(), y.data(), x.size_bytes()) == 0;
}
template <class List, class Same>
bool allSame(const List& a, const List& b, Same same) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
inline bool sameMesh(const MeshRecord& a, const MeshRecord& b) {
    auto lists = [](const auto& x, const auto& y) { return sameBits(x.entries, y.entries); };
    auto materials = [](const Material& x, const Material& y) { return sameBits(x, y); };
    return a.classNameLength == b.classNameLength && a.className == b.className && a.meshName == b.meshName &&
           a.boneNames == b.boneNames && sameBits(a.positionVertices, b.positionVertices) &&
           sameBits(a.normalVertices, b.normalVertices) && sameBits(a.triangles, b.triangles) &&
           sameBits(a.boneWeights, b.boneWeights) && allSame(a.textureVertexArrays, b.textureVertexArrays, lists) &&
           allSame(a.textureTriangleArrays, b.textureTriangleArrays, lists) &&
           allSame(a.materials, b.materials, materials);
}

// Read keeping fewer arrays (the take-over's source, info), the same bytes
// must end alike, say the same debug lines and messages, and give the whole
// reading's mesh without the arrays not kept, and its counts.
// read(arrays, got, said) reads into got, tells said, and returns how it
// ended: empty, or the failure's message.
template <class Read>
std::string fewerArraysProblem(std::initializer_list<MeshArrays> modes, Read read) {
    MeshSummary whole;
    test::RecordingFeedback wholeSaid;
    const std::string wholeEnd = read(MeshArrays::all, whole, wholeSaid);
    for (const MeshArrays arrays : modes) {
        MeshSummary got;
        test::RecordingFeedback said;
        const std::string end = read(arrays, got, said);
        const std::string reading = arrays == MeshArrays::none ? "a reading for counts" : "a reading for bones";
        if (end != wholeEnd) return reading + " ended otherwise: \"" + end + "\" against \"" + wholeEnd + "\"";
        if (said.lines != wholeSaid.lines || said.messages != wholeSaid.messages) return reading + " said otherwise";
        if (!end.empty()) continue;
        if (!sameMesh(got.rest, keptArrays(whole.rest, arrays))) return reading + " kept another mesh";
        if (arrays == MeshArrays::none &&
            (got.positionVertices != whole.rest.numPositionVertices() || got.triangles != whole.rest.numTriangles() ||
             got.boneWeights != whole.rest.numBoneWeights()))
            return reading + " counted otherwise";
    }
    return {};
}

// Lines of the usual shapes are read straight from their bytes; read word
// by word instead, the file must give the same mesh or the same failure.
inline std::string amsWordsProblem(std::string_view bytes, const std::string& path) {
    MeshRecord shaped, byWords;
    std::string shapedEnd, byWordsEnd;
    auto read = [&](MeshRecord& mesh, std::string& end, bool shapedLines) {
        SilentFeedback feedback;
        AmsReadOptions options;
        options.shapedLines = shapedLines;
        try {
            mesh = readAMSText(bytes, path, feedback, options);
        } catch (const MeshError& e) {
            end = e.what();
            return unnamed(e, path);
        }
        return std::string();
    };
    if (std::string problem = read(shaped, shapedEnd, true); !problem.empty()) return problem;
    read(byWords, byWordsEnd, false);
    if (shapedEnd != byWordsEnd)
        return "reading word by word ended otherwise: \"" + byWordsEnd + "\" against \"" + shapedEnd + "\"";
    if (shapedEnd.empty() && !sameMesh(shaped, byWords)) return "reading word by word gave another mesh";
    return {};
}

// Both meshes of the word-by-word reading are gone before the readings
// keeping fewer arrays start: a file may make 16 MB of bone names, and the
// replay holds a target to what a reader may spend, not five times it.
inline std::string amsInput(std::string_view bytes) {
    static const std::string path = "fuzz.ams";
    if (std::string problem = amsWordsProblem(bytes, path); !problem.empty()) return problem;
    // The readings keeping fewer arrays cut the text in halves too, where
    // what a half read ahead holds is counted rather than kept.
    return fewerArraysProblem({MeshArrays::forBones, MeshArrays::none},
                              [&](MeshArrays arrays, MeshSummary& got, test::RecordingFeedback& said) {
                                  AmsReadOptions options;
                                  if (arrays != MeshArrays::all) options.splitFrom = 1;
                                  try {
                                      if (arrays == MeshArrays::none)
                                          got = summarizeAMSText(bytes, path, said, options);
                                      else
                                          got.rest = readAMSText(bytes, path, said, options, arrays);
                                  } catch (const MeshError& e) {
                                      return std::string(e.what());
                                  }
                                  return std::string();
                              });
}

// What the reader read, the writer writes, and the reader reads that back
// as the same mesh (a header text of none comes back as the game's); and
// written again, it is the same bytes.
inline std::string wmsWrittenBackProblem(const MeshRecord& read, const std::string& path) {
    MeshRecord expected = read;
    if (expected.className.empty()) {
        expected.className = std::string(kGameMeshClassName);
        expected.classNameLength = static_cast<int32_t>(expected.className.size());
    }
    std::string bytes;
    try {
        bytes = wmsBytes(read, path);
    } catch (const MeshError& e) {
        return std::string("the writer refused what the reader read: ") + e.what();
    }
    MeshRecord back;
    SilentFeedback feedback;
    try {
        back = readWMSBytes(bytes, path, feedback);
    } catch (const MeshError& e) {
        return std::string("the reader refused what the writer wrote: ") + e.what();
    }
    if (!sameMesh(back, expected)) return "what the writer wrote reads back as another mesh";
    if (wmsBytes(back, path) != bytes) return "written again, the mesh gives other bytes";
    return {};
}

// The bytes are read in memory and, written to a file in folder, streamed
// in blocks of a few bytes: both must end alike, with the same mesh and the
// same failure. A mesh read is written back (wmsWrittenBackProblem).
inline std::string wmsInput(std::string_view bytes, const std::filesystem::path& folder) {
    const std::string path = (folder / "in.wms").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) return "cannot write the input file into " + folder.string();
    }
    SilentFeedback feedback;
    MeshRecord inMemory, streamed;
    std::string memoryEnd, streamEnd;
    try {
        inMemory = readWMSBytes(bytes, path, feedback);
    } catch (const MeshError& e) {
        memoryEnd = e.what();
        if (const std::string problem = unnamed(e, path); !problem.empty()) return problem;
    }
    try {
        streamed = readWMS(path, feedback, 7);
    } catch (const MeshError& e) {
        streamEnd = e.what();
    }
    if (memoryEnd != streamEnd)
        return "the streamed read ended otherwise: \"" + streamEnd + "\" against \"" + memoryEnd + "\"";
    if (memoryEnd.empty() && !sameMesh(inMemory, streamed)) return "the streamed read gave another mesh";
    if (memoryEnd.empty())
        if (std::string problem = wmsWrittenBackProblem(inMemory, path); !problem.empty()) return problem;
    return fewerArraysProblem({MeshArrays::forBones, MeshArrays::none},
                              [&](MeshArrays arrays, MeshSummary& got, test::RecordingFeedback& said) {
                                  try {
                                      if (arrays == MeshArrays::none)
                                          got = summarizeWMS(path, said);
                                      else
                                          got.rest = readWMS(path, said, arrays);
                                  } catch (const MeshError& e) {
                                      return std::string(e.what());
                                  }
                                  return std::string();
                              });
}

// How a read of the OBJ file ended: empty, or the failure's message. A
// failure names the file it is about, the OBJ file or its library.
inline std::string objOutcome(const std::string& path, const std::string& library, MeshRecord& mesh,
                              const ObjReadOptions& options) {
    SilentFeedback feedback;
    try {
        readOBJ(path, mesh, feedback, options);
    } catch (const MeshError& e) {
        if (e.path() != path && e.path() != library)
            return std::string("a failure without the file's name: ") + e.what();
        return e.what();
    }
    return {};
}

// The lines of the usual shapes are read straight from their bytes; read
// the general way instead, the text must count and parse alike, to the bit.
inline std::string objLinesProblem(std::string_view text) {
    const ObjCounts counted = countObjElements(text, false);
    if (countObjElements(text, true) != counted) return "the lines counted straight from their bytes count otherwise";
    const ObjCounts before{3, 2, 1, 0};  // relative face numbers find elements before the text
    test::RunArrays straight(counted, before), general(counted, before);
    const ObjRun a = parseObjRun(text, straight.target, true);
    const ObjRun b = parseObjRun(text, general.target, false);
    if (a.failure != b.failure || a.overflow != b.overflow || a.lines != b.lines || a.made != b.made)
        return "the lines read straight from their bytes ended otherwise";
    auto sameEvent = [](const ObjRun::Event& x, const ObjRun::Event& y) {
        return x.trianglesBefore == y.trianglesBefore && x.library == y.library && x.text == y.text;
    };
    if (!allSame(a.events, b.events, sameEvent) || !sameBits(straight.positions, general.positions) ||
        !sameBits(straight.normals, general.normals) || !sameBits(straight.uvs, general.uvs) ||
        !sameBits(straight.triangles, general.triangles) || !sameBits(straight.uvTriangles, general.uvTriangles))
        return "the lines read straight from their bytes made other elements";
    return {};
}

// The input is split at its first zero byte: the part before becomes the
// OBJ file, the part after its library "lib.mtl" beside it in folder. The
// OBJ file's first line names the library, so both readers run.
inline std::string objInput(std::string_view bytes, const std::filesystem::path& folder) {
    const std::string objPath = (folder / "in.obj").string();
    const std::string mtlPath = (folder / "lib.mtl").string();
    const std::size_t split = bytes.find('\0');
    const std::string_view obj = bytes.substr(0, split);
    const std::string_view mtl = split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1);
    if (std::string problem = objLinesProblem(obj); !problem.empty()) return problem;
    {
        std::ofstream out(objPath, std::ios::binary | std::ios::trunc);
        out << "mtllib lib.mtl\r\n" << obj;
        std::ofstream lib(mtlPath, std::ios::binary | std::ios::trunc);
        lib << mtl;
        if (!out || !lib) return "cannot write the input files into " + folder.string();
    }
    // Read once as a whole and once cut into many small blocks, each parsed
    // by two threads: both must end alike, with the same mesh.
    MeshRecord whole, cut;
    const std::string wholeEnd = objOutcome(objPath, mtlPath, whole, {});
    const std::string cutEnd = objOutcome(objPath, mtlPath, cut, {512, 1});
    if (wholeEnd != cutEnd) return "a cut read ended otherwise: \"" + wholeEnd + "\" against \"" + cutEnd + "\"";
    if (wholeEnd.empty() && !(whole == cut)) return "a cut read gave another mesh";
    if (wholeEnd.find("changed while") != std::string::npos || wholeEnd.find("internal error") != std::string::npos)
        return "the counting pass disagreed with the parse";
    return fewerArraysProblem({MeshArrays::none},
                              [&](MeshArrays arrays, MeshSummary& got, test::RecordingFeedback& said) {
                                  try {
                                      if (arrays == MeshArrays::all) {
                                          readOBJ(objPath, got.rest, said, {512, 1});
                                          return std::string();
                                      }
                                      const ObjCounts made = countOBJ(objPath, got.rest, said, {512, 1});
                                      got.positionVertices = static_cast<int32_t>(made[ObjElement::position]);
                                      got.triangles = static_cast<int32_t>(made[ObjElement::triangle]);
                                  } catch (const MeshError& e) {
                                      return std::string(e.what());
                                  }
                                  return std::string();
                              });
}

// A glTF input: bytes that start as a .glb does are one "in.glb"; other
// bytes are split at their first zero byte into "in.gltf" (the JSON) and
// "in.bin" beside it, the buffer file to-gltf --text would name. A failure
// names the file at fault: the glTF file or a buffer file it names (which
// the reader only looks for relative to the glTF file's folder).
inline std::string gltfInput(std::string_view bytes, const std::filesystem::path& folder) {
    const bool binary = bytes.substr(0, 4) == "glTF";
    const std::string path = (folder / (binary ? "in.glb" : "in.gltf")).string();
    const std::string bin = (folder / "in.bin").string();
    const std::size_t split = binary ? std::string_view::npos : bytes.find('\0');
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, split);
        std::ofstream buffer(bin, std::ios::binary | std::ios::trunc);
        if (split != std::string_view::npos) buffer << bytes.substr(split + 1);
        if (!out || !buffer) return "cannot write the input files into " + folder.string();
    }
    SilentFeedback feedback;
    try {
        const GltfFile file(path);
        MeshRecord original = readGLTF(file, nullptr, feedback);
        embeddedTextures(file, feedback);
        // Read again with what it gave, a vertex moved and a triangle fewer,
        // as the original, so that following an original meets hostile files
        // too (a file is read once: another one).
        if (!original.positionVertices.empty()) original.positionVertices[original.positionVertices.size() / 2].x += 1;
        if (!original.triangles.empty()) {
            original.triangles.pop_back();
            for (TextureTriangleArray& set : original.textureTriangleArrays)
                if (set.entries.size() > original.triangles.size()) set.entries.pop_back();
        }
        readGLTF(GltfFile(path), &original, feedback);
    } catch (const MeshError& e) {
        const std::string inFolder = (folder / "").string();
        if (e.path() != path && e.path().compare(0, inFolder.size(), inFolder) != 0)
            return std::string("a failure without the file's name: ") + e.what();
    }
    return {};
}

inline bool sameNumber(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The Float32 reading agrees with the double reading to within Float32
// rounding; the whole-number reading is the double reading rounded; a
// blank in front, which the rules ignore, changes nothing (it sends the
// text down the general path instead of the shortcut for plain numbers).
inline std::string numberProblem(std::string_view text) {
    const double d = parseNumber(text);
    if (std::isnan(d)) return "parseNumber gave NaN";
    const auto f = parseFloat32(text);
    const auto i = parseInt32(text);

    std::string blank(1, ' ');
    blank.append(text);
    if (!sameNumber(parseNumber(blank), d)) return "a leading blank changed parseNumber";
    const auto fb = parseFloat32(blank);
    if (fb.has_value() != f.has_value() || (f && !sameNumber(*fb, *f))) return "a leading blank changed parseFloat32";
    if (parseInt32(blank) != i) return "a leading blank changed parseInt32";

    const double rounded = std::nearbyint(d);
    const bool fits = rounded >= -2147483648.0 && rounded <= 2147483647.0;
    if (fits != i.has_value() || (i && *i != rounded)) return "parseInt32 is not parseNumber rounded";

    if (!f) {
        // Only magnitudes that round beyond the largest Float32 have no value.
        if (std::fabs(d) < std::numeric_limits<float>::max()) return "parseFloat32 refused a number in range";
        return {};
    }
    if (!std::isfinite(*f)) return "parseFloat32 gave no finite value";
    // One rounding to Float32 is off by at most half a unit in the last
    // place (2^-24 relative); values below the normal range may go to zero.
    const double error = std::fabs(static_cast<double>(*f) - d);
    if (error > std::fabs(d) * 6.0e-8 && std::fabs(d) > std::numeric_limits<float>::min())
        return "parseFloat32 and parseNumber disagree";
    return {};
}

// A word lies inside its text and holds no separator.
inline std::string wordProblem(std::string_view text, int n, char separator) {
    const std::string_view word = getWord(text, n, separator);
    if (word.empty()) return {};
    if (word.data() < text.data() || word.data() + word.size() > text.data() + text.size())
        return "getWord gave text outside its input";
    const char sep = separator == 0 ? ' ' : separator;
    if (word.find(sep) != std::string_view::npos || word.find('\t') != std::string_view::npos)
        return "getWord gave a word holding a separator";
    return {};
}

// The whole input is a number text; then its first two bytes choose a
// separator and a word number, and the rest is the text to split.
inline std::string wordsInput(std::string_view bytes) {
    std::string problem = numberProblem(bytes);
    if (!problem.empty() || bytes.size() < 2) return problem;
    const char separator = bytes[0];
    const int n = static_cast<signed char>(bytes[1]);
    const std::string_view text = bytes.substr(2);
    for (const int k : {n, 1, 2, 3, 4}) {
        problem = wordProblem(text, k, separator);
        if (problem.empty() && k > 0) problem = numberProblem(getWord(text, k, separator));
        if (!problem.empty()) return problem;
    }
    const std::string_view rest = skipSeparators(text, separator);
    if (rest.size() > text.size() || rest.data() != text.data() + (text.size() - rest.size()))
        return "skipSeparators gave no suffix of its input";
    if (findSeparator(text, separator) > text.size()) return "findSeparator gave a position past the end";
    return {};
}

}  // namespace qmc::fuzz
