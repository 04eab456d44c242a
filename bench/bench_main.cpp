// Throughput of the readers, writers and the bone transfer on generated
// meshes of realistic shape (a displaced, UV-mapped sphere with bones and two
// UV sets) at about 10k, 100k and 1M triangles. Each benchmark reports MB/s
// (or vertices/s), the page faults of one iteration (fresh memory costs one
// per 4 KB touched, about 10 µs each on a virtual machine) and the process's
// peak memory so far.
//
//   scripts/bench.sh                            all, as a table (one process each)
//   build/bench/qmc_bench --benchmark_filter=Wms
// Peak memory is the process's high-water mark, generated inputs included;
// scripts/bench.sh runs each benchmark in a process of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "baselines.h"
#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "formats/wms/wms_writer.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "support/mesh_generator.h"
#include "support/wms_writer.h"

namespace {

using namespace qmc;

constexpr int kTiny = 10000, kSmall = 100000, kLarge = 1000000;

// Generated inputs, written once per size into the temp folder and reused by
// later runs, so that a benchmark of a reader holds nothing but what it reads
// (its peak memory is then the reader's own).
struct Inputs {
    std::string folder;
    std::string wms, ams, obj;
};

int ringsFor(int triangles) { return triangles >= 1000000 ? 500 : 158; }

MeshRecord generate(int triangles) {
    const int rings = ringsFor(triangles);
    MeshRecord mesh = test::generateCharacter({rings, triangles / (2 * rings), 42, true});
    mesh.meshName = "big";
    return mesh;
}

const Inputs& inputs(int triangles) {
    static std::map<int, Inputs> cache;
    auto it = cache.find(triangles);
    if (it != cache.end()) return it->second;
    Inputs in;
    in.folder = (std::filesystem::temp_directory_path() / ("qmc-bench-" + std::to_string(triangles))).string();
    in.wms = in.folder + "/big.wms";
    in.ams = in.folder + "/big.ams";
    in.obj = in.folder + "/big.obj";
    const std::string stamp = in.folder + "/complete-1";
    if (!std::filesystem::exists(stamp)) {
        std::filesystem::create_directories(in.folder);
        MeshRecord mesh = generate(triangles);
        SilentFeedback quiet;
        test::writeWMSFile(in.wms, mesh);
        writeAMS(in.ams, mesh, quiet);
        writeOBJ(mesh, in.folder + "/big", quiet);
        std::ofstream(stamp) << "1";
    }
    return cache.emplace(triangles, std::move(in)).first->second;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The page faults of the timed loop: taken just before it.
struct Faults {
    long before = minorFaults();
};

void countFaults(benchmark::State& state, const Faults& faults) {
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(minorFaults() - faults.before), benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peakMegabytes();
}

void finish(benchmark::State& state, std::uintmax_t bytesPerIteration, const Faults& faults) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
    countFaults(state, faults);
}

void BM_ReadWms(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const Faults faults;
    for (auto _ : state) benchmark::DoNotOptimize(readWMS(in.wms, quiet));
    finish(state, std::filesystem::file_size(in.wms), faults);
}

void BM_ReadAms(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const Faults faults;
    for (auto _ : state) benchmark::DoNotOptimize(readAMS(in.ams, quiet));
    finish(state, std::filesystem::file_size(in.ams), faults);
}

void BM_WriteAms(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const MeshRecord mesh = generate(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const std::string out = in.folder + "/out.ams";
    const Faults faults;
    for (auto _ : state) writeAMS(out, mesh, quiet);
    finish(state, std::filesystem::file_size(out), faults);
}

void BM_WriteWms(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const MeshRecord mesh = generate(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const std::string out = in.folder + "/out.wms";
    const Faults faults;
    for (auto _ : state) writeWMS(out, mesh, quiet);
    finish(state, std::filesystem::file_size(out), faults);
}

void BM_WriteObj(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    MeshRecord mesh = generate(static_cast<int>(state.range(0)));
    const std::string base = in.folder + "/out";
    const Faults faults;
    for (auto _ : state) writeOBJ(mesh, base, quiet);
    finish(state, std::filesystem::file_size(base + ".obj") + std::filesystem::file_size(base + ".mtl"), faults);
}

void BM_LoadObj(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const Faults faults;
    for (auto _ : state) {
        MeshRecord mesh;
        loadOBJFile(in.obj, mesh, quiet);
        benchmark::DoNotOptimize(mesh);
    }
    finish(state, std::filesystem::file_size(in.obj) + std::filesystem::file_size(in.folder + "/big.mtl"), faults);
}

template <std::size_t (*Load)(const std::string&)>
void BM_LoadObjBaseline(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const Faults faults;
    for (auto _ : state) benchmark::DoNotOptimize(Load(in.obj));
    finish(state, std::filesystem::file_size(in.obj) + std::filesystem::file_size(in.folder + "/big.mtl"), faults);
}

// glTF: the character as .glb, written, then read back into a game mesh.
void BM_WriteGltf(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const MeshRecord mesh = generate(static_cast<int>(state.range(0)));
    SilentFeedback quiet;
    const std::string base = in.folder + "/out";
    const Faults faults;
    for (auto _ : state) writeGLTF(mesh, base, GltfForm::binary, quiet);
    finish(state, std::filesystem::file_size(base + ".glb"), faults);
}

void BM_ReadGltf(benchmark::State& state) {
    const Inputs& in = inputs(static_cast<int>(state.range(0)));
    const std::string glb = in.folder + "/read.glb";
    SilentFeedback quiet;
    if (!std::filesystem::exists(glb))
        writeGLTF(generate(static_cast<int>(state.range(0))), in.folder + "/read", GltfForm::binary, quiet);
    const Faults faults;
    for (auto _ : state) {
        MeshRecord mesh;
        loadGLTFFile(glb, mesh, quiet);
        benchmark::DoNotOptimize(mesh);
    }
    finish(state, std::filesystem::file_size(glb), faults);
}

// Target: the source's vertices shuffled, plus 10% jittered copies that only
// the nearest-vertex rule can serve.
void BM_BoneTransfer(benchmark::State& state) {
    const int vertices = static_cast<int>(state.range(0));
    const int rings = vertices >= 1000000 ? 999 : 315;
    const MeshRecord source = test::generateCharacter({rings, vertices / (rings + 1) - 1, 7, false});
    std::vector<Vector3> target = source.positionVertices;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    const std::size_t n = target.size();
    for (std::size_t i = 0; i < n / 10; ++i) {
        Vector3 v = target[random() % n];
        target.push_back({v.x + jitter(random), v.y + jitter(random), v.z + jitter(random)});
    }
    std::shuffle(target.begin(), target.end(), random);
    const Faults faults;
    for (auto _ : state) {
        BoneWeights weights;
        benchmark::DoNotOptimize(matchBoneWeights(source, target, weights, "source"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    state.counters["source_vertices"] = static_cast<double>(source.positionVertices.size());
    countFaults(state, faults);
}

// A target that does not line up with its source, the source a sphere of
// evenly spread points: either a small ball around the sphere's centre, where
// every source vertex is about as far as any other from every target vertex
// (range(1) 0), or the source itself 100 times the size (range(1) 1: a wrong
// import percentage). Only the nearest-vertex rule serves these.
void BM_BoneTransferMisaligned(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MeshRecord source;
    const double turn = 3.14159265358979323846 * (3 - std::sqrt(5.0));  // golden angle: a Fibonacci sphere
    for (int i = 0; i < n; ++i) {
        const double y = 1 - 2 * (i + 0.5) / n, r = std::sqrt(1 - y * y);
        source.positionVertices.push_back({static_cast<float>(std::cos(turn * i) * r), static_cast<float>(y),
                                           static_cast<float>(std::sin(turn * i) * r)});
        source.boneWeights.addList({{i % 8, 1}});
    }
    std::vector<Vector3> target;
    std::mt19937 random(5);
    if (state.range(1) == 0) {
        std::uniform_real_distribution<float> any(-0.05f, 0.05f);
        while (target.size() < static_cast<std::size_t>(n)) {
            const Vector3 v{any(random), any(random), any(random)};
            if (v.x * v.x + v.y * v.y + v.z * v.z <= 0.05f * 0.05f) target.push_back(v);
        }
    } else {
        for (const Vector3& v : source.positionVertices) target.push_back({v.x * 100, v.y * 100, v.z * 100});
        std::shuffle(target.begin(), target.end(), random);
    }
    const Faults faults;
    for (auto _ : state) {
        BoneWeights weights;
        benchmark::DoNotOptimize(matchBoneWeights(source, target, weights, "source"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * target.size()));
    countFaults(state, faults);
}

BENCHMARK(BM_ReadWms)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAms)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteAms)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteWms)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteObj)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteGltf)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadGltf)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadObj)->Arg(kTiny)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef QMC_BENCH_TINYOBJ
BENCHMARK(BM_LoadObjBaseline<bench::loadWithTinyobj>)
    ->Name("BM_LoadObj_tinyobjloader")
    ->Arg(kTiny)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
#ifdef QMC_BENCH_ASSIMP
BENCHMARK(BM_LoadObjBaseline<bench::loadWithAssimp>)
    ->Name("BM_LoadObj_assimp")
    ->Arg(kTiny)
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
BENCHMARK(BM_BoneTransfer)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoneTransferMisaligned)
    ->Args({kSmall, 0})
    ->Args({kSmall, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// A character of a million vertices with bones (source.ams, source.wms) and
// the same mesh as an OBJ file without them, every tenth vertex moved a
// little (target.obj): the inputs of a bone take-over at that size.
void generateBoneInputs() {
    const auto folder = std::filesystem::temp_directory_path() / "qmc-bench-bones";
    const auto stamp = folder / "complete-1";
    if (std::filesystem::exists(stamp)) return;
    std::filesystem::create_directories(folder);
    MeshRecord mesh = test::generateCharacter({999, 999, 7, true});
    mesh.meshName = "source";
    SilentFeedback quiet;
    writeAMS((folder / "source.ams").string(), mesh, quiet);
    test::writeWMSFile((folder / "source.wms").string(), mesh);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    for (std::size_t i = 0; i < mesh.positionVertices.size(); i += 10) {
        Vector3& v = mesh.positionVertices[i];
        v = {v.x + jitter(random), v.y + jitter(random), v.z + jitter(random)};
    }
    mesh.boneWeights.clear();
    mesh.boneNames.clear();
    writeOBJ(mesh, (folder / "target").string(), quiet);
    std::ofstream(stamp) << "1";
}

// "qmc_bench --generate" writes the inputs and ends, so that every later
// benchmark process finds them ready and measures only its own work;
// "--generate-bones" writes those of the end-to-end bone take-over.
// "--load LOADER FILE" loads an OBJ file once with another loader (in a
// process of its own, for end-to-end comparisons), or with ours keeping the
// whole mesh ("--load obj": info keeps only counts); "--load gltf FILE"
// reads a .glb back into a game mesh the same way.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--generate") {
        inputs(kTiny);
        inputs(kSmall);
        inputs(kLarge);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--generate-bones") {
        generateBoneInputs();
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--load") {
        const std::string loader = argv[2];
        if (loader == "gltf" || loader == "obj") {
            MeshRecord mesh;
            SilentFeedback quiet;
            if (loader == "gltf")
                loadGLTFFile(argv[3], mesh, quiet);
            else
                loadOBJFile(argv[3], mesh, quiet);
            return mesh.numTriangles() > 0 ? 0 : 1;
        }
#ifdef QMC_BENCH_TINYOBJ
        if (loader == "tinyobjloader") return bench::loadWithTinyobj(argv[3]) > 0 ? 0 : 1;
#endif
#ifdef QMC_BENCH_ASSIMP
        if (loader == "assimp") return bench::loadWithAssimp(argv[3]) > 0 ? 0 : 1;
#endif
        std::fprintf(stderr, "qmc_bench: no loader %s in this build\n", loader.c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
