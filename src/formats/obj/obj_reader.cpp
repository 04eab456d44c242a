// Reads the part of OBJ a game mesh needs: positions, texture vertices,
// normals, faces (as triangle fans), material changes and libraries.
//
// Face numbers are stored 0-based as the file gives them, less one; they are
// not shifted by what the mesh held before. Relative (negative) numbers count
// back from what this file has read so far.
#include "formats/obj/obj_reader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/common/input_file.h"
#include "formats/common/line_cursor.h"
#include "formats/obj/line_loader.h"
#include "formats/obj/material_index.h"
#include "formats/obj/mtl_reader.h"
#include "formats/obj/obj_run.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/words.h"
#include "runtime/bulk_array.h"
#include "runtime/in_parallel.h"
#include "runtime/progress.h"

namespace qmc {
namespace {

bool isAbsolute(std::string_view path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(toFsPath(path), ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Reads in two passes over the file, a block of whole lines at a time: the
// first counts what each block makes, so that the mesh's arrays grow once to
// their final size; the second parses each block straight into its place.
// Both passes read through one buffer, and a file of one block is read once.
// Big blocks are cut in two runs of lines, one for each of two threads, in
// both passes alike.
//
// A reading that keeps no elements (for their counts) needs no room sized in
// advance: it reads the file once, counting each block and then parsing it
// the same way into a scratch room reused for every block.
class ObjReader {
public:
    ObjReader(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options,
              const std::function<void()>& betweenPasses, bool keep = true)
        : path_(path),
          folder_(path.substr(0, fileNameStart(path))),
          mesh_(mesh),
          feedback_(feedback),
          options_(options),
          betweenPasses_(betweenPasses),
          keep_(keep) {}

    // Returns what the file made.
    ObjCounts read() {
        stamp_ = stampOf(path_);
        // The passes' shares of the bar, as a million triangles take them:
        // one bar for the file, not one for each time it is read.
        ProgressSteps steps(keep_ ? feedback_.progress() : nullptr);
        steps.step(0.0, 0.4);
        LineLoader in(path_, options_.blockSize, feedback_.progress(), options_.readAhead);
        if (!keep_) return readOnce(in);
        std::string_view chunk;
        // A file that fits in one block is read once: the parsing pass takes
        // the bytes the counting pass read. A bigger one is read again
        // through the same buffer.
        const bool once = count(in, chunk);
        steps.step(0.4, 0.55);
        makeRoom();
        if (betweenPasses_) betweenPasses_();
        steps.step(0.55, 1.0);
        if (once) {
            parseBlock(chunk, blocks_.front(), 0);
        } else {
            in.restart();
            parse(in);
        }
        return made_;
    }

private:
    struct Run {
        std::size_t bytes;
        ObjCounts counts;
    };
    struct Block {
        std::size_t bytes;
        std::size_t runs;  // 1 or 2
    };

    // Counts every block; true when the first block was the whole file,
    // which chunk then still holds.
    bool count(LineLoader& in, std::string_view& chunk) {
        while (in.next(chunk)) {
            countBlock(chunk);
            if (blocks_.size() == 1 && in.atEnd()) return true;
        }
        return false;
    }

    // Counts the block's runs into runs_ and the block into blocks_.
    void countBlock(std::string_view chunk) {
        const std::size_t cut =
            chunk.size() >= options_.splitFrom ? lineStartAfter(chunk, chunk.size() / 2) : chunk.size();
        ObjCounts first, second;
        if (cut == chunk.size()) {
            first = countObjElements(chunk);
        } else {
            inParallel([&] { first = countObjElements(chunk.substr(0, cut)); },
                       [&] { second = countObjElements(chunk.substr(cut)); });
        }
        runs_.push_back({cut, first});
        if (cut < chunk.size()) runs_.push_back({chunk.size() - cut, second});
        blocks_.push_back({chunk.size(), cut < chunk.size() ? 2u : 1u});
    }

    ObjCounts readOnce(LineLoader& in) {
        addUvSet();
        std::string_view chunk;
        while (in.next(chunk)) {
            runs_.clear();
            blocks_.clear();
            countBlock(chunk);
            makeScratch();
            parseBlock(chunk, blocks_.front(), 0);
        }
        return made_;
    }

    void addUvSet() {
        mesh_.textureVertexArrays.emplace_back();
        mesh_.textureTriangleArrays.emplace_back();
        uvSet_ = mesh_.textureVertexArrays.size() - 1;
    }

    // This load's UV set, and room for everything the file makes. When the
    // file is big enough to be read on two threads, the two threads each
    // take their share of the fresh memory too: each array goes to the
    // thread with fewer bytes so far, since the page faults cost by the byte.
    void makeRoom() {
        ObjCounts total;
        for (const Run& r : runs_) total += r.counts;
        addUvSet();
        std::size_t bytes[2] = {0, 0};
        std::vector<int> threadOf;
        to_.forEachArray([&]<class Array>(Array&) {
            const int thread = bytes[1] < bytes[0] ? 1 : 0;
            bytes[thread] += total[Array::kind] * sizeof(typename Array::Element);
            threadOf.push_back(thread);
        });
        auto share = [&](int thread) {
            std::size_t i = 0;
            to_.forEachArray([&]<class Array>(Array& array) {
                if (threadOf[i++] == thread) array.at = extendBy(Array::inMesh(mesh_, uvSet_), total[Array::kind]);
            });
        };
        auto first = [&] { share(0); };
        auto second = [&] { share(1); };
        if (runs_.size() > blocks_.size()) {
            inParallel(first, second);
        } else {
            first();
            second();
        }
    }

    // Room in the scratch block for what the runs counted make: one array
    // after the other, each a region of its own type for as long as the
    // block lives (the elements are implicit-lifetime types, made by the
    // allocation). A block that needs more of any kind gets a new block,
    // of exactly what is needed: room to spare made batches of small files
    // slow, since the allocator then gave each file's memory back to the
    // system and the next file paid page faults for it again. Written
    // before it is read, so not cleared.
    void makeScratch() {
        ObjCounts block;
        for (const Run& r : runs_) block += r.counts;
        ObjCounts& room = scratchRoom_;
        bool grows = false;
        for (std::size_t k = 0; k < kObjElementKinds; ++k) {
            grows = grows || block.of[k] > room.of[k];
            room.of[k] = std::max(room.of[k], block.of[k]);
        }
        if (grows) {
            std::size_t bytes = 0;
            to_.forEachArray(
                [&]<class Array>(Array&) { bytes += room[Array::kind] * sizeof(typename Array::Element); });
            scratch_.reset();  // before, not beside, the new one
            scratch_ = allocateLargeBytes(bytes);
        }
        char* at = scratch_.get();
        to_.forEachArray([&]<class Array>(Array& array) {
            array.at = reinterpret_cast<typename Array::Element*>(at);
            at += room[Array::kind] * sizeof(typename Array::Element);
        });
    }

    void parse(LineLoader& in) {
        std::string_view chunk;
        std::size_t run = 0;
        for (const Block& block : blocks_) {
            if (!in.next(chunk)) disagree("the file ends before the block counted");
            if (chunk.size() != block.bytes) disagree("a block holds other lines than counted");
            parseBlock(chunk, block, run);
            run += block.runs;
        }
        if (in.next(chunk)) disagree("the file goes on after the blocks counted");
    }

    // Parses a block whose first run is runs_[run].
    void parseBlock(std::string_view chunk, const Block& block, std::size_t run) {
        const ObjRunTarget first = target(runs_[run]);
        if (block.runs == 1) {
            settle(parseObjRun(chunk, first), runs_[run], first.triangles.at);
            return;
        }
        const ObjRunTarget second = target(runs_[run + 1], runs_[run].counts);
        ObjRun a, b;
        inParallel([&] { a = parseObjRun(chunk.substr(0, runs_[run].bytes), first); },
                   [&] { b = parseObjRun(chunk.substr(runs_[run].bytes), second); });
        settle(a, runs_[run], first.triangles.at);
        settle(b, runs_[run + 1], second.triangles.at);
    }

    // Where a run writes: after everything the runs before it made (and
    // after `also`, made by a run parsed alongside it); into the scratch
    // room, after `also` only, when nothing is kept.
    ObjRunTarget target(const Run& run, const ObjCounts& also = {}) const {
        ObjRunTarget t = to_;
        t.path = path_;
        t.before = made_;
        t.before += also;
        t.room = run.counts;
        const ObjCounts& at = keep_ ? t.before : also;
        t.forEachArray([&]<class Array>(Array& array) { array.at += at[Array::kind]; });
        return t;
    }

    // Takes a parsed run into the mesh in file order: each face's material
    // (its triangles written from `triangles` on), the libraries, then the
    // run's failure if it had one.
    void settle(const ObjRun& run, const Run& counted, Triangle* const triangles) {
        std::size_t from = 0;
        auto assignMaterial = [&](std::size_t to) {
            for (; from < to; ++from) triangles[from].materialNr = material_ - 1;
        };
        for (const ObjRun::Event& e : run.events) {
            assignMaterial(e.trianglesBefore);
            if (e.library)
                libraries(e.text);
            else
                material_ = materials_.find(mesh_, e.text);
        }
        assignMaterial(run.made[ObjElement::triangle]);
        if (run.failure)
            throw MeshError(path_,
                            "line " + std::to_string(linesBefore_ + run.failure->first) + ": " + run.failure->second);
        if (run.overflow || run.made != counted.counts) disagree("lines make other elements than counted");
        made_ += run.made;
        linesBefore_ += run.lines;
    }

    // The two readings of the file do not match. Either the file changed in
    // between, or the counting and parsing rules disagree about a line: a
    // fault of this program, reported as one rather than blamed on the file.
    [[noreturn]] void disagree(const char* how) const {
        if (stampOf(path_) != stamp_) throw MeshError(path_, "the file changed while it was being read");
        throw MeshError(path_, std::string("internal error: the two readings of the file disagree (") + how +
                                   "); please report this file");
    }

    std::string besideObj(std::string_view library) const {
        return isAbsolute(library) ? std::string(library) : folder_ + std::string(library);
    }

    // The whole rest of the line when it names a file (names may hold
    // blanks), otherwise every word is a library of its own.
    void libraries(std::string_view names) {
        if (names.empty()) return;
        if (const std::string whole = besideObj(names); fileExists(whole)) {
            library(whole);
            return;
        }
        eachWord(names, [this](std::string_view name) { library(besideObj(name)); });
    }

    // A library named again adds nothing: its materials are there already,
    // and "usemtl" finds the first of equal names. Reading it per mention
    // would let a small file multiply a library a million times.
    void library(const std::string& path) {
        std::error_code ec;
        const std::filesystem::path same = std::filesystem::weakly_canonical(toFsPath(path), ec);
        if (!librariesRead_.insert(ec ? path : same.string()).second) return;
        readMTL(path, mesh_, feedback_);
    }

    const std::string& path_;
    const std::string folder_;
    MeshRecord& mesh_;
    Feedback& feedback_;
    const ObjReadOptions options_;
    const std::function<void()>& betweenPasses_;
    const bool keep_;
    LargeBytes scratch_;  // when nothing is kept
    ObjCounts scratchRoom_;
    FileStamp stamp_;
    MaterialIndex materials_;
    std::unordered_set<std::string> librariesRead_;
    std::vector<Run> runs_;
    std::vector<Block> blocks_;
    ObjRunTarget to_;  // the first new element of each array; room, before and path unused
    std::size_t uvSet_ = 0;
    ObjCounts made_;  // by the runs settled so far
    std::size_t linesBefore_ = 0;
    int32_t material_ = 0;
};

}  // namespace

namespace {

ObjReadOptions optionsFor(const Feedback& feedback) {
    ObjReadOptions options;
    if (!feedback.maySplitWork()) {
        options.splitFrom = SIZE_MAX;
        options.readAhead = false;
    }
    return options;
}

}  // namespace

void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback) {
    readOBJ(path, mesh, feedback, optionsFor(feedback), {});
}

ObjCounts countOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback) {
    return countOBJ(path, mesh, feedback, optionsFor(feedback));
}

ObjCounts countOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options) {
    return ObjReader(path, mesh, feedback, options, {}, false).read();
}

void readOBJ(const std::string& path, MeshRecord& mesh, Feedback& feedback, const ObjReadOptions& options,
             const std::function<void()>& betweenPasses) {
    ObjReader(path, mesh, feedback, options, betweenPasses).read();
}

}  // namespace qmc
