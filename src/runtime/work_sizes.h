// The sizes at which work is split in two for two threads: below each, the
// second thread (started per job: 27 µs to start and join one on the 2-core
// development machine, best of 200) costs about as much as it saves. Each is
// named once here with what chose it; re-measure with bench/ before changing
// one.
#pragma once

#include <cstddef>

namespace qmc {

// Sorting the 16-byte entries of the vertex index: 16 384 of them take
// ~1.0 ms on one thread (4 096: 0.2 ms), forty times a thread's start.
inline constexpr std::size_t kSortOnTwoThreadsFrom = std::size_t{1} << 14;

// Settling the bone take-over's matches and copying weight lists, per target
// vertex. Set by hand when the two-thread path was added, with
// BM_BoneTransfer at 100k and 1M vertices; not measured below that.
inline constexpr std::size_t kMatchOnTwoThreadsFrom = 4096;

// Building the two halves of the k-d tree under its root: the same size as
// the sort above, whose cost per point it resembles (nth_element passes).
inline constexpr std::size_t kTreeOnTwoThreadsFrom = std::size_t{1} << 14;

// The text readers read blocks of 4 MB of whole lines; the OBJ reader cuts a
// block in two runs for two threads from 64 KB on. Both chosen with BM_LoadObj
// and BM_ReadAms at 100k and 1M triangles (tests vary them to prove the mesh
// never depends on them). Whole processes of `info` on OBJ files: 2 MB blocks
// saved 2 MiB at 1M triangles but took 8 % longer; 16 MB blocks, which read
// the 9 MB file of 100k triangles once instead of twice, were no faster and
// took 6 MiB more.
inline constexpr std::size_t kTextBlockBytes = std::size_t{1} << 22;
inline constexpr std::size_t kObjTwoRunsFrom = std::size_t{1} << 16;

// The .ams reader reads the second half of a block ahead on a second thread
// from 64 KB on, as the OBJ reader does.
inline constexpr std::size_t kAmsTwoHalvesFrom = std::size_t{1} << 16;

// The writers format a run of like lines (vertices, triangles, weight lists)
// on two threads from 16 384 elements on, in pieces of 4 096 (100 KB to
// 700 KB of text: big writes, few hand-overs).
inline constexpr std::size_t kFormatOnTwoThreadsFrom = std::size_t{1} << 14;
inline constexpr std::size_t kFormatPiece = std::size_t{1} << 12;

// Rebuilding a game mesh from an editor's glTF: a primitive's positions
// (with their weights) on one thread, its normals and texture coordinates
// on the other, from this many vertices on. Not measured below it: a
// thread's start is the price of some 500 vertices' table look-ups.
inline constexpr std::size_t kRebuildOnTwoThreadsFrom = std::size_t{1} << 14;

}  // namespace qmc
