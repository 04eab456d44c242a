// Reads a game mesh in its brace-structured text form (".ams"). Everything
// the form carries is kept (class names, flags, blend factors, texture
// offsets and repeats, smoothing groups), so that writing what was read
// gives the same bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"
#include "runtime/work_sizes.h"

namespace qmc {

// Reads the file at path into a new record. Progress lines (the mesh name,
// "Adding Material N", echoed material key lines, the two count lines) go
// to feedback. Throws MeshError naming the file and line on failure.
MeshRecord readAMS(const std::string& path, Feedback& feedback);

// The same on text already in memory; path names it in lines and errors.
MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback);

// How the reader cuts the work: blocks of whole lines of about blockSize
// bytes, each read in two halves on two threads when it holds at least
// splitFrom bytes. The result never depends on them; tests vary them, cut
// blocks where they choose (cutAt: at the line that starts at or after that
// byte of the block; 0: no cut) and see whether each second half read ahead
// was kept (afterCut). A second half not kept is cut again. With readAhead
// the next block of a file is read on a thread of its own meanwhile. Lines
// of the usual shapes are read straight from their bytes; without
// shapedLines every line is read word by word, which tests and the fuzzer
// compare with.
struct AmsReadOptions {
    std::size_t blockSize = kTextBlockBytes;
    std::size_t splitFrom = kAmsTwoHalvesFrom;
    std::function<std::size_t(std::string_view block)> cutAt;
    std::function<void(bool kept)> afterCut;
    bool shapedLines = true;
    bool readAhead = true;
};

// Every line is read and checked the same way whatever the caller keeps
// (the same debug lines and failures); the arrays the caller does not keep
// (mesh_summary.h) stay empty, the UV sets without their entries.
MeshRecord readAMS(const std::string& path, Feedback& feedback, const AmsReadOptions& options,
                   MeshArrays arrays = MeshArrays::all);
MeshRecord readAMS(const std::string& path, Feedback& feedback, MeshArrays arrays);

// The file read for its counts (MeshArrays::none).
MeshSummary summarizeAMS(const std::string& path, Feedback& feedback);
MeshSummary summarizeAMS(const std::string& path, Feedback& feedback, const AmsReadOptions& options);

MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback,
                       const AmsReadOptions& options, MeshArrays arrays = MeshArrays::all);
MeshSummary summarizeAMSText(std::string_view text, const std::string& path, Feedback& feedback,
                             const AmsReadOptions& options);

}  // namespace qmc
